#!/usr/bin/env python3
"""Rewrites a picture of the GUI driver (8-bit RGB, stored without compression) as a small
PNG: with a palette when it has at most 256 colours, as dialogs do, else as RGB with a
filter chosen per row; deflated at the highest level. usage: shrink_png.py IN.png OUT.png"""
import struct
import sys
import zlib


def read_rgb(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat = 8, b""
    width = height = None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos : pos + 4])
        kind = data[pos + 4 : pos + 8]
        body = data[pos + 8 : pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                sys.exit(f"{path}: not an 8-bit RGB picture without interlace")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1) : (y + 1) * (stride + 1)]
        if line[0] != 0:
            sys.exit(f"{path}: a filtered row; the driver writes none")
        rows.append(line[1:])
    return width, height, rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filtered_rgb(rows):
    out = bytearray()
    previous = bytes(len(rows[0]))
    for row in rows:
        candidates = []
        for kind in range(5):
            line = bytearray(len(row))
            for i, value in enumerate(row):
                left = row[i - 3] if i >= 3 else 0
                up = previous[i]
                corner = previous[i - 3] if i >= 3 else 0
                guess = (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]
                line[i] = (value - guess) & 0xFF
            cost = sum(v if v < 128 else 256 - v for v in line)
            candidates.append((cost, kind, line))
        _, kind, line = min(candidates)
        out.append(kind)
        out += line
        previous = row
    return bytes(out)


def main():
    source, target = sys.argv[1], sys.argv[2]
    width, height, rows = read_rgb(source)
    colours = {}
    for row in rows:
        for i in range(0, len(row), 3):
            colours.setdefault(row[i : i + 3], len(colours))
            if len(colours) > 256:
                break
        if len(colours) > 256:
            break
    png = b"\x89PNG\r\n\x1a\n"
    if len(colours) <= 256:
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0))
        png += chunk(b"PLTE", b"".join(colours))
        raw = b"".join(
            b"\x00" + bytes(colours[row[i : i + 3]] for i in range(0, len(row), 3))
            for row in rows
        )
    else:
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        raw = filtered_rgb(rows)
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)


if __name__ == "__main__":
    main()
