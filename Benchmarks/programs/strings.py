text = ""
for i in range(1, 200001):
    text = text + "ab"
same = 0
for i in range(1, 500001):
    if "apple" == "apple":
        same = same + 1
print(len(text) + same)
