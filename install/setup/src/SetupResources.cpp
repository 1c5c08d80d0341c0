// The installer's resources: the dialog template, the string table and the icon, a box in the
// demo's colours drawn from a pixel rule.
#include "demosetup/SetupResources.h"

#include <vector>

#include "afx/windows.h"

namespace {

constexpr int kIconSize = 32;

const afx::DialogTemplate& SetupTemplate() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK | DS_CENTER,
      .cx = 317,
      .cy = 58,
      .caption = u"Orvit Scan Demo Setup",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Static", u"Install Orvit Scan Demo version %s in", IDC_INSTALL_LINE, SS_CENTER, 7, 7, 303, 8},
          {u"Static", u"", IDC_FOLDER, SS_CENTER, 7, 17, 303, 8},
          {u"Static", u"Version %s is currently installed", IDC_STATUS, SS_CENTER, 7, 27, 303, 8},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 104, 38, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 162, 38, 50, 14},
      }};
  return t;
}

// A disc with a lighter ring on a blue square: the medium the demo comes on.
std::vector<COLORREF> IconPixels() {
  std::vector<COLORREF> pixels(kIconSize * kIconSize);
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      const int dx = 2 * x - kIconSize + 1, dy = 2 * y - kIconSize + 1, r2 = dx * dx + dy * dy;
      COLORREF c = RGB(40, 80, 160);
      if (r2 < 26 * 26) c = RGB(200, 210, 225);
      if (r2 < 20 * 20) c = RGB(240, 244, 250);
      if (r2 < 6 * 6) c = RGB(40, 80, 160);
      pixels[static_cast<size_t>(y * kIconSize + x)] = c;
    }
  return pixels;
}

struct Resources {
  std::vector<COLORREF> pixels = IconPixels();
  afx::BitmapResource bitmap{nullptr, 0, kIconSize, kIconSize, pixels.data()};
  afx::IconResource icon{&bitmap, CLR_NONE};
  win32::ModuleResources table;

  Resources() {
    table.strings = {
        {IDS_OK, u"OK"},
        {IDS_CANCEL, u"Cancel"},
        {IDS_TITLE, u"Orvit Scan Demo Setup"},
        {IDS_CANNOT_CREATE_FOLDER, u"Cannot create folder %s\r\nError %d"},
        {IDS_CANNOT_DELETE_FILE, u"Cannot delete file %s\r\nError %d"},
        {IDS_CANNOT_DELETE_FOLDER, u"Cannot delete folder %s\r\nError %d"},
        {IDS_CANNOT_COPY_FILE, u"Cannot copy file %s\r\nto %s\r\nError %d"},
        {IDS_NEWER_INSTALLED, u"The currently installed version is more recent than the one you are trying to install"},
        {IDS_COMPLETE, u"Installation complete"},
        {IDS_INSTALL_FAILED, u"An error occured during installation."},
        {IDS_UPDATING_REGISTRY, u"Updating registry entries"},
        {IDS_UPDATING_SHORTCUTS, u"Updating program shortcuts"},
        {IDS_CANNOT_CREATE_SHORTCUT, u"Cannot create program shortcut %s"},
        {IDS_SHORTCUT_NAME, u"Orvit Scan Demo"},
        {IDS_SHORTCUT_DESCRIPTION, u"Scan demo tool"},
        {IDS_REMOVER_NAME, u"Orvit Scan Demo Uninstall"},
        {IDS_REMOVER_DESCRIPTION, u"Uninstall Orvit Scan Demo"},
        {IDS_INSTALL_LINE, u"Install Orvit Scan Demo version %s in"},
        {IDS_INSTALLED_LINE, u"Version %s is currently installed"},
        {IDS_NO_RUNTIME, u"Cannot find LM runtime.\n\nInstall LM."},
        {IDS_DEMO_RUNNING, u"Scan Demo is currently running.\r\nClose Scan Demo and try Setup again."},
    };
    table.entries.push_back({RT_DIALOG, IDD_SETUP, &SetupTemplate(), sizeof(afx::DialogTemplate)});
    table.entries.push_back({RT_ICON, IDI_SETUP, &icon, sizeof icon});
  }
};

}  // namespace

const win32::ModuleResources& SetupResources() {
  static Resources* r = new Resources;
  return r->table;
}
