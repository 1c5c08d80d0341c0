#include "BitmapFile.h"

#include <cstring>

std::vector<BYTE> MakeBitmapFile(int width, int height, const std::function<std::uint32_t(int x, int y)>& paint) {
  const int stride = (width * 3 + 3) & ~3;
  std::vector<BYTE> f(54 + static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  auto put32 = [&](size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  f[26] = 1;
  f[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = paint(x, y);
      BYTE* p = &f[54 + static_cast<size_t>(height - 1 - y) * stride + static_cast<size_t>(x) * 3];
      p[0] = static_cast<BYTE>(rgb);
      p[1] = static_cast<BYTE>(rgb >> 8);
      p[2] = static_cast<BYTE>(rgb >> 16);
    }
  return f;
}
