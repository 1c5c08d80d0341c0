// The program's pictures, drawn by code: English's flags and the command bitmaps the menus show.
// Command bitmaps use the four colours that loading maps to the system's: RGB(128, 128, 0) the
// menu colour (background), RGB(128, 0, 0) button highlight, RGB(0, 128, 128) button shadow and
// RGB(128, 0, 128) the dark shadow.
#include <cstdint>
#include <functional>
#include <vector>

#include "res_internal.h"

namespace {

constexpr uint32_t kBackground = 0x808000, kHighlight = 0x800000, kShadow = 0x008080, kDark = 0x800080;
constexpr uint32_t kNone = 0xFFFFFFFF;

void Put16(std::vector<BYTE>& b, uint32_t v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A 24-bit bottom-up BMP file; `paint` gives 0xRRGGBB with y counted from the top.
std::vector<BYTE> BmpFile(int width, int height, const std::function<uint32_t(int, int)>& paint) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * static_cast<uint32_t>(height);
  std::vector<BYTE> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, 54 + imageSize);
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(width));
  Put32(b, static_cast<uint32_t>(height));
  Put16(b, 1);
  Put16(b, 24);
  Put32(b, 0);
  Put32(b, imageSize);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
  for (int y = height - 1; y >= 0; --y) {
    uint32_t row = 0;
    for (int x = 0; x < width; ++x, row += 3) {
      const uint32_t c = paint(x, y);
      b.push_back(static_cast<BYTE>(c));
      b.push_back(static_cast<BYTE>(c >> 8));
      b.push_back(static_cast<BYTE>(c >> 16));
    }
    for (; row < stride; ++row) b.push_back(0);
  }
  return b;
}

// Stripes of red and white with a blue field holding white dots: English (U.S.).
uint32_t Flag(int x, int y, int width, int height, bool manyColors) {
  const int stripes = 7;
  const int stripe = y * stripes / height;
  if (x < width * 2 / 5 && y < height * 4 / 7) {
    const bool star = (x % 3 == 1) && (y % 3 == 1);
    return star ? 0xFFFFFF : manyColors ? 0x3C3B6E : 0x000080;
  }
  return stripe % 2 == 0 ? (manyColors ? 0xB22234 : 0xFF0000) : 0xFFFFFF;
}

// One cell of a strip: 0 normal, 1 selected (raised), 2 marked (pressed, shifted), 3 disabled.
uint32_t Cell(UINT command, int state, int x, int y, int size, bool many) {
  auto Glyph = [command, size, many](int gx, int gy) -> uint32_t {
    const uint32_t g = scandemo::res::CommandGlyph(command, gx, gy, size, many);
    return g == scandemo::res::kNoPixel ? kNone : g;
  };
  const int last = size - 1;
  if (state == 1 && (x == 0 || y == 0)) return kHighlight;
  if (state == 1 && (x == last || y == last)) return kShadow;
  if (state == 2) {
    if (x == 0 || y == 0) return kDark;
    const uint32_t g = Glyph(x - 1, y - 1);
    return g == kNone ? kBackground : g;
  }
  const uint32_t g = Glyph(x, y);
  if (state == 3) {
    if (g != kNone) return kShadow;
    return x > 0 && y > 0 && Glyph(x - 1, y - 1) != kNone ? kHighlight : kBackground;
  }
  return g == kNone ? kBackground : g;
}

std::vector<BYTE> Strip(UINT command, int size, bool many) {
  return BmpFile(size * 4 + 3, size, [command, size, many](int x, int y) -> uint32_t {
    const int cell = x / (size + 1), inCell = x % (size + 1);
    if (inCell == size) return kBackground;  // the pixel between cells
    return Cell(command, cell, inCell, y, size, many);
  });
}

// The cursors: 32 x 32, magenta where they are see-through, the hot spot at the top left.
constexpr uint32_t kClear = 0xFF00FF;

// The arrow of the cursors: a triangle with a short tail, white inside a black outline.
uint32_t ArrowPixel(int x, int y) {
  const bool arrow = x <= y && y < 17 && x < 12 && !(y > 11 && x > 17 - y);
  const bool arrowInside = x < y && y < 16 && x > 0 && !(y > 10 && x > 16 - y);
  if (arrowInside && x < 11) return 0xFFFFFF;
  if (arrow) return 0x000000;
  return kClear;
}

