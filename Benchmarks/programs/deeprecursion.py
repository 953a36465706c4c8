def depth(n):
    if n == 0:
        return 0
    return depth(n - 1) + 1
total = 0
for k in range(1, 20001):
    total = total + depth(50)
print(total)
