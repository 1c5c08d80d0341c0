// Pages the fake device delivers for transfer tests, the bitmaps and files the transfers make
// read back, and the outside tools that check them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_device.h"
#include "testsupport/tools.h"

namespace pelmo::test {

// An uncompressed page: the device's description and the lines it delivers (`lines` of
// `lineLength` bytes; the line length defaults to the packed width).
struct PageSpec {
  TW_INT16 pixelType = TWPT_RGB;
  int bitsPerPixel = 24;
  TW_INT32 width = 5;
  TW_INT32 length = 3;
  TW_UINT32 lines = 3;
  TW_UINT32 lineLength = 0;
  TW_UINT32 LineLength() const { return lineLength != 0 ? lineLength : (bitsPerPixel * width + 7) / 8; }
};

// The byte `index` of the page's line `line`.
BYTE PatternByte(TW_UINT32 line, TW_UINT32 index);
// Scripts the fake device to describe and deliver the page.
void ScriptPage(FakeScript& script, const PageSpec& page);
// The line `line` as it must stand in a bitmap row of `stride` bytes: at most the row's bytes,
// red and blue exchanged in colour pixels, the rest zero.
std::vector<BYTE> ExpectedRow(const PageSpec& page, TW_UINT32 line, uint32_t stride);

// A device-independent bitmap read back from memory.
struct Dib {
  uint32_t headerSize = 0;
  int32_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, sizeImage = 0;
  int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  uint32_t stride = 0;
  std::vector<BYTE> pixels;  // rows as stored, bottom-up
  const BYTE* Row(int32_t fromBottom) const { return pixels.data() + static_cast<size_t>(fromBottom) * stride; }
};
Dib ReadDib(const BYTE* data, size_t size);
// A bitmap file: the file header is checked and the bitmap behind it read.
Dib ReadBmpFile(const std::string& path, uint32_t* offBits = nullptr);
// Writes a bitmap block as a BMP file.
void WriteBmpFile(const std::string& path, const BYTE* dib, size_t size);

// A JPEG page made by cjpeg (with its JFIF marker, no density) from a ramp: grey from black at the
// top to white at the bottom, or colour with red across and blue down. `options` go to cjpeg.
std::vector<BYTE> CjpegPage(const std::string& folder, int width, int height, bool colour,
                            const std::string& options = "-quality 95");
// The pixels djpeg decodes from a JPEG file (PNM body: grey or red-green-blue rows).
std::vector<BYTE> DjpegPixels(const std::string& jpegPath);

// A name in the temporary folder of the system root.
std::string TempName(const std::string& name);
// The bytes of a host file (none when it cannot be read).
std::vector<BYTE> FileBytes(const std::string& hostPath);
// The host path of a file name of the system root.
std::string HostPath(const std::string& windowsPath);

}  // namespace pelmo::test
