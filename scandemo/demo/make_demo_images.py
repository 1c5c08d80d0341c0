#!/usr/bin/env python3
"""Makes the scan demo's demonstration images in Default/: a black-and-white TIFF page (CCITT G4),
a colour JPEG and a 256-colour BMP, each with its result file. The pictures are drawn here; the
committed files are what this program wrote. Needs ppm2tiff (libtiff-tools) and cjpeg
(libjpeg-turbo-progs)."""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Default")


def page_pbm(width, height):
    """A letter-like page: a heading bar, paragraphs of word-like runs and a box, at 100 dpi."""
    rows = []
    for y in range(height):
        row = [0] * width
        if 40 <= y < 62:
            for x in range(60, 300):
                row[x] = 1
        line = (y - 100) // 18
        if y >= 100 and (y - 100) % 18 < 9 and line < 22 and line % 6 != 5:
            x = 60
            seed = line * 7 + 3
            end = width - 60 if line % 6 != 4 else width // 2
            while x < end:
                word = 12 + (seed * 13) % 45
                seed = (seed * 31 + 11) % 97
                for i in range(x, min(x + word, end)):
                    row[i] = 1
                x += word + 8
        if 520 <= y < 600 and (y in (520, 521, 598, 599)):
            for x in range(420, width - 60):
                row[x] = 1
        if 520 <= y < 600:
            for x in (420, 421, width - 62, width - 61):
                row[x] = 1
        rows.append(row)
    out = bytearray(b"P4\n%d %d\n" % (width, height))
    for row in rows:
        for x in range(0, width, 8):
            byte = 0
            for bit in range(8):
                if x + bit < width and row[x + bit]:
                    byte |= 0x80 >> bit
            out.append(byte)
    return bytes(out)


def colour_ppm(width, height):
    """Colour areas: a sky gradient, a green field and a red sun."""
    out = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    for y in range(height):
        for x in range(width):
            if (x - 230) ** 2 + (y - 60) ** 2 < 30 ** 2:
                pixel = (230, 60, 40)
            elif y > height * 2 // 3:
                pixel = (40, 150 + (x % 20), 60)
            else:
                pixel = (90 + y // 2, 140 + y // 3, 235)
            out += bytes(pixel)
    return bytes(out)


def palette_bmp(width, height):
    """A 256-colour test chart: eight colour bars over a grey ramp."""
    bars = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0),
            (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)]
    palette = bars + [(g, g, g) for g in range(0, 248)]
    stride = (width + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(width):
            row.append(x * 8 // width if y < height * 2 // 3 else 8 + x * 247 // width)
        pixels += row + bytes(stride - width)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 3780, 3780, 256, 0)
    return header + info + colours + bytes(pixels)


def result_file(size, width, height, dpi, compression, name):
    # The [Image] section as a scan writes it, with the name an import gives.
    return ("[Image]\r\nSize=%d\r\nWidth=%d\r\nHeight=%d\r\nHor. Res.=%d\r\nVer. Res.=%d\r\n"
            "Compression=%d\r\nName=%s\r\n" % (size, width, height, dpi, dpi, compression, name)).encode()


def main():
    os.makedirs(HERE, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        pbm = os.path.join(tmp, "page.pbm")
        with open(pbm, "wb") as f:
            f.write(page_pbm(560, 720))
        tif = os.path.join(HERE, "00000001.TIF")
        subprocess.run(["ppm2tiff", "-c", "g4", "-R", "100", pbm, tif], check=True)
        ppm = os.path.join(tmp, "sky.ppm")
        with open(ppm, "wb") as f:
            f.write(colour_ppm(320, 240))
        jpg = os.path.join(HERE, "00000002.JPG")
        with open(jpg, "wb") as f:
            subprocess.run(["cjpeg", "-quality", "80", ppm], stdout=f, check=True)
    bmp = os.path.join(HERE, "00000003.BMP")
    with open(bmp, "wb") as f:
        f.write(palette_bmp(128, 96))
    files = [(tif, 560, 720, 100, 4, "Letter page"), (jpg, 320, 240, 100, 6, "Sunny field"),
             (bmp, 128, 96, 96, 0, "Colour chart")]
    for number, (path, width, height, dpi, compression, name) in enumerate(files, 1):
        with open(os.path.join(HERE, "%08d.INI" % number), "wb") as f:
            f.write(result_file(os.path.getsize(path), width, height, dpi, compression, name))


if __name__ == "__main__":
    sys.exit(main())
