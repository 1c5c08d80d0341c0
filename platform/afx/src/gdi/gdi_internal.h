// The table of GDI objects shared by the object, drawing and rendering code.
#pragma once

#include <memory>
#include <vector>

#include "afx/wingdi.h"

namespace afx::detail {

struct BitmapData;
struct RegionData;

struct GdiObject {
  DWORD type = 0;  // OBJ_*
  bool stock = false;
  LOGFONTA font{};
  LOGBRUSH brush{};
  HBITMAP pattern = nullptr;
  LOGPEN pen{};
  std::shared_ptr<BitmapData> bitmap;
  std::shared_ptr<RegionData> region;
};

std::shared_ptr<GdiObject> GetGdi(HGDIOBJ handle);
HGDIOBJ InsertGdi(std::shared_ptr<GdiObject> object);

}  // namespace afx::detail
