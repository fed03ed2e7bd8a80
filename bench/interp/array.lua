-- An array: 250 passes over a table of 100000 integers; each pass fills a[j] with
-- (j - 1) ~ pass, then adds every element to `sum`. The exit status is sum's low byte.
local N = 100000
local a = {}
local sum = 0
for pass = 0, 249 do
  for j = 1, N do
    a[j] = (j - 1) ~ pass
  end
  for j = 1, N do
    sum = sum + a[j]
  end
end
os.exit(sum & 0xFF)
