// The parts of the program's resource tables, put together in resources.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ZYXResources.h"
#include "afx/windows.h"

namespace scandemo::res {

struct Bitmap {
  int id;
  std::vector<BYTE> file;  // a BMP file's bytes
};
const std::vector<Bitmap>& Bitmaps();
// The dialogs' pictures as rows of pixels, top-down (dialog_pictures.cpp), and their templates
// (dialog_templates.cpp).
struct Picture {
  int id;
  int width;
  int height;
  std::vector<COLORREF> pixels;
};
const std::vector<Picture>& DialogPictures();
struct NumberedDialog {
  int id;
  const afx::DialogTemplate* dialog;
};
const std::vector<NumberedDialog>& DialogTemplates();
// The cursors "HELP" and "URL": BMP files whose colour kCursorTransparent is see-through.
struct Cursor {
  const char* name;
  std::vector<BYTE> file;
};
constexpr COLORREF kCursorTransparent = RGB(0xFF, 0, 0xFF);
const std::vector<Cursor>& Cursors();

// The command pictures (glyphs.cpp): the commands that have one, and the colour (0xRRGGBB) of a
// pixel of the command's picture of `size` pixels square, kNoPixel where the background shows.
constexpr uint32_t kNoPixel = 0xFFFFFFFF;
const std::vector<UINT>& PictureCommands();
uint32_t CommandGlyph(UINT command, int x, int y, int size, bool manyColors);
const afx::DialogTemplate& PleaseWaitTemplate();
struct NamedMenu {
  const char* name;
  afx::MenuTemplate menu;
};
const std::vector<NamedMenu>& Menus();

// A 24-bit BMP file; `paint` gives 0xRRGGBB with y counted from the top.
std::vector<BYTE> MakeBmpFile(int width, int height, const std::function<uint32_t(int, int)>& paint);
// The frame's resources (frame.cpp): icon, accelerator table and menu 128, and the version block.
void AddFrameResources(win32::ModuleResources& resources);

}  // namespace scandemo::res
