local i = 0
local hits = 0
while i < 3000000 do
  if i % 7 == 3 then
    hits = hits + 1
  end
  i = i + 1
end
print(hits)
