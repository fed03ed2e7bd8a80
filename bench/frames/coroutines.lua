-- What a Lua programmer would write for the same frame cycle: N coroutines that only
-- yield (idle), resumed once a frame in a list sorted by priority, then a depth-sorted
-- list built for drawing (without drawing). Prints CPU microseconds per coroutine per frame.
-- Run: lua5.4 bench/frames/coroutines.lua
for _, n in ipairs({100, 250, 1000, 4000, 6000}) do
  local procs = {}
  for i = 1, n do
    procs[i] = {co = coroutine.create(function() while true do coroutine.yield() end end),
                priority = 0, z = i % 7}
  end
  local frames = math.max(20, 400000 // n)
  local by_priority = function(a, b) return a.priority > b.priority end
  local by_depth = function(a, b) return a.z > b.z end
  local t0 = os.clock()
  for _ = 1, frames do
    local order = table.move(procs, 1, n, 1, {})
    table.sort(order, by_priority)
    for i = 1, n do coroutine.resume(order[i].co) end
    local depth = table.move(procs, 1, n, 1, {})
    table.sort(depth, by_depth)
  end
  local us = (os.clock() - t0) * 1e6 / frames / n
  print(string.format("%d processes: %.3f us per process per frame", n, us))
end
