values = {}
for i in range(1, 1000001):
    values[i] = i
total = 0
for i in range(1, 1000001):
    total = total + values[i]
print(total)
