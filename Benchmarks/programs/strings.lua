local text = ""
for i = 1, 200000 do
  text = text .. "ab"
end
local same = 0
for i = 1, 500000 do
  if "apple" == "apple" then
    same = same + 1
  end
end
print(string.format("%d", #text + same))
