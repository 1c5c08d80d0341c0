#!/usr/bin/env python3
"""Makes the JPEG fixtures of the decode tests with cjpeg (libjpeg-turbo-progs).

Run from this folder; the outputs are committed, so the tests need no cjpeg of their own.
The page looks like a small scanned form: white paper, text-like dark lines, a colour chart.
"""
import subprocess


def page(width, height):
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b = 246, 244, 238  # paper
            if 10 <= y < height - 40 and (y // 6) % 3 == 0 and 12 <= x < width - 12:
                if (x * 7 + y * 3) % 11 < 7:  # words on a text line
                    r, g, b = 20, 22, 30
            if y >= height - 32:  # colour chart along the bottom
                band = x * 6 // width
                r, g, b = [(220, 30, 40), (40, 170, 60), (30, 60, 200),
                           (240, 220, 40), (20, 20, 20), (128, 128, 128)][band]
                r = (r + (x * 3 + y) % 17) % 256
            row += bytes((r, g, b))
        rows.append(bytes(row))
    return rows


def write_ppm(path, width, height):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in page(width, height):
            f.write(row)


def cjpeg(args, src, dst):
    with open(dst, "wb") as out:
        subprocess.run(["cjpeg"] + args + [src], stdout=out, check=True)


def set_jfif_density(path, unit, x, y):
    data = bytearray(open(path, "rb").read())
    assert data[2:4] == b"\xff\xe0" and data[6:11] == b"JFIF\x00"
    data[13] = unit
    data[14:16] = x.to_bytes(2, "big")
    data[16:18] = y.to_bytes(2, "big")
    open(path, "wb").write(data)


def main():
    write_ppm("/tmp/pelmo_page.ppm", 203, 157)
    cjpeg(["-quality", "80"], "/tmp/pelmo_page.ppm", "color_420.jpg")
    set_jfif_density("color_420.jpg", 1, 300, 300)
    cjpeg(["-quality", "90", "-sample", "1x1", "-restart", "2"], "/tmp/pelmo_page.ppm", "/tmp/pelmo_444.jpg")
    with open("color_444.jpg", "wb") as out:  # with a comment marker, for the saved-marker test
        subprocess.run(["wrjpgcom", "-comment", "Pelmo test page", "/tmp/pelmo_444.jpg"], stdout=out, check=True)
    cjpeg(["-quality", "75", "-grayscale"], "/tmp/pelmo_page.ppm", "gray.jpg")
    set_jfif_density("gray.jpg", 2, 118, 118)
    cjpeg(["-quality", "85", "-progressive"], "/tmp/pelmo_page.ppm", "progressive.jpg")


if __name__ == "__main__":
    main()
