-- Process creation and return: 10000000 coroutines, each created with one argument, adding
-- it to `total` and ending. The exit status is the total's low byte.
local total = 0

local function child(v)
  total = total + v
end

for i = 0, 10000000 - 1 do
  coroutine.resume(coroutine.create(child), i)
end
os.exit(total & 0xFF)
