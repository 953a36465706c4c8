names = {}
for i in range(1, 1000001):
    names["k" + str(i)] = i
total = 0
for i in range(1, 1000001):
    total = total + names["k" + str(i)]
print(total)
