local names = {}
for i = 1, 1000000 do
  names["k" .. i] = i
end
local sum = 0
for i = 1, 1000000 do
  sum = sum + names["k" .. i]
end
print(sum)
