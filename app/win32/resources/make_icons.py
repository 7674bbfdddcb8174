#!/usr/bin/env python3
"""Makes the Windows icon files from the project's own icons (app/icons/*.xpm): each .ico holds
the 16 x 16 image and its enlargements to 24, 32, 48 and 64 pixels (each pixel repeated,
so the drawing stays sharp), as 32-bit images with an alpha channel.
Usage: make_icons.py  (writes tolva.ico and about.ico beside this script)"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = os.path.join(HERE, "..", "..", "icons")
SIZES = (16, 24, 32, 48, 64)


def read_xpm(path):
    strings = re.findall(r'"([^"]*)"', open(path, encoding="ascii").read())
    width, height, colours, per_pixel = (int(v) for v in strings[0].split()[:4])
    palette = {}
    for line in strings[1 : 1 + colours]:
        key, value = line[:per_pixel], line[per_pixel:].split()[-1]
        palette[key] = None if value == "None" else tuple(int(value[i : i + 2], 16) for i in (1, 3, 5))
    rows = strings[1 + colours : 1 + colours + height]
    return [[palette[row[x * per_pixel : (x + 1) * per_pixel]] for x in range(width)] for row in rows]


def image_entry(pixels, size):
    scale = size / len(pixels)
    colour = bytearray()
    mask = bytearray()
    mask_row_bytes = ((size + 31) // 32) * 4
    for y in reversed(range(size)):  # bottom-up
        bits = bytearray(mask_row_bytes)
        for x in range(size):
            pixel = pixels[int(y / scale)][int(x / scale)]
            if pixel is None:
                colour += b"\0\0\0\0"
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                r, g, b = pixel
                colour += bytes((b, g, r, 255))
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def write_ico(pixels, path):
    images = [image_entry(pixels, size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


for name in ("tolva", "about"):
    write_ico(read_xpm(os.path.join(ICONS, name + ".xpm")), os.path.join(HERE, name + ".ico"))
