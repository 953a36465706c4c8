"""Reads screenshots of the debugger's end-to-end test.

paused IMAGE: the Debug panel's status row has the paused background.
dot IMAGE: the editor's gutter shows a breakpoint dot.
gutter IMAGE LINE: prints the x and y to click for that line's gutter (lines are found as the
rows of the editor's text, counted from the top of the editor area).
continue IMAGE: prints the centre of the blue Continue button."""
import sys

from PIL import Image

PAUSED = (255, 245, 229)
DOT = (214, 79, 64)
BLUE = (33, 133, 208)


def close_to(pixel, colour, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel[:3], colour))


def load(path):
    image = Image.open(path).convert("RGB")
    return image, image.load()


def find(image, pixels, colour, box, tolerance=12):
    left, top, right, bottom = box
    return [(x, y) for y in range(top, bottom) for x in range(left, right) if close_to(pixels[x, y], colour, tolerance)]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    image, pixels = load(path)
    width, height = image.size
    if kind == "paused":
        found = find(image, pixels, PAUSED, (width * 2 // 3, 0, width, height), 2)
        if len(found) < 3000:
            sys.exit(f"no paused status row: {len(found)} pixels")
        print("paused: status row")
    elif kind == "dot":
        found = find(image, pixels, DOT, (0, 0, 14, height), 30)
        if len(found) < 10:
            sys.exit("no breakpoint dot in the gutter")
        print(f"dot: at y {min(y for _, y in found)}")
    elif kind == "gutter":
        line = int(sys.argv[3])
        # The line numbers of the gutter: rows of grey digit pixels in the number column.
        rows = []
        for y in range(height // 4, height - 40):
            inked = any(sum(pixels[x, y][:3]) < 600 for x in range(16, 47))
            if inked and (not rows or y - rows[-1][1] > 1):
                rows.append([y, y])
            elif inked:
                rows[-1][1] = y
        text_rows = [r for r in rows if r[1] - r[0] >= 4]
        if len(text_rows) < line:
            sys.exit(f"only {len(text_rows)} numbered lines")
        top, bottom = text_rows[line - 1]
        print(20, (top + bottom) // 2)
    elif kind == "continue":
        found = find(image, pixels, BLUE, (width * 2 // 3, 250, width, height // 2), 6)
        if len(found) < 200:
            sys.exit("no Continue button")
        xs = [x for x, _ in found]
        ys = [y for _, y in found]
        # The leftmost blue block of the control row.
        left = min(xs)
        block = [(x, y) for x, y in found if x < left + 60]
        print(sum(x for x, _ in block) // len(block), sum(y for _, y in block) // len(block))
    else:
        sys.exit(f"unknown check {kind}")


main()
