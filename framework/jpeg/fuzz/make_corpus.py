#!/usr/bin/env python3
"""Makes the seed corpus of the jpeg_decode fuzz target with cjpeg (libjpeg-turbo-progs).

Each seed is two option bytes (see jpeg_decode_fuzz.cpp) and a JPEG: small pages like the
scanner emulator's (text lines, a colour chart) and the usual breakage of such pages.
Run from framework/jpeg; the seeds are committed.
"""
import os
import subprocess
import sys

sys.path.insert(0, "tests/data")
from make_fixtures import page  # noqa: E402

OUT = "corpus/jpeg_decode"


def ppm(width, height, grey=False):
    rows = page(width, height)
    if grey:
        data = b"".join(bytes(row[i] for i in range(1, len(row), 3)) for row in rows)
        return b"P5\n%d %d\n255\n" % (width, height) + data
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows)


def cjpeg(args, image):
    return subprocess.run(["cjpeg"] + args, input=image, stdout=subprocess.PIPE, check=True).stdout


def seed(name, mode, extra, jpeg):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes((mode, extra)) + jpeg)


def marker_at(jpeg, code):
    return jpeg.index(bytes((0xFF, code)), 2)


os.makedirs(OUT, exist_ok=True)
colour = cjpeg(["-quality", "70"], ppm(96, 64))
grey = cjpeg(["-quality", "70", "-grayscale"], ppm(80, 48, grey=True))
progressive = cjpeg(["-quality", "70", "-progressive"], ppm(64, 48))
restart = cjpeg(["-quality", "60", "-sample", "1x1", "-restart", "1"], ppm(72, 40))

seed("colour_dib", 0x03, 0, colour)
seed("colour_rows_markers", 0xA0, 0, colour)
seed("grey_palette", 0x07, 0, grey)
seed("colour_quantized", 0x0B, 40, colour)
seed("progressive_passes", 0x43, 0x08, progressive)
seed("restart_scaled", 0x13, 0x1B, restart)
seed("colour_as_cmyk", 0x0F, 4, colour)
# Breakage.
seed("truncated_half", 0x03, 0, colour[: len(colour) // 2])
seed("truncated_header", 0x03, 0, colour[: marker_at(colour, 0xDA) + 6])
seed("premature_eoi", 0x43, 0, progressive[: len(progressive) // 2] + b"\xff\xd9")
sos = marker_at(colour, 0xDA)
seed("extraneous_bytes", 0x03, 0, colour[:sos] + b"\x00\x13\x37\xab" + colour[sos:])
dht = bytearray(colour)
pos = marker_at(colour, 0xC4)
dht[pos + 5 : pos + 21] = b"\xff" * 16
seed("bad_huffman_counts", 0x03, 0, bytes(dht))
sof = bytearray(grey)
pos = marker_at(grey, 0xC0)
sof[pos + 5 : pos + 9] = b"\x05\xdc\x07\xd0"  # 2000 x 1500 from a few bytes of data
seed("header_larger_than_data", 0x07, 0, bytes(sof))
garbled = bytearray(restart)
for i in range(marker_at(restart, 0xDA) + 20, len(restart) - 2, 37):
    garbled[i] ^= 0x5A
seed("corrupt_scan_data", 0x13, 0x03, bytes(garbled))
