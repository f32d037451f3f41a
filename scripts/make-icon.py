#!/usr/bin/env python3
"""Draws the game's icons: the game's 9 x 9 grid with the marker's cell in
the middle. The Windows program's, packaging/lukuruutu.ico, at 16, 32, 48
and 256 pixels (16 pixels hold only a 5 x 5 grid; needs icotool, from
Debian's icoutils); and, with --web, the hosted page's, web/icon-192.png,
web/icon-512.png and web/icon-maskable-512.png, the last on an opaque
ground with the grid inside the circle of the middle four fifths, which
a home screen may cut to any shape. Run by hand when the design changes;
the icons themselves are committed.
scripts/make-icon.py [OUTPUT] | scripts/make-icon.py --web [FOLDER]"""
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
Ground = (29, 31, 33, 255)   # the page's own background


def Grid(size, maskable=False):
    """The pixels of the icon at size x size, row by row."""
    margin = size * 22 // 100 if maskable else size // 16   # maskable: the grid inside the safe circle
    line = max(1, (size - 2 * margin) // 28)
    cells = 9
    cell = (size - 2 * margin - (cells + 1) * line) // cells
    if cell < 1:
        cells, cell, line = 5, (size - 6) // 5, 1
    span = cells * cell + (cells + 1) * line
    start = (size - span) // 2
    step = cell + line
    middle = cells // 2
    pixels = [[Ground if maskable else Clear] * size for _ in range(size)]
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


def Web(folder):
    for name, size, maskable in (("icon-192", 192, False), ("icon-512", 512, False), ("icon-maskable-512", 512, True)):
        with open(os.path.join(folder, f"{name}.png"), "wb") as png:
            png.write(Png(Grid(size, maskable)))


def Main():
    if len(sys.argv) > 1 and sys.argv[1] == "--web":
        Web(sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "web"))
        return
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
