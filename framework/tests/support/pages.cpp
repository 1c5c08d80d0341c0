#include "pages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "win32/root.h"

namespace pelmo::test {

BYTE PatternByte(TW_UINT32 line, TW_UINT32 index) { return static_cast<BYTE>((line * 31 + index * 7 + 3) & 0xFF); }

void ScriptPage(FakeScript& script, const PageSpec& page) {
  script.bytesPerLine = page.LineLength();
  script.lines = page.lines;
  script.image.resize(static_cast<size_t>(page.lines) * script.bytesPerLine);
  for (TW_UINT32 y = 0; y < page.lines; ++y)
    for (TW_UINT32 i = 0; i < script.bytesPerLine; ++i)
      script.image[static_cast<size_t>(y) * script.bytesPerLine + i] = PatternByte(y, i);
  script.describe = [page](TW_IMAGEINFO& info) {
    info.PixelType = page.pixelType;
    info.BitsPerPixel = static_cast<TW_INT16>(page.bitsPerPixel);
    info.SamplesPerPixel = page.pixelType == TWPT_RGB ? 3 : 1;
    for (int i = 0; i < 8; ++i) info.BitsPerSample[i] = 0;
    for (int i = 0; i < info.SamplesPerPixel; ++i)
      info.BitsPerSample[i] = static_cast<TW_INT16>(page.bitsPerPixel / info.SamplesPerPixel);
    info.ImageWidth = page.width;
    info.ImageLength = page.length;
  };
}

std::vector<BYTE> ExpectedRow(const PageSpec& page, TW_UINT32 line, uint32_t stride) {
  std::vector<BYTE> row(stride, 0);
  const uint32_t n = std::min(stride, page.LineLength());
  for (uint32_t i = 0; i < n; ++i) row[i] = PatternByte(line, i);
  if (page.pixelType == TWPT_RGB)
    for (uint32_t i = 0; i + 3 <= n; i += 3) std::swap(row[i], row[i + 2]);
  return row;
}

namespace {
uint32_t U32(const BYTE* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
uint16_t U16(const BYTE* at) {
  uint16_t v;
  std::memcpy(&v, at, 2);
  return v;
}
}  // namespace

Dib ReadDib(const BYTE* data, size_t size) {
  Dib dib;
  if (size < 40) {
    ADD_FAILURE() << "bitmap shorter than its header";
    return dib;
  }
  dib.headerSize = U32(data);
  dib.width = static_cast<int32_t>(U32(data + 4));
  dib.height = static_cast<int32_t>(U32(data + 8));
  dib.planes = U16(data + 12);
  dib.bitCount = U16(data + 14);
  dib.compression = U32(data + 16);
  dib.sizeImage = U32(data + 20);
  dib.xPelsPerMeter = static_cast<int32_t>(U32(data + 24));
  dib.yPelsPerMeter = static_cast<int32_t>(U32(data + 28));
  dib.clrUsed = U32(data + 32);
  const size_t paletteEnd = 40 + 4 * static_cast<size_t>(dib.bitCount <= 8 ? (1u << dib.bitCount) : 0);
  for (size_t at = 40; at + 4 <= paletteEnd && at + 4 <= size; at += 4) dib.palette.push_back(U32(data + at) & 0xFFFFFF);
  dib.stride = static_cast<uint32_t>((dib.bitCount * static_cast<int64_t>(dib.width) + 31) / 32 * 4);
  const size_t pixelBytes = static_cast<size_t>(dib.stride) * static_cast<size_t>(std::max(dib.height, 0));
  if (paletteEnd + pixelBytes > size) {
    ADD_FAILURE() << "bitmap rows run past the block: " << paletteEnd + pixelBytes << " > " << size;
    return dib;
  }
  dib.pixels.assign(data + paletteEnd, data + paletteEnd + pixelBytes);
  return dib;
}

Dib ReadBmpFile(const std::string& path, uint32_t* offBits) {
  std::ifstream in(path, std::ios::binary);
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < 14 || bytes[0] != 'B' || bytes[1] != 'M') {
    ADD_FAILURE() << path << " is no bitmap file";
    return Dib();
  }
  EXPECT_EQ(U32(&bytes[2]), bytes.size());
  if (offBits != nullptr) *offBits = U32(&bytes[10]);
  return ReadDib(bytes.data() + 14, bytes.size() - 14);
}

void WriteBmpFile(const std::string& path, const BYTE* dib, size_t size) {
  Dib parsed = ReadDib(dib, size);
  const uint32_t offBits = 14 + 40 + 4 * static_cast<uint32_t>(parsed.palette.size());
  BYTE header[14] = {'B', 'M'};
  const uint32_t fileSize = static_cast<uint32_t>(size + 14);
  std::memcpy(header + 2, &fileSize, 4);
  std::memcpy(header + 10, &offBits, 4);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), 14);
  out.write(reinterpret_cast<const char*>(dib), static_cast<std::streamsize>(size));
}

std::vector<BYTE> CjpegPage(const std::string& folder, int width, int height, bool colour, const std::string& options) {
  const std::string source = folder + (colour ? "/page.ppm" : "/page.pgm"), jpeg = folder + "/page.jpg";
  {
    std::ofstream out(source, std::ios::binary);
    out << (colour ? "P6\n" : "P5\n") << width << " " << height << "\n255\n";
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int down = y * 255 / std::max(height - 1, 1), across = x * 255 / std::max(width - 1, 1);
        if (colour) {
          out.put(static_cast<char>(across));
          out.put(static_cast<char>(128));
          out.put(static_cast<char>(down));
        } else {
          out.put(static_cast<char>(down));
        }
      }
    }
  }
  EXPECT_EQ(RunCommand("cjpeg " + options + " -outfile " + ShellQuote(jpeg) + " " + ShellQuote(source)).status, 0);
  std::ifstream in(jpeg, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<BYTE> DjpegPixels(const std::string& jpegPath) {
  const std::string pnm = jpegPath + ".pnm";
  EXPECT_EQ(RunCommand("djpeg -pnm -outfile " + ShellQuote(pnm) + " " + ShellQuote(jpegPath)).status, 0);
  std::ifstream in(pnm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  in.get();
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string HostPath(const std::string& windowsPath) { return win32::MapPath(windowsPath).string(); }

std::string TempName(const std::string& name) {
  char path[256];
  ::MakeTempFilePath(path, name);
  return path;
}

std::vector<BYTE> FileBytes(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace pelmo::test
