#!/usr/bin/env python3
"""A PNG decoder of its own, with Python's zlib and nothing of libpng: the independent check
that the suite's PNG encoder writes files any reader takes.

    png_pixels.py FILE.png                    prints width, height and a digest of its RGBA pixels
    png_pixels.py --same A.png B.png ...      pairs of files must show the same pixels
    png_pixels.py --samples DIR               each DIR/NAME.png must show the pixels of DIR/NAME.rgba

It takes the non-interlaced 8-bit RGB and RGBA and the palette files of 1 to 8 bits that the
suite writes; every chunk's CRC and the zlib stream's Adler-32 are checked. Exit code 0: all
held; 1 with a line on standard error for each file that did not.
"""
import hashlib
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def decode(path):
    """The file's width, height and pixels as RGBA bytes, rows top first."""
    data = open(path, "rb").read()
    if not data.startswith(SIGNATURE):
        raise ValueError("no PNG signature")
    at, chunks = len(SIGNATURE), []
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in chunk " + kind.decode("latin-1"))
        chunks.append((kind, body))
        at += 12 + length
    if chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        raise ValueError("IHDR first and IEND last")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if interlace:
        raise ValueError("interlaced")
    palette = b"".join(body for kind, body in chunks if kind == b"PLTE")
    raw = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    channels = {2: 3, 3: 1, 6: 4}[colour]
    bpp = max(1, channels * depth // 8)
    row_bytes = (width * channels * depth + 7) // 8
    if len(raw) != (row_bytes + 1) * height:
        raise ValueError("image data of the wrong size")
    rows, up = [], bytearray(row_bytes)
    for y in range(height):
        line = raw[y * (row_bytes + 1):(y + 1) * (row_bytes + 1)]
        kind, row = line[0], bytearray(line[1:])
        for i in range(row_bytes):
            a = row[i - bpp] if i >= bpp else 0
            b, c = up[i], up[i - bpp] if i >= bpp else 0
            row[i] = (row[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][kind]) & 0xFF
        rows.append(row)
        up = row
    out = bytearray()
    for row in rows:
        if colour == 3:
            for x in range(width):
                bit = x * depth
                index = (row[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
                out += palette[3 * index:3 * index + 3] + b"\xff"
        elif colour == 2:
            for x in range(width):
                out += row[3 * x:3 * x + 3] + b"\xff"
        else:
            out += row
    return width, height, bytes(out)


def main(args):
    failed = 0

    def fail(text):
        nonlocal failed
        print("png_pixels: " + text, file=sys.stderr)
        failed += 1

    if args[:1] == ["--same"]:
        pairs = list(zip(args[1::2], args[2::2]))
        for a, b in pairs:
            if decode(a) != decode(b):
                fail(f"{a} and {b} show different pixels")
    elif args[:1] == ["--samples"]:
        names = sorted(n[:-4] for n in os.listdir(args[1]) if n.endswith(".png"))
        if not names:
            fail("no samples in " + args[1])
        for name in names:
            base = os.path.join(args[1], name)
            raw = open(base + ".rgba", "rb").read()
            width, height = struct.unpack("<II", raw[:8])
            try:
                if decode(base + ".png") != (width, height, raw[8:]):
                    fail(name + ".png does not show its pixels")
            except (ValueError, zlib.error, KeyError, struct.error) as e:
                fail(f"{name}.png: {e}")
        print(f"png_pixels: {len(names)} samples decoded")
    else:
        for path in args:
            width, height, pixels = decode(path)
            print(path, width, height, hashlib.sha256(pixels).hexdigest())
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
