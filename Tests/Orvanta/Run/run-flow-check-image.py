"""Checks screenshots of the run flow's end-to-end test.

ellipse IMAGE: the GraphicsWindow shows a filled red ellipse (wider than high, its bounding
box's corners not red). button IMAGE run|stop: the command bar shows the green Run button or
the orange Stop button."""
import sys

from PIL import Image


def is_red(pixel):
    r, g, b = pixel[:3]
    return r > 180 and g < 90 and b < 90


def close_to(pixel, colour, tolerance=30):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel[:3], colour))


def check_ellipse(path):
    image = Image.open(path).convert("RGB")
    width, height = image.size
    pixels = image.load()
    red = [(x, y) for y in range(height) for x in range(width) if is_red(pixels[x, y])]
    if len(red) < 2000:
        sys.exit(f"no filled ellipse: {len(red)} red pixels")
    xs = [x for x, _ in red]
    ys = [y for _, y in red]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    box_width, box_height = right - left + 1, bottom - top + 1
    ratio = box_width / box_height
    if not 1.5 < ratio < 2.0:
        sys.exit(f"red shape {box_width}x{box_height} is not the 280x160 ellipse")
    # An ellipse fills about pi/4 of its box and leaves the corners empty.
    fill = len(red) / (box_width * box_height)
    corners = [(left + 2, top + 2), (right - 2, top + 2), (left + 2, bottom - 2), (right - 2, bottom - 2)]
    if not 0.7 < fill < 0.86 or any(is_red(pixels[c]) for c in corners):
        sys.exit(f"red shape fills {fill:.2f} of its box: not an ellipse")
    if not is_red(pixels[(left + right) // 2, (top + bottom) // 2]):
        sys.exit("the ellipse is not filled")
    print(f"ellipse: {box_width}x{box_height} at {left},{top}, fill {fill:.2f}")


def check_button(path, which):
    image = Image.open(path).convert("RGB")
    width = image.size[0]
    pixels = image.load()
    colours = {"run": (46, 173, 101), "stop": (215, 140, 53)}
    counts = {name: 0 for name in colours}
    # The menu bar, then the 66-pixel command bar.
    for y in range(0, 120):
        for x in range(width):
            for name, colour in colours.items():
                if close_to(pixels[x, y], colour, 12):
                    counts[name] += 1
    other = "stop" if which == "run" else "run"
    if counts[which] < 300 or counts[other] > 50:
        sys.exit(f"command bar shows {counts}, expected the {which} button")
    print(f"button: {which} ({counts[which]} pixels)")


if __name__ == "__main__":
    if sys.argv[1] == "ellipse":
        check_ellipse(sys.argv[2])
    else:
        check_button(sys.argv[2], sys.argv[3])
