// The remover's resources: dialog 102, the string table, the icon (a bin with the demo's page,
// drawn here as pixels); the version is the program's own section (main.cpp).
#include "dorpel/resources.h"

#include <vector>

#include "afx/windows.h"

namespace {

constexpr int kIconSize = 32;
constexpr COLORREF kClear = RGB(255, 0, 255);

afx::DialogTemplate MainTemplate() {
  return afx::DialogTemplate{
      .style = DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      .exStyle = WS_EX_APPWINDOW,
      .cx = 320,
      .cy = 44,
      .caption = u"Orvit Scan Demo Uninstall",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Static", u"Uninstall Orvit Scan Demo from\r\n%s", IDC_FOLDER_TEXT, SS_CENTER | SS_NOPREFIX, 7, 4, 306, 18},
          {u"Static", u"", IDC_STATUS_LINE, SS_CENTER | SS_NOPREFIX, 7, 28, 186, 8},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 206, 25, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 263, 25, 50, 14},
      }};
}

// A grey bin with a ribbed body, and a white page with blue lines falling into it.
std::vector<COLORREF> IconPixels() {
  std::vector<COLORREF> p(kIconSize * kIconSize, kClear);
  auto at = [&](int x, int y) -> COLORREF& { return p[static_cast<size_t>(y * kIconSize + x)]; };
  for (int y = 2; y < 16; ++y)
    for (int x = 9; x < 21; ++x) at(x, y) = (y % 3 == 1 && x > 10 && x < 19) ? RGB(40, 80, 170) : RGB(255, 255, 255);
  for (int x = 5; x < 27; ++x) at(x, 13) = at(x, 14) = RGB(64, 64, 64);
  for (int y = 15; y < 30; ++y)
    for (int x = 7 + (y - 15) / 7; x < 25 - (y - 15) / 7; ++x)
      at(x, y) = (x % 4 == 0) ? RGB(96, 96, 96) : RGB(160, 160, 160);
  return p;
}

struct Resources {
  afx::DialogTemplate dialog = MainTemplate();
  std::vector<COLORREF> pixels = IconPixels();
  afx::BitmapResource bitmap{nullptr, 0, kIconSize, kIconSize, pixels.data()};
  afx::IconResource icon{&bitmap, kClear};
  win32::ModuleResources table{
      {
          {IDS_TITLE, u"Orvit Scan Demo Uninstall"},
          {IDS_CANNOT_DELETE_FILE, u"Cannot delete file %s\r\nError %d"},
          {IDS_CANNOT_DELETE_FOLDER, u"Cannot delete folder %s\r\nError %d"},
          {IDS_COMPLETE, u"Uninstall complete"},
          {IDS_FAILED, u"An error occurred during uninstall"},
          {IDS_NO_PROGRAM_FOLDER, u"Cannot find program folder %s"},
          {IDS_REMOVING_REGISTRY, u"Removing registry entries"},
          {IDS_REMOVING_SHORTCUTS, u"Removing program shortcuts"},
          {IDS_REMOVING_FILES, u"Removing program files"},
      },
      {
          {RT_DIALOG, IDD_DORPEL, &dialog, sizeof dialog},
          {RT_ICON, IDI_DORPEL, &icon, sizeof icon},
      },
      nullptr};
};

}  // namespace

const win32::ModuleResources& DorpelResources() {
  static const Resources* r = new Resources;
  return r->table;
}
