#include "jpeg_test_util.h"

#include "testsupport/tools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace jpegtest {

std::string FixturePath(const std::string& name) {
  return std::string(PELMO_SOURCE_DIR) + "/framework/jpeg/tests/data/" + name;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {
int ReadNumber(const Bytes& b, size_t& pos) {
  while (pos < b.size() && (b[pos] == ' ' || b[pos] == '\n' || b[pos] == '\r' || b[pos] == '\t')) ++pos;
  int v = 0;
  while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') v = v * 10 + (b[pos++] - '0');
  return v;
}
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

Image Djpeg(const std::string& switches, const std::string& jpegPath) {
  const pelmo::test::ToolRun run =
      pelmo::test::RunCommand("djpeg -pnm " + switches + " " + pelmo::test::ShellQuote(jpegPath) + " 2>/dev/null");
  if (run.status < 0) throw std::runtime_error("cannot run djpeg");
  const Bytes out(run.output.begin(), run.output.end());
  Image image;
  if (out.size() < 3 || out[0] != 'P' || (out[1] != '5' && out[1] != '6')) return image;
  image.channels = out[1] == '6' ? 3 : 1;
  size_t pos = 2;
  image.width = ReadNumber(out, pos);
  image.height = ReadNumber(out, pos);
  ReadNumber(out, pos);  // maximum value
  ++pos;
  image.pixels.assign(out.begin() + static_cast<std::ptrdiff_t>(pos), out.end());
  return image;
}

Bitmap ParseDib(const uint8_t* dib, size_t size) {
  Bitmap b;
  if (size < 40) throw std::runtime_error("DIB shorter than its header");
  b.headerSize = Get32(dib);
  b.width = static_cast<int32_t>(Get32(dib + 4));
  b.height = static_cast<int32_t>(Get32(dib + 8));
  b.planes = Get16(dib + 12);
  b.bitCount = Get16(dib + 14);
  b.compression = Get32(dib + 16);
  b.sizeImage = Get32(dib + 20);
  b.xPelsPerMeter = static_cast<int32_t>(Get32(dib + 24));
  b.yPelsPerMeter = static_cast<int32_t>(Get32(dib + 28));
  b.clrUsed = Get32(dib + 32);
  size_t paletteBytes = size_t{b.clrUsed} * 4;
  if (40 + paletteBytes > size) throw std::runtime_error("DIB shorter than its palette");
  b.palette.assign(dib + 40, dib + 40 + paletteBytes);
  b.pixels.assign(dib + 40 + paletteBytes, dib + size);
  return b;
}

Bitmap ParseDibHandle(HGLOBAL dib) {
  auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
  if (p == nullptr) throw std::runtime_error("cannot lock the DIB");
  Bitmap b = ParseDib(p, GlobalSize(dib));
  GlobalUnlock(dib);
  return b;
}

BmpFile ParseBmpFile(const std::filesystem::path& path) {
  Bytes bytes = ReadFileBytes(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') throw std::runtime_error("not a BMP file");
  BmpFile f;
  f.fileSize = Get32(&bytes[2]);
  f.offBits = Get32(&bytes[10]);
  f.dib = ParseDib(&bytes[14], bytes.size() - 14);
  return f;
}

Image ToImage(const Bitmap& bitmap, bool bottomUp, bool bgr) {
  Image image;
  image.width = bitmap.width;
  image.height = bitmap.height;
  bool indexed = bitmap.clrUsed != 0;
  image.channels = indexed ? 3 : bitmap.bitCount / 8;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height * image.channels);
  uint32_t stride = bitmap.Stride();
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = &bitmap.pixels[static_cast<size_t>(bottomUp ? image.height - 1 - y : y) * stride];
    for (int x = 0; x < image.width; ++x) {
      uint8_t* out = &image.pixels[(static_cast<size_t>(y) * image.width + x) * image.channels];
      if (indexed) {
        const uint8_t* entry = &bitmap.palette[size_t{row[x]} * 4];  // blue, green, red, 0
        out[0] = entry[2];
        out[1] = entry[1];
        out[2] = entry[0];
      } else {
        const uint8_t* in = row + static_cast<size_t>(x) * image.channels;
        std::memcpy(out, in, image.channels);
        if (bgr && image.channels == 3) std::swap(out[0], out[2]);
      }
    }
  }
  return image;
}

size_t CountDifferences(const Image& a, const Image& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.channels, b.channels);
  if (a.pixels.size() != b.pixels.size()) return SIZE_MAX;
  size_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

HGLOBAL MakeGlobal(const Bytes& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (h == nullptr) throw std::runtime_error("GlobalAlloc failed");
  if (!bytes.empty()) {
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
  }
  return h;
}

std::pair<Bytes, Bytes> SplitTables(const Bytes& jpeg) {
  Bytes tables = {0xFF, 0xD8};
  Bytes data = {0xFF, 0xD8};
  size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    uint8_t marker = jpeg[pos + 1];
    size_t length = (size_t{jpeg[pos + 2]} << 8) | jpeg[pos + 3];
    Bytes& to = (marker == 0xDB || marker == 0xC4) ? tables : data;
    if (marker == 0xDA) {  // the scans run to the end
      data.insert(data.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(pos), jpeg.end());
      break;
    }
    to.insert(to.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(pos),
              jpeg.begin() + static_cast<std::ptrdiff_t>(pos + 2 + length));
    pos += 2 + length;
  }
  tables.push_back(0xFF);
  tables.push_back(0xD9);
  return {tables, data};
}

}  // namespace jpegtest
