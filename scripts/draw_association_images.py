#!/usr/bin/env python3
"""Draws the association window's pictures into bitmaps/: the trash can of a
member row's remove button, the plus of its role button (16 x 16 pixel maps,
'.' transparent) and the arrows under the type panel, which join the topic
on display on the left to the members on the right.
    python3 scripts/draw_association_images.py
"""
import os
import struct
import sys
import zlib

PALETTE = {
    ".": (0, 0, 0, 0),
    "k": (48, 48, 48, 255),     # outline
    "s": (180, 180, 180, 255),  # can body
    "w": (235, 235, 235, 255),  # highlight
    "g": (40, 140, 60, 255),    # plus
}

TRASHCAN = """
................
......kkkk......
..kkkkkkkkkkkk..
..kwwwwwwwwwwk..
..kkkkkkkkkkkk..
...ksssssssssk..
...kswsswsswsk..
...kswsswsswsk..
...kswsswsswsk..
...kswsswsswsk..
...kswsswsswsk..
...kswsswsswsk..
...kswsswsswsk..
...ksssssssssk..
....kkkkkkkkk...
................
"""

PLUS = """
................
................
......gggg......
......gggg......
......gggg......
......gggg......
..gggggggggggg..
..gggggggggggg..
..gggggggggggg..
..gggggggggggg..
......gggg......
......gggg......
......gggg......
......gggg......
................
................
"""

ARROW = (40, 96, 180, 255)
CLEAR = (0, 0, 0, 0)


def parse(art):
    rows = [line for line in art.strip("\n").split("\n")]
    assert len(rows) == 16 and all(len(r) == 16 for r in rows)
    return [[PALETTE[c] for c in row] for row in rows]


def arrows(width=200, height=90):
    """A double-headed horizontal arrow with a shaft of 6 pixels."""
    pixels = [[CLEAR] * width for _ in range(height)]
    middle = height // 2
    head = 24
    for x in range(width):
        reach = min(x, width - 1 - x)
        half = 3 if reach >= head else 3 + (head - reach)
        for y in range(middle - half, middle + half + 1):
            if 0 <= y < height and (reach >= head or abs(y - middle) <= head - reach):
                pixels[y][x] = ARROW
    return pixels


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bitmaps")
    pictures = {"trashcan.png": parse(TRASHCAN), "plus.button.png": parse(PLUS),
                "assoc.arrows.png": arrows()}
    for name, pixels in pictures.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(pixels))
    return 0


if __name__ == "__main__":
    sys.exit(main())
