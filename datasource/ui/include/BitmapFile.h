// Pictures of the data source's bitmap resources, drawn by the code itself.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "win32/types.h"

// A 24-bit bitmap file (BITMAPFILEHEADER and BITMAPINFOHEADER, bottom-up rows) of width x height
// pixels, each given by `paint` as 0xRRGGBB with y counted from the top.
std::vector<BYTE> MakeBitmapFile(int width, int height, const std::function<std::uint32_t(int x, int y)>& paint);
