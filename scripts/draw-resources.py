#!/usr/bin/env python3
"""Draws the driver's icon and zoom-menu bitmaps into display/resources (run once by hand;
the files it writes are kept in the repository): a window with an image in it for the icon,
and a magnifier with a plus, a minus and a one for the zoom items, in a plain set and a flatter
"W98" set."""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "display", "resources")


def bmp(path, pixels, width, height):
    """A 24-bit bottom-up BMP of rows of (r, g, b)."""
    pitch = (width * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x]
            row += bytes((b, g, r))
        row += b"\0" * (pitch - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def ico(path, pixels, size):
    """A one-image 32-bit icon of rows of (r, g, b, a)."""
    xor = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b, a = pixels[y][x]
            xor += bytes((b, g, r, a))
    mask_pitch = (size + 31) // 32 * 4
    mask = bytearray(mask_pitch * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def canvas(width, height, colour):
    return [[colour for _ in range(width)] for _ in range(height)]


def magnifier(sign, flat):
    size = 16
    face = (192, 192, 192)
    p = canvas(size, size, face)
    rim = (0, 0, 128) if not flat else (32, 32, 32)
    glass = (255, 255, 255) if not flat else (224, 240, 255)
    cx, cy, radius = 6.5, 6.5, 5.0
    for y in range(size):
        for x in range(size):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= radius - 1.0:
                p[y][x] = glass
            elif d <= radius + 0.3:
                p[y][x] = rim
    for i in range(4):
        for t in (0, 1):
            x, y = 10 + i + t, 10 + i
            if x < size and y < size:
                p[y][x] = (96, 48, 0) if not flat else (64, 64, 64)
    ink = (0, 0, 0)
    if sign in "+-":
        for x in range(4, 10):
            p[6][x] = ink
            p[7][x] = ink
    if sign == "+":
        for y in range(4, 10):
            p[y][6] = ink
            p[y][7] = ink
    if sign == "1":
        for y in range(3, 11):
            p[y][7] = ink
        p[4][6] = ink
        p[5][5] = ink
        for x in range(5, 10):
            p[10][x] = ink
    return p


def image_icon():
    size = 32
    p = canvas(size, size, (0, 0, 0, 0))
    for y in range(3, 29):
        for x in range(2, 30):
            p[y][x] = (0, 0, 128, 255)
    for y in range(8, 27):
        for x in range(4, 28):
            v = 40 + (x - 4) * 8
            p[y][x] = (v, v, min(255, v + 40), 255)
    for y in range(9, 16):
        for x in range(20, 26):
            if (x - 23) ** 2 + (y - 12) ** 2 <= 9:
                p[y][x] = (255, 224, 0, 255)
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    ico(os.path.join(OUT, "QWinImageIcon.ico"), image_icon(), 32)
    for name, sign in (("ZoomIn", "+"), ("ZoomOut", "-"), ("ZoomOne", "1")):
        bmp(os.path.join(OUT, "QWinDisp%s.bmp" % name), magnifier(sign, False), 16, 16)
        bmp(os.path.join(OUT, "QWinDisp%sW98.bmp" % name), magnifier(sign, True), 16, 16)


if __name__ == "__main__":
    main()
