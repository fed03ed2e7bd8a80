-- The box filter a Lua programmer writes for "which of my 1000 enemies touches me": type,
-- state and box overlap over a table of tables, none of which meets the box. Prints the
-- time per call and per candidate, best of 5 rounds of 20000 calls (CPU time).
-- Run: lua5.4 bench/collision.lua
local candidates = {}
for k = 0, 999 do
  candidates[#candidates + 1] =
    {type = 7, status = 2, x = 20 * (k % 40) - 8, y = 20 * (k // 40) - 8, w = 16, h = 16}
end

local function collide(list, x0, y0, x1, y1)
  for i = 1, #list do
    local c = list[i]
    if c.type == 7 and (c.status == 2 or c.status == 4) and
       x1 >= c.x and c.x + c.w > x0 and y1 >= c.y and c.y + c.h > y0 then
      return c
    end
  end
  return nil
end

local calls, best = 20000, math.huge
for _ = 1, 5 do
  local t = os.clock()
  for _ = 1, calls do collide(candidates, 992, 992, 1007, 1007) end
  best = math.min(best, os.clock() - t)
end
print(string.format("lua box filter: %.0f ns per call, %.1f ns per candidate",
                    best / calls * 1e9, best / calls / #candidates * 1e9))
