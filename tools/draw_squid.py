#!/usr/bin/env python3
"""Draws the still-water program's picture: a squid in blue water over sand, 640 x 480, written as
an uncompressed 24-bit BMP. The program shows the first stored row at the top, so the rows are
stored top row first in an ordinary positive-height file.

    python3 tools/draw_squid.py assets/squid.bmp
"""
import math
import struct
import sys

W, H = 640, 480


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[k] + (b[k] - a[k]) * t for k in range(3))


def water(x, y):
    deep, shallow = (8, 40, 92), (40, 140, 190)
    c = mix(shallow, deep, y / H)
    # Slanted light rays from the surface.
    ray = 0.5 + 0.5 * math.sin((x + 0.45 * y) / 37.0) * math.sin((x + 0.45 * y) / 91.0)
    c = mix(c, (120, 200, 230), 0.18 * ray * (1 - y / H))
    # Sand with ripples along the bottom.
    sand_top = 420 + 10 * math.sin(x / 53.0)
    if y > sand_top:
        rip = 0.5 + 0.5 * math.sin(x / 9.0 + y / 4.0)
        c = mix((196, 170, 120), (160, 130, 88), 0.4 * rip + (y - sand_top) / 120.0)
    return c


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2


def squid(x, y):
    """The squid's colour at (x, y), or None where there is water."""
    body, dark, fin = (236, 120, 88), (170, 62, 52), (246, 150, 110)
    cx = 320
    # Mantle: a tall ellipse, pointed at the top by narrowing with height.
    if 90 <= y <= 300:
        half = 62 * math.sqrt(max(0.0, 1 - ((y - 230) / 140.0) ** 2)) * (0.35 + 0.65 * (y - 90) / 210)
        if abs(x - cx) <= half:
            spots = math.sin(x / 7.0) * math.sin(y / 6.0) > 0.72
            shade = abs(x - cx) / max(half, 1)
            return mix(dark if spots else body, dark, 0.5 * shade * shade)
    # Fins at the top of the mantle.
    if 80 <= y <= 170:
        t = (y - 80) / 90.0
        reach = 95 * math.sin(math.pi * t) * (1 - 0.4 * t)
        if 0 < abs(x - cx) <= reach and abs(x - cx) > 20:
            return fin
    # Head below the mantle, with the two eyes.
    e = in_ellipse(x, y, cx, 318, 52, 30)
    if e <= 1:
        for ex in (cx - 28, cx + 28):
            d = in_ellipse(x, y, ex, 314, 13, 15)
            if d <= 0.35:
                return (12, 12, 20)
            if d <= 1:
                return (250, 244, 220)
        return body
    # Eight arms and two long tentacles, waving as they hang.
    if 330 <= y <= 470:
        arms = [(-42, 150), (-30, 140), (-18, 150), (-6, 135), (6, 135), (18, 150), (30, 140),
                (42, 150), (-12, 245), (12, 245)]
        for k, (off, length) in enumerate(arms):
            t = (y - 330) / length
            if t > 1:
                continue
            ax = cx + off * (1 + 0.9 * t) + 14 * math.sin(3.2 * t * math.pi + k)
            width = 7.5 * (1 - t) + 1.2
            if k >= 8 and t > 0.8:
                width = 5.0  # the tentacles' clubs
            if abs(x - ax) <= width:
                sucker = (y // 6 + k) % 2 == 0 and abs(x - ax) < width * 0.35
                return (250, 210, 190) if sucker else mix(body, dark, 0.6 * t)
    return None


def bubble(x, y):
    for bx, by, r in ((150, 120, 9), (165, 90, 6), (158, 62, 4), (500, 200, 11), (512, 160, 7),
                      (506, 128, 5), (90, 300, 6)):
        d = math.hypot(x - bx, y - by)
        if r - 1.6 <= d <= r:
            return (210, 240, 250)
    return None


def pixel(x, y):
    return squid(x, y) or bubble(x, y) or water(x, y)


def main(path):
    row_bytes = (W * 3 + 3) // 4 * 4
    data = bytearray()
    for y in range(H):  # the top row first
        row = bytearray()
        for x in range(W):
            r, g, b = (int(round(v)) for v in pixel(x, y))
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/squid.bmp")
