// The dialogs' pictures, drawn by code as rows of pixels: the About box's logo (a page under a
// scanning beam) on light grey, and the magnifier's two lenses (round for the small corner,
// square for the large) on olive; loading maps those backgrounds to the button face.
#include <cstdlib>
#include <functional>

#include "WynDialogIds.h"
#include "res_internal.h"

namespace {

constexpr uint32_t kGrey = 0xC0C0C0, kOlive = 0x808000, kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0x0050C8,
                   kLightBlue = 0xA0C8FF, kDarkGrey = 0x808080;
constexpr int kLogoSize = 48;
constexpr int kLensSize = 16;

uint32_t Logo(int x, int y) {
  // A page with a folded corner and lines of text, a blue beam across it.
  const bool page = x >= 10 && x < 36 && y >= 4 && y < 44 && !(x >= 29 && y < 4 + (x - 28));
  const bool edge = page && (x == 10 || x == 35 || y == 4 || y == 43 || (x >= 29 && y == 4 + (x - 28)));
  if (y >= 22 && y < 26 && x >= 4 && x < 42) return y == 23 || y == 24 ? kBlue : kLightBlue;
  if (edge) return kBlack;
  if (page) return (y % 5 == 0 && y > 8 && x > 13 && x < 32) ? kDarkGrey : kWhite;
  // The scanner's foot under the page.
  if (y >= 44 && y < 47 && x >= 6 && x < 40) return kDarkGrey;
  return kGrey;
}

// A lens with a handle to the bottom right; square for the large magnifier.
uint32_t Lens(int x, int y, bool square) {
  if (x >= 10 && y >= 10 && x - y >= -1 && x - y <= 1) return kBlack;
  const int cx = 6, cy = 6, r = 5;
  const int dx = std::abs(x - cx), dy = std::abs(y - cy);
  const bool inside = square ? dx <= r && dy <= r : dx * dx + dy * dy <= r * r;
  const bool rim = square ? inside && (dx == r || dy == r) : inside && dx * dx + dy * dy > (r - 1) * (r - 1);
  if (rim) return kBlack;
  if (inside) return kLightBlue;
  return kOlive;
}

}  // namespace

namespace scandemo::res {

namespace {

Picture Paint(UINT id, int size, const std::function<uint32_t(int, int)>& paint) {
  Picture p{static_cast<int>(id), size, size, {}};
  p.pixels.reserve(static_cast<size_t>(size) * static_cast<size_t>(size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const uint32_t c = paint(x, y);
      p.pixels.push_back(RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
  return p;
}

}  // namespace

const std::vector<Picture>& DialogPictures() {
  static const std::vector<Picture> pictures{
      Paint(IDB_ABOUT_LOGO, kLogoSize, Logo),
      Paint(IDB_MAGNIFIER_SMALL, kLensSize, [](int x, int y) { return Lens(x, y, false); }),
      Paint(IDB_MAGNIFIER_LARGE, kLensSize, [](int x, int y) { return Lens(x, y, true); }),
  };
  return pictures;
}

}  // namespace scandemo::res
