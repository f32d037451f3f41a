#!/usr/bin/env python3
"""Draws the Windows program's icon, packaging/lukuruutu.ico: the game's
9 x 9 grid with the marker's cell in the middle, at 16, 32, 48 and 256
pixels (16 pixels hold only a 5 x 5 grid). Run by hand when the design
changes; the icon itself is committed. Needs icotool (Debian's icoutils).
scripts/make-icon.py [OUTPUT]"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

Line = (60, 60, 60, 255)
Cell = (235, 235, 235, 255)
Marker = (30, 60, 200, 255)
Clear = (0, 0, 0, 0)


def Grid(size):
    """The pixels of the icon at size x size, row by row."""
    line = max(1, size // 32)
    margin = size // 16
    cells = 9
    cell = (size - 2 * margin - (cells + 1) * line) // cells
    if cell < 1:
        cells, cell, line = 5, (size - 6) // 5, 1
    span = cells * cell + (cells + 1) * line
    start = (size - span) // 2
    step = cell + line
    middle = cells // 2
    pixels = [[Clear] * size for _ in range(size)]
    for y in range(span):
        for x in range(span):
            row, inRow = divmod(y, step)
            column, inColumn = divmod(x, step)
            if inRow < line or inColumn < line:
                colour = Line
            else:
                colour = Marker if row == middle and column == middle else Cell
            pixels[start + y][start + x] = colour
    return pixels


def Png(pixels):
    def Chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    size = len(pixels)
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + Chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            Chunk(b"IDAT", zlib.compress(raw, 9)) + Chunk(b"IEND", b""))


def Main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "packaging",
                                                                  "lukuruutu.ico")
    with tempfile.TemporaryDirectory() as folder:
        images = {}
        for size in (16, 32, 48, 256):
            images[size] = os.path.join(folder, f"{size}.png")
            with open(images[size], "wb") as png:
                png.write(Png(Grid(size)))
        # The 256-pixel image stays PNG inside the icon, as Windows expects.
        subprocess.run(["icotool", "-c", "-b", "32", "-o", output, images[16], images[32], images[48], "-r", images[256]],
                       check=True)


Main()
