total = 0
for i in range(1, 1501):
    for j in range(1, 1501):
        total = total + (i * j) % 11
print(total)
