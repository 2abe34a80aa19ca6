#!/usr/bin/env python3
"""The Windows resources: devezar.ico holds the icon at 16, 32, 48, 64 and
128 pixels with masks that match its transparency and at 256 as a PNG file,
each the drawing enlarged, and devezar.exe carries an icon, its group and
the version information of the project with its copyright."""
import argparse
import struct
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_pixels(data, side):
    """The RGBA pixels of a PNG entry, as a BMP entry holds them: BGRA, rows
    bottom up. Every chunk's CRC is checked, and zlib checks the rest."""
    at, compressed, header = len(PNG_SIGNATURE), b"", None
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8: at + 8 + length]
        (crc,) = struct.unpack_from(">I", data, at + 8 + length)
        assert zlib.crc32(kind + body) == crc, "PNG chunk %r: bad CRC" % kind
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        at += 12 + length
    assert header == (side, side, 8, 6, 0, 0, 0), "PNG header %r" % (header,)
    rows = zlib.decompress(compressed)
    stride = side * 4 + 1
    assert len(rows) == stride * side, "PNG rows of %d bytes" % len(rows)
    out = bytearray()
    for y in reversed(range(side)):
        row = rows[y * stride: (y + 1) * stride]
        assert row[0] == 0, "PNG row %d filtered" % y
        for x in range(side):
            r, g, b, a = row[1 + 4 * x: 5 + 4 * x]
            out += bytes((b, g, r, a))
    return bytes(out)


def ico_images(data):
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    assert (reserved, kind) == (0, 1), "not an icon file"
    images = {}
    for i in range(count):
        width, height, _, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        side = width or 256
        assert width == height and bits == 32 and planes == 1, "entry %d: %dx%d, %d bits" % (i, width, height, bits)
        if data[offset: offset + 8] == PNG_SIGNATURE:
            images[side] = (png_pixels(data[offset: offset + size], side), None, 0)
            continue
        header = struct.unpack_from("<IiiHH", data, offset)
        assert header == (40, side, 2 * side, 1, 32), "entry %d: header %r" % (i, header)
        pixels = data[offset + 40: offset + 40 + side * side * 4]
        mask_row = (side + 31) // 32 * 4
        mask = data[offset + 40 + side * side * 4: offset + size]
        assert len(mask) == mask_row * side, "entry %d: mask of %d bytes" % (i, len(mask))
        images[side] = (pixels, mask, mask_row)
    return images


def pixel(image, side, x, y):
    pixels = image[0]
    at = ((side - 1 - y) * side + x) * 4  # rows bottom up
    return pixels[at: at + 4]


def check_icon(path):
    with open(path, "rb") as file:
        images = ico_images(file.read())
    faults = []
    if sorted(images) != [16, 32, 48, 64, 128, 256]:
        faults.append("sizes %r" % sorted(images))
        return faults
    if images[256][1] is not None:
        faults.append("256 is not a PNG")
    for side, image in images.items():
        _, mask, mask_row = image
        if mask is None:
            continue
        for y in range(side):
            for x in range(side):
                transparent = pixel(image, side, x, y)[3] == 0
                masked = bool(mask[(side - 1 - y) * mask_row + x // 8] & (0x80 >> (x % 8)))
                if transparent != masked:
                    faults.append("%d: mask at %d,%d says %s" % (side, x, y, masked))
                    break
    # 48 is the 16-pixel drawing, each pixel a square of three; 64, 128 and
    # 256 the 32 one enlarged.
    for big, small, scale in ((48, 16, 3), (64, 32, 2), (128, 32, 4), (256, 32, 8)):
        for y in range(big):
            for x in range(big):
                if pixel(images[big], big, x, y) != pixel(images[small], small, x // scale, y // scale):
                    faults.append("%d is not %d enlarged at %d,%d" % (big, small, x, y))
                    break
    if all(pixel(images[32], 32, x, y)[3] == 0 for x in range(32) for y in range(32)):
        faults.append("the 32-pixel image is empty")
    return faults


def check_program(path, version):
    with open(path, "rb") as file:
        data = file.read()
    faults = []
    if not data.startswith(b"MZ"):
        faults.append("no MZ header")
    wanted = {"FileVersion": version, "ProductVersion": version,
              "LegalCopyright": "Copyright (c) 2026 the devezar authors"}
    for text, start in wanted.items():
        needle = (text + "\0").encode("utf-16-le")
        at = data.find(needle)
        if at < 0:
            faults.append("no %s" % text)
            continue
        value = data[at + len(needle): at + len(needle) + 128].decode("utf-16-le", "replace")
        if not value.lstrip("\0").startswith(start):
            faults.append("%s is %r" % (text, value.lstrip("\0").split("\0")[0]))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ico", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--version", required=True)
    arguments = parser.parse_args()
    faults = check_icon(arguments.ico) + check_program(arguments.program, arguments.version)
    for fault in faults:
        print("FAIL " + fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
