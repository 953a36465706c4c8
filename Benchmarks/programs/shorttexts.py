equal = 0
for i in range(1, 1000001):
    a = "item" + str(i % 100)
    b = "item" + str(i % 50)
    if a == b:
        equal = equal + 1
print(equal)
