local function depth(n)
  if n == 0 then
    return 0
  end
  return depth(n - 1) + 1
end
local total = 0
for k = 1, 20000 do
  total = total + depth(50)
end
print(total)
