i = 0
hits = 0
while i < 3000000:
    if i % 7 == 3:
        hits = hits + 1
    i = i + 1
print(hits)
