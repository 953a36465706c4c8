local values = {}
for i = 1, 1000000 do
  values[i] = i
end
local sum = 0
for i = 1, 1000000 do
  sum = sum + values[i]
end
print(string.format("%d", sum))
