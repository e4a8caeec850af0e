#!/usr/bin/env python3
"""Draws the progress dialog's animation: an uncompressed 8-bit AVI without sound, the kind
the animation control plays.

usage: make_progress_avi.py OUTPUT.avi

A page leaves a database disc on the left, arcs over and drops into a folder on the right;
12 frames at 10 frames a second, looped by the control. The top-left pixel is the
background, which the control treats as transparent when asked.
"""
import math
import struct
import sys

WIDTH, HEIGHT, FRAMES, FPS = 96, 48, 12, 10

BACKGROUND, DISC_TOP, DISC_SIDE, FOLDER, FOLDER_DARK, PAGE, PAGE_EDGE = range(7)
COLOURS = {
    BACKGROUND: (192, 192, 192),
    DISC_TOP: (235, 240, 250),
    DISC_SIDE: (150, 160, 185),
    FOLDER: (240, 190, 60),
    FOLDER_DARK: (190, 140, 30),
    PAGE: (255, 255, 255),
    PAGE_EDGE: (60, 60, 90),
}


def frame(k):
    px = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]

    def rect(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(HEIGHT, y1)):
            for x in range(max(0, x0), min(WIDTH, x1)):
                px[y][x] = c

    # The disc on the left.
    cx, cy, rx, ry = 16, 26, 12, 4
    for y in range(HEIGHT):
        for x in range(WIDTH):
            dx = (x - cx) / rx
            if abs(dx) <= 1 and cy <= y <= cy + 12:
                px[y][x] = DISC_SIDE
            if dx * dx + ((y - cy - 12) / ry) ** 2 <= 1:
                px[y][x] = DISC_SIDE
            if dx * dx + ((y - cy) / ry) ** 2 <= 1:
                px[y][x] = DISC_TOP
    # The folder on the right.
    rect(66, 24, 78, 28, FOLDER_DARK)
    rect(66, 28, 90, 44, FOLDER)
    # The page in flight along an arc.
    t = k / (FRAMES - 1)
    x = int(18 + (78 - 18) * t)
    y = int(24 - 16 * math.sin(math.pi * t))
    rect(x - 4, y - 5, x + 5, y + 6, PAGE_EDGE)
    rect(x - 3, y - 4, x + 4, y + 5, PAGE)
    for line in range(3):
        rect(x - 2, y - 2 + 2 * line, x + 3, y - 1 + 2 * line, PAGE_EDGE)
    return px


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def dib_bytes(px):
    row_pad = (4 - WIDTH % 4) % 4
    out = bytearray()
    for y in range(HEIGHT - 1, -1, -1):
        out += bytes(px[y]) + b"\0" * row_pad
    return bytes(out)


def main(path):
    frames = [dib_bytes(frame(k)) for k in range(FRAMES)]
    size = len(frames[0])
    palette = b"".join(struct.pack("<BBBB", *reversed(COLOURS.get(i, (0, 0, 0))), 0)
                       for i in range(256))
    bih = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, size, 0, 0, 256, 0)
    avih = struct.pack("<IIIIIIIIII16x", 1000000 // FPS, size * FPS, 0, 0x10, FRAMES, 0, 1,
                       size, WIDTH, HEIGHT)
    strh = struct.pack("<4s4sIHHIIIIIIiI4h", b"vids", b"DIB ", 0, 0, 0, 0, 1, FPS, 0,
                       FRAMES, size, -1, 0, 0, 0, WIDTH, HEIGHT)
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", bih + palette))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)
    movi_body = b""
    index = b""
    for data in frames:
        offset = 4 + len(movi_body)  # from the 'movi' fourcc
        movi_body += chunk(b"00db", data)
        index += struct.pack("<4sIII", b"00db", 0x10, offset, len(data))
    movi = riff_list(b"LIST", b"movi", movi_body)
    body = hdrl + movi + chunk(b"idx1", index)
    with open(path, "wb") as f:
        f.write(riff_list(b"RIFF", b"AVI ", body))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
