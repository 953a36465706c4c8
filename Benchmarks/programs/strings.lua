local parts = {}
for i = 1, 200000 do
  parts[#parts + 1] = "ab"
end
local text = table.concat(parts)
local same = 0
for i = 1, 500000 do
  if "apple" == "apple" then
    same = same + 1
  end
end
print(string.format("%d", #text + same))
