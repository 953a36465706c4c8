local total = 0
for i = 1, 5000000 do
  total = total + i * 2 - 1
end
print(string.format("%d", total))
