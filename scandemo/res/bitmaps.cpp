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

// A glyph of `size` pixels square for the command; kNone where the background shows.
uint32_t Glyph(UINT command, int x, int y, int size) {
  const int s = size;
  auto box = [&](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
  auto frame = [&](int l, int t, int r, int b) { return box(l, t, r, b) && !box(l + 1, t + 1, r - 1, b - 1); };
  switch (command) {
    case 150:  // the menu: three lines
      if (box(s / 4, s / 4, s * 3 / 4, s / 4 + 2) || box(s / 4, s / 2 - 1, s * 3 / 4, s / 2 + 1) ||
          box(s / 4, s * 3 / 4 - 2, s * 3 / 4, s * 3 / 4))
        return 0x000000;
      return kNone;
    case 180:  // exit: a door and an arrow
      if (frame(2, 1, s / 2, s - 1)) return 0x000000;
      if (box(3, 2, s / 2 - 1, s - 2)) return 0xC08040;
      if (box(s / 2, s / 2 - 1, s - 3, s / 2 + 1) || (x == s - 4 && y >= s / 2 - 3 && y <= s / 2 + 2)) return 0xC00000;
      return kNone;
    case 182:  // properties: a sheet with lines
      if (frame(2, 1, s - 3, s - 1)) return 0x000000;
      if (box(3, 2, s - 4, s - 2)) return (y % 3 == 1 && x > 4 && x < s - 5) ? 0x000080 : 0xFFFFFF;
      return kNone;
    case 200:  // one image
      if (frame(2, 2, s - 2, s - 2)) return 0x000000;
      if (box(3, 3, s - 3, s - 3)) return y > s / 2 ? 0x008000 : 0x80C0FF;
      return kNone;
    case 201:  // two images
      if (frame(1, 3, s / 2, s - 3) || frame(s / 2 + 1, 3, s - 1, s - 3)) return 0x000000;
      if (box(2, 4, s / 2 - 1, s - 4) || box(s / 2 + 2, 4, s - 2, s - 4)) return y > s / 2 ? 0x008000 : 0x80C0FF;
      return kNone;
    default:  // the magnifier (212)
      if ((x - s / 3) * (x - s / 3) + (y - s / 3) * (y - s / 3) <= (s / 4) * (s / 4)) {
        const int d = (x - s / 3) * (x - s / 3) + (y - s / 3) * (y - s / 3);
        return d >= (s / 4 - 1) * (s / 4 - 1) ? 0x000000 : 0xC0E0FF;
      }
      if (x == y && x > s / 2 && x < s - 1) return 0x804000;
      if (x == y + 1 && x > s / 2 && x < s - 1) return 0x804000;
      return kNone;
  }
}

// One cell of a strip: 0 normal, 1 selected (raised), 2 marked (pressed, shifted), 3 disabled.
uint32_t Cell(UINT command, int state, int x, int y, int size) {
  const int last = size - 1;
  if (state == 1 && (x == 0 || y == 0)) return kHighlight;
  if (state == 1 && (x == last || y == last)) return kShadow;
  if (state == 2) {
    if (x == 0 || y == 0) return kDark;
    const uint32_t g = Glyph(command, x - 1, y - 1, size);
    return g == kNone ? kBackground : g;
  }
  const uint32_t g = Glyph(command, x, y, size);
  if (state == 3) {
    if (g != kNone) return kShadow;
    return x > 0 && y > 0 && Glyph(command, x - 1, y - 1, size) != kNone ? kHighlight : kBackground;
  }
  return g == kNone ? kBackground : g;
}

std::vector<BYTE> Strip(UINT command, int size) {
  return BmpFile(size * 4 + 3, size, [command, size](int x, int y) -> uint32_t {
    const int cell = x / (size + 1), inCell = x % (size + 1);
    if (inCell == size) return kBackground;  // the pixel between cells
    return Cell(command, cell, inCell, y, size);
  });
}

}  // namespace

namespace scandemo::res {

const std::vector<Bitmap>& Bitmaps() {
  static const std::vector<Bitmap> bitmaps = [] {
    std::vector<Bitmap> out;
    const int flagSizes[4][2] = {{16, 11}, {16, 11}, {24, 16}, {24, 16}};
    for (int kind = 0; kind < 4; ++kind) {
      const int w = flagSizes[kind][0], h = flagSizes[kind][1];
      const bool many = kind == 1 || kind == 3;
      out.push_back({IDB_FLAG_16SMALL + kind, BmpFile(w, h, [=](int x, int y) { return Flag(x, y, w, h, many); })});
    }
    for (UINT command : {150u, 180u, 182u, 200u, 201u, 212u})
      out.push_back({CommandBitmapId(command, 0, 0), Strip(command, kSmallIcon)});
    out.push_back({CommandBitmapId(182, 1, 0), Strip(182, kLargeIcon)});
    return out;
  }();
  return bitmaps;
}

}  // namespace scandemo::res
