#!/usr/bin/env python3
"""Makes every icon file from the project's own icons (app/icons/*.xpm, 16 x 16), each pixel
repeated so that the drawing stays sharp at every size:
- app/win32/resources/{tolva,about}.ico: 16, 24, 32, 48 and 64 pixels, 32-bit with alpha;
- app/icons/hicolor/<n>x<n>/apps/<id>.png for the Linux desktop at 16, 32, 48, 64, 128 and 256;
- app/icons/hicolor/scalable/apps/<id>.svg: one square per pixel.
Usage: make_icons.py"""
import os
import re
import struct
import zlib

ICONS = os.path.dirname(os.path.abspath(__file__))
WIN32 = os.path.join(ICONS, "..", "win32", "resources")
SIZES = (16, 24, 32, 48, 64)
PNG_SIZES = (16, 32, 48, 64, 128, 256)
APP_ID = "org.tolva.Tolva"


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


def scaled(pixels, size):
    scale = size / len(pixels)
    return [[pixels[int(y / scale)][int(x / scale)] for x in range(size)] for y in range(size)]


def write_png(pixels, path):
    rows = b"".join(
        b"\0" + b"".join(bytes((*p, 255)) if p else b"\0\0\0\0" for p in row) for row in pixels
    )
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    side = len(pixels)
    header = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)  # 8-bit RGBA
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def write_svg(pixels, path):
    side = len(pixels)
    squares = "".join(
        '<rect x="%d" y="%d" width="1" height="1" fill="#%02x%02x%02x"/>' % (x, y, *p)
        for y, row in enumerate(pixels) for x, p in enumerate(row) if p)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" '
                'viewBox="0 0 %d %d" shape-rendering="crispEdges">%s</svg>\n'
                % (side, side, side, side, squares))


for name in ("tolva", "about"):
    write_ico(read_xpm(os.path.join(ICONS, name + ".xpm")), os.path.join(WIN32, name + ".ico"))
main = read_xpm(os.path.join(ICONS, "tolva.xpm"))
for size in PNG_SIZES:
    write_png(scaled(main, size), os.path.join(ICONS, "hicolor", "%dx%d" % (size, size), "apps",
                                               APP_ID + ".png"))
write_svg(main, os.path.join(ICONS, "hicolor", "scalable", "apps", APP_ID + ".svg"))
