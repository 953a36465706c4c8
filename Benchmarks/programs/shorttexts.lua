local equal = 0
for i = 1, 1000000 do
  local a = "item" .. (i % 100)
  local b = "item" .. (i % 50)
  if a == b then
    equal = equal + 1
  end
end
print(equal)
