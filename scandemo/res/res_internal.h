// The parts of the program's resource tables, put together in resources.cpp.
#pragma once

#include <vector>

#include "ZYXResources.h"
#include "afx/windows.h"

namespace scandemo::res {

struct Bitmap {
  int id;
  std::vector<BYTE> file;  // a BMP file's bytes
};
const std::vector<Bitmap>& Bitmaps();
const afx::DialogTemplate& PleaseWaitTemplate();
struct NamedMenu {
  const char* name;
  afx::MenuTemplate menu;
};
const std::vector<NamedMenu>& Menus();

}  // namespace scandemo::res
