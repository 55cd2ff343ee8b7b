#!/usr/bin/env python3
"""Draws the program's icon (res/client.ico): a blue disc with a white play
triangle, at 16, 32 and 48 pixels, 32-bit with alpha. Deterministic: the same
file every run, so the icon in the tree can always be remade."""
import struct
import sys


def coverage(size, inside, samples=4):
    """Fraction of each pixel that inside(x, y) covers, by supersampling."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            hits = 0
            for sy in range(samples):
                for sx in range(samples):
                    if inside((x + (sx + 0.5) / samples) / size, (y + (sy + 0.5) / samples) / size):
                        hits += 1
            row.append(hits / (samples * samples))
        rows.append(row)
    return rows


def in_disc(x, y):
    return (x - 0.5) ** 2 + (y - 0.5) ** 2 <= 0.47 ** 2


def in_triangle(x, y):
    # Pointing right, centred a little right of the middle.
    ax, ay, bx, by, cx, cy = 0.38, 0.27, 0.38, 0.73, 0.75, 0.5

    def side(px, py, qx, qy, rx, ry):
        return (qx - px) * (ry - py) - (qy - py) * (rx - px)

    d1 = side(ax, ay, bx, by, x, y)
    d2 = side(bx, by, cx, cy, x, y)
    d3 = side(cx, cy, ax, ay, x, y)
    return (d1 <= 0 and d2 <= 0 and d3 <= 0) or (d1 >= 0 and d2 >= 0 and d3 >= 0)


def image(size):
    disc = coverage(size, in_disc)
    play = coverage(size, in_triangle)
    pixels = []  # bottom-up BGRA rows, as an icon's bitmap keeps them
    for y in reversed(range(size)):
        for x in range(size):
            shade = 1.0 - 0.35 * y / max(size - 1, 1)
            blue = (int(40 * shade), int(110 * shade), int(220 * shade))
            t = play[y][x]
            r = round(blue[0] * (1 - t) + 255 * t)
            g = round(blue[1] * (1 - t) + 255 * t)
            b = round(blue[2] * (1 - t) + 255 * t)
            a = round(255 * disc[y][x])
            pixels.append(struct.pack('<BBBB', b, g, r, a))
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    mask_row = ((size + 31) // 32) * 4
    return header + b''.join(pixels) + b'\0' * (mask_row * size)


def icon(sizes):
    images = [image(s) for s in sizes]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in zip(sizes, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b''.join(images)


if __name__ == '__main__':
    path = sys.argv[1] if len(sys.argv) > 1 else 'res/client.ico'
    with open(path, 'wb') as f:
        f.write(icon([16, 32, 48]))