uint32_t HelpCursor(int x, int y) {
  if (ArrowPixel(x, y) != kClear) return ArrowPixel(x, y);
  // A question mark beside it.
  static const char* const kMark[] = {"0111110", "1100011", "0000011", "0001110", "0011000", "0011000", "0000000",
                                      "0011000"};
  const int mx = (x - 16) / 2, my = (y - 6) / 2;
  if (x >= 16 && y >= 6 && mx < 7 && my < 8 && kMark[my][mx] == '1') return 0x000000;
  return kClear;
}

uint32_t HandCursor(int x, int y) {
  auto in = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  // The index finger up, three folded fingers and the palm.
  const bool fill = in(6, 1, 10, 14) || in(10, 9, 14, 16) || in(14, 10, 18, 16) || in(18, 11, 21, 16) ||
                    in(3, 12, 6, 17) || in(5, 14, 21, 24) || in(7, 24, 19, 28);
  if (!fill) return kClear;
  const bool inner = (in(7, 2, 9, 27) || in(11, 10, 13, 27) || in(15, 11, 17, 27) || in(19, 12, 20, 23) ||
                      in(4, 13, 5, 16) || in(6, 15, 20, 23) || in(8, 24, 18, 27));
  return inner ? 0xFFFFFF : 0x000000;
}

// The view's move cursor while an image is dragged: the arrow with a four-way cross beside it.
uint32_t MoveCursor(int x, int y) {
  if (ArrowPixel(x, y) != kClear) return ArrowPixel(x, y);
  const int cx = x - 22, cy = y - 22;
  const int ax = cx < 0 ? -cx : cx, ay = cy < 0 ? -cy : cy;
  if (ax > 9 || ay > 9) return kClear;
  // The cross's bars, and the four arrow heads at their ends.
  const bool bar = (ax <= 1 && ay <= 7) || (ay <= 1 && ax <= 7);
  const bool head = (ay >= 6 && ax <= 9 - ay) || (ax >= 6 && ay <= 9 - ax);
  return bar || head ? 0x000000 : kClear;
}

}  // namespace

namespace scandemo::res {

namespace {

Cursor ToolCursor(const char* name, UINT command) {
  return Cursor{name, BmpFile(32, 32, [command](int x, int y) {
                  if (ArrowPixel(x, y) != kClear) return ArrowPixel(x, y);
                  if (x < 14 || y < 14 || x >= 30 || y >= 30) return kClear;
                  const uint32_t pixel = CommandGlyph(command, x - 14, y - 14, kSmallIcon, true);
                  return pixel == kNoPixel || pixel == kBackground ? kClear : pixel;
                })};
}

}  // namespace

const std::vector<Cursor>& Cursors() {
  static const std::vector<Cursor> cursors{
      {"HELP", BmpFile(32, 32, HelpCursor)},
      {"URL", BmpFile(32, 32, HandCursor)},
      // The image windows' tools 0 .. 10: the arrow with the tool command's picture beside it.
      ToolCursor("Tool00", 260), ToolCursor("Tool01", 261), ToolCursor("Tool02", 262), ToolCursor("Tool03", 263),
      ToolCursor("Tool04", 264), ToolCursor("Tool05", 265), ToolCursor("Tool06", 266), ToolCursor("Tool07", 267),
      ToolCursor("Tool08", 268), ToolCursor("Tool09", 269), ToolCursor("Tool10", 270),
      {"Tool06Move", BmpFile(32, 32, MoveCursor)},
  };
  return cursors;
}

const std::vector<Bitmap>& Bitmaps() {
  static const std::vector<Bitmap> bitmaps = [] {
    std::vector<Bitmap> out;
    const int flagSizes[4][2] = {{16, 11}, {16, 11}, {24, 16}, {24, 16}};
    for (int kind = 0; kind < 4; ++kind) {
      const int w = flagSizes[kind][0], h = flagSizes[kind][1];
      const bool many = kind == 1 || kind == 3;
      out.push_back({IDB_FLAG_16SMALL + kind, BmpFile(w, h, [=](int x, int y) { return Flag(x, y, w, h, many); })});
    }
    for (UINT command : PictureCommands())
      for (int large = 0; large < 2; ++large)
        for (int depth = 0; depth < 2; ++depth)
          out.push_back({CommandBitmapId(command, large, depth),
                         Strip(command, large ? kLargeIcon : kSmallIcon, depth == 1)});
    return out;
  }();
  return bitmaps;
}

}  // namespace scandemo::res

namespace scandemo::res {

std::vector<BYTE> MakeBmpFile(int width, int height, const std::function<uint32_t(int, int)>& paint) {
  return BmpFile(width, height, paint);
}

}  // namespace scandemo::res
