#!/usr/bin/env python3
"""Draws the wizard's welcome picture: 160 by 226 pixels, 8 bits per pixel, as a BMP.

usage: make_welcome_bitmap.py OUTPUT.bmp

The picture is our own: a night-blue gradient, three stacked database discs joined by
reference lines, and a folder below them into which the discs are copied. It is drawn with
a 256-colour palette built here, so the file is the same on every machine.
"""
import math
import struct
import sys

WIDTH, HEIGHT = 160, 226


def palette():
    colours = []
    # 0..127: the background gradient, deep blue to teal.
    for i in range(128):
        t = i / 127
        colours.append((int(20 + 10 * t), int(30 + 90 * t), int(90 + 80 * t)))
    # 128..191: disc shades, grey-white with a cool tint.
    for i in range(64):
        t = i / 63
        colours.append((int(120 + 130 * t), int(130 + 122 * t), int(150 + 105 * t)))
    # 192..255: folder shades, amber.
    for i in range(64):
        t = i / 63
        colours.append((int(150 + 105 * t), int(100 + 110 * t), int(20 + 60 * t)))
    return colours


def draw():
    px = [[0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            t = (y / HEIGHT) * 0.8 + (x / WIDTH) * 0.2
            px[y][x] = min(127, int(t * 127))

    def disc(cx, cy, rx, ry, depth):
        for y in range(cy - ry, cy + depth + ry + 1):
            for x in range(cx - rx, cx + rx + 1):
                if not (0 <= x < WIDTH and 0 <= y < HEIGHT):
                    continue
                dx = (x - cx) / rx
                top = ((y - cy) / ry) ** 2 + dx * dx <= 1
                side = abs(dx) <= 1 and cy <= y <= cy + depth
                bottom = ((y - cy - depth) / ry) ** 2 + dx * dx <= 1
                if top:
                    px[y][x] = 128 + int(63 * (0.75 + 0.25 * (1 - abs(dx))))
                elif side or bottom:
                    px[y][x] = 128 + int(63 * (0.35 + 0.35 * (1 - abs(dx))))

    def line(x0, y0, x1, y1, colour):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for s in range(steps + 1):
            x = round(x0 + (x1 - x0) * s / steps)
            y = round(y0 + (y1 - y0) * s / steps)
            for dx in (0, 1):
                if 0 <= x + dx < WIDTH and 0 <= y < HEIGHT:
                    px[y][x + dx] = colour

    discs = [(52, 40), (110, 78), (58, 118)]
    line(52, 52, 110, 90, 190)
    line(110, 90, 58, 130, 190)
    line(52, 52, 58, 130, 170)
    for cx, cy in discs:
        disc(cx, cy, 26, 8, 14)

    # The solution folder: a tab and a body, shaded from the top.
    fx, fy, fw, fh = 36, 160, 88, 50
    for y in range(fy - 8, fy + fh):
        for x in range(fx, fx + fw):
            in_tab = y < fy and x < fx + 34
            if y >= fy or in_tab:
                shade = 1 - (y - fy + 8) / (fh + 8)
                px[y][x] = 192 + int(63 * (0.4 + 0.6 * shade))
    # Sparkles of the copy going into the folder.
    for k in range(7):
        a = k * 2 * math.pi / 7
        x, y = int(80 + 20 * math.cos(a)), int(150 + 6 * math.sin(a))
        px[y][x] = 191
    return px


def write_bmp(path, pixels, colours):
    row = WIDTH  # 8 bits per pixel; 160 is already a multiple of 4
    image = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up rows
        image += bytes(pixels[y])
        image += b"\0" * ((4 - row % 4) % 4)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(image), 2835, 2835,
                       256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + image)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    write_bmp(sys.argv[1], draw(), palette())
