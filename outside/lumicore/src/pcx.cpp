// PCX pictures: 1 bit in one plane, 8 bits with the 256-colour palette at the end, and 24 bits as
// three 8-bit planes, run-length encoded.
#include <cstring>

#include "image.h"

namespace lumicore {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 769;  // the marker 12, then 256 colours

unsigned Word(const uint8_t* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

bool Fail(std::string* error, const char* text) {
  *error = text;
  return false;
}

}  // namespace

bool DecodePcx(const uint8_t* data, size_t size, Image* image, std::string* error) {
  if (size < kHeaderSize || data[0] != 0x0A) return Fail(error, "not a PCX file");
  if (data[2] != 1) return Fail(error, "PCX file not run-length encoded");
  const unsigned bits = data[3];
  const unsigned planes = data[65];
  const unsigned xmin = Word(data + 4), ymin = Word(data + 6), xmax = Word(data + 8), ymax = Word(data + 10);
  const size_t bytesPerLine = Word(data + 66);
  if (xmax < xmin || ymax < ymin) return Fail(error, "PCX file with a wrong size");
  const int width = static_cast<int>(xmax - xmin + 1), height = static_cast<int>(ymax - ymin + 1);
  int depth = 0;
  if (bits == 1 && planes == 1) depth = 1;
  else if (bits == 8 && planes == 1) depth = 8;
  else if (bits == 8 && planes == 3) depth = 24;
  else return Fail(error, "PCX file of an unsupported depth");
  if (bytesPerLine < (static_cast<size_t>(width) * bits + 7) / 8) return Fail(error, "PCX lines too short");
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxImagePixels)
    return Fail(error, "PCX picture too large");

  const uint8_t* end = data + size;
  const uint8_t* palette = nullptr;
  if (depth == 8) {
    if (size < kHeaderSize + kPaletteSize || end[-static_cast<ptrdiff_t>(kPaletteSize)] != 12)
      return Fail(error, "PCX file without its palette");
    palette = end - kPaletteSize + 1;
    end -= kPaletteSize;
  }

  // The runs form one stream over all lines; a run may go on into the next line.
  const size_t lineSize = bytesPerLine * planes;
  std::vector<uint8_t> line(lineSize);
  const uint8_t* in = data + kHeaderSize;
  uint8_t runValue = 0;
  size_t runLeft = 0;
  Image out;
  out.width = width;
  out.height = height;
  out.depth = depth;
  out.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (size_t i = 0; i < lineSize; ++i) {
      if (runLeft == 0) {
        if (in >= end) return Fail(error, "PCX file truncated");
        uint8_t byte = *in++;
        if ((byte & 0xC0) == 0xC0) {
          if (in >= end) return Fail(error, "PCX file truncated");
          runLeft = byte & 0x3F;
          runValue = *in++;
          if (runLeft == 0) {  // an empty run writes nothing
            --i;
            continue;
          }
        } else {
          runLeft = 1;
          runValue = byte;
        }
      }
      line[i] = runValue;
      --runLeft;
    }
    uint8_t* row = out.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      uint8_t* pixel = row + static_cast<size_t>(x) * 3;
      if (depth == 1) {
        uint8_t v = (line[static_cast<size_t>(x) / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
        pixel[0] = pixel[1] = pixel[2] = v;
      } else if (depth == 8) {
        std::memcpy(pixel, palette + static_cast<size_t>(line[static_cast<size_t>(x)]) * 3, 3);
      } else {
        for (size_t c = 0; c < 3; ++c) pixel[c] = line[c * bytesPerLine + static_cast<size_t>(x)];
      }
    }
  }
  *image = std::move(out);
  return true;
}

}  // namespace lumicore
