// Helpers of the decode tests: fixtures, djpeg as the reference decoder, DIB and BMP readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "JpegDecode.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace jpegtest {

using Bytes = std::vector<uint8_t>;

std::string FixturePath(const std::string& name);
Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// An image as rows top-down, `channels` bytes per pixel, in red-green-blue order.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  Bytes pixels;
  const uint8_t* Pixel(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
};

// Runs djpeg with the given switches on a JPEG file and reads its PNM output.
Image Djpeg(const std::string& switches, const std::string& jpegPath);

// A DIB or a BMP file taken apart.
struct Bitmap {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  Bytes palette;  // RGBQUAD entries
  Bytes pixels;   // as stored: rows of `Stride()` bytes
  uint32_t Stride() const { return ((width * bitCount / 8) + 3) & ~3u; }
};
Bitmap ParseDib(const uint8_t* dib, size_t size);
Bitmap ParseDibHandle(HGLOBAL dib);
// A BMP file: its 14-byte header fields, then the DIB.
struct BmpFile {
  uint32_t fileSize = 0;
  uint32_t offBits = 0;
  Bitmap dib;
};
BmpFile ParseBmpFile(const std::filesystem::path& path);

// The bitmap's pixels as an Image, undoing the row order and channel order given.
Image ToImage(const Bitmap& bitmap, bool bottomUp, bool bgr);

// Number of pixel bytes where two images differ; sizes must match.
size_t CountDifferences(const Image& a, const Image& b);

HGLOBAL MakeGlobal(const Bytes& bytes);

// An abbreviated pair from a full JPEG: tables only (SOI, DQT, DHT, EOI), then the image without
// its tables.
std::pair<Bytes, Bytes> SplitTables(const Bytes& jpeg);

}  // namespace jpegtest
