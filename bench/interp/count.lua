-- Counting loop: the sum of 1 .. 50000000; the exit status is its low byte.
local sum = 0
for i = 1, 50000000 do
  sum = sum + i
end
os.exit(sum & 0xFF)
