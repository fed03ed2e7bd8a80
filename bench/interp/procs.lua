-- Many processes doing arithmetic: 500 coroutines, each 2000 frames; every frame one runs
-- 10 steps of a linear congruential generator, folds each value into its own sum
-- (acc = acc * 31 + (seed ~ k)), then yields. A finished one adds its sum to `total`.
-- The exit status is the total's low byte (Lua's 64-bit integers agree with 32-bit
-- wrap-around in the low bits of + * ~).
local total = 0

local function worker(seed)
  local acc = 0
  for _ = 1, 2000 do
    for k = 0, 9 do
      seed = seed * 1664525 + 1013904223
      acc = acc * 31 + (seed ~ k)
    end
    coroutine.yield()
  end
  total = total + acc
end

local procs = {}
for n = 0, 499 do
  local co = coroutine.create(worker)
  coroutine.resume(co, n)  -- a new process runs its first frame at once
  procs[#procs + 1] = co
end

while #procs > 0 do  -- one frame: resume every live process, drop the finished ones
  local alive = {}
  for _, co in ipairs(procs) do
    coroutine.resume(co)
    if coroutine.status(co) ~= "dead" then alive[#alive + 1] = co end
  end
  procs = alive
end
os.exit(total & 0xFF)
