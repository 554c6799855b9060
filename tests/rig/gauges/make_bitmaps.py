#!/usr/bin/env python3
"""Writes the rig test gauges' bitmaps (8-bit, palettised) and resource scripts.
Run it here after changing it; its outputs are committed."""
import struct

def bmp(name, rows, palette):
    """rows: list of lists of palette indices, top row first."""
    h, w = len(rows), len(rows[0])
    stride = (w + 3) & ~3
    pixels = b"".join(bytes(r) + b"\0" * (stride - w) for r in reversed(rows))
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, len(palette), 0)
    offset = 14 + len(info) + len(pal)
    head = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(name, "wb") as f:
        f.write(head + info + pal + pixels)

def fill(w, h, i):
    return [[i] * w for _ in range(h)]

BLACK, GREY, WHITE, RED, GREEN, BLUE, NEAR, TEAL = range(8)
PALETTE = [(0, 0, 0), (128, 128, 128), (255, 255, 255), (200, 0, 0), (0, 200, 0), (0, 0, 200),
           (1, 1, 1), (0, 128, 128)]

# 1: background, 64 x 48 grey
bmp("bg.bmp", fill(64, 48, GREY), PALETTE)
# 2: one bitmap in three languages, each its own colour
bmp("lang_en.bmp", fill(4, 4, RED), PALETTE)
bmp("lang_ru.bmp", fill(4, 4, GREEN), PALETTE)
bmp("lang_dech.bmp", fill(4, 4, BLUE), PALETTE)
# 10: 5 x 5 white marker with pure black corners
marker = fill(5, 5, WHITE)
for x, y in ((0, 0), (4, 0), (0, 4), (4, 4)):
    marker[y][x] = BLACK
bmp("marker.bmp", marker, PALETTE)
# 20: needle 21 x 3 pointing right, pivot (1, 1): white middle row on black
needle = fill(21, 3, BLACK)
needle[1] = [WHITE] * 21
bmp("needle.bmp", needle, PALETTE)
# 30..32: icon images
bmp("icon_red.bmp", fill(6, 6, RED), PALETTE)
bmp("icon_green.bmp", fill(6, 6, GREEN), PALETTE)
bmp("icon_blue.bmp", fill(6, 6, BLUE), PALETTE)
# 40: bar picture 4 x 20, upper half pure black, lower half green; 41: its
# window 4 x 10, near-black with a pure black left column
bmp("bar_picture.bmp", fill(4, 10, BLACK) + fill(4, 10, GREEN), PALETTE)
bmp("bar_window.bmp", [[BLACK, NEAR, NEAR, NEAR] for _ in range(10)], PALETTE)
# 50: 4 x 4 white patch
bmp("patch.bmp", fill(4, 4, WHITE), PALETTE)
# 60: 4 x 4 teal patch, only in language 1049
bmp("only_ru.bmp", fill(4, 4, TEAL), PALETTE)

# 90: claims 16 x 16 at 8 bits but holds only two rows of pixels
bmp("corrupt_src.bmp", fill(16, 16, GREY), PALETTE)
data = open("corrupt_src.bmp", "rb").read()
offset = struct.unpack_from("<I", data, 10)[0]
with open("corrupt.bmp", "wb") as f:
    f.write(data[: offset + 2 * 16])
import os
os.remove("corrupt_src.bmp")
