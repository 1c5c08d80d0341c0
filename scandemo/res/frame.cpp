// The frame's resources, id 128: the program's icon (a page coming out of a scanner, our own
// drawing), the accelerator table of the view's keyboard commands, the menu with its one item
// "Exit" (the program shows its own menu bar instead) and the program file's version block.
#include "res_internal.h"

namespace scandemo::res {

namespace {

constexpr UINT kFrameId = 128;
constexpr COLORREF kIconTransparent = RGB(0xFF, 0, 0xFF);

// 32 x 32: a grey scanner body with a dark slot, a white page with text lines above it.
uint32_t IconPixel(int x, int y) {
  const bool page = x >= 8 && x < 24 && y >= 2 && y < 22;
  const bool line = page && x >= 10 && x < 22 && y >= 5 && y < 19 && (y - 5) % 3 == 0;
  if (line) return 0x1F4E9A;
  if (page) return (x == 8 || x == 23 || y == 2) ? 0x606060 : 0xFFFFFF;
  const bool body = x >= 2 && x < 30 && y >= 18 && y < 30;
  if (!body) return 0xFF00FF;
  if (y == 18 || x == 2 || x == 29 || y == 29) return 0x303030;
  if (y >= 20 && y < 22 && x >= 5 && x < 27) return 0x202020;
  if (y >= 25 && y < 27 && x >= 23 && x < 26) return 0x20C020;
  return 0xB0B0B0;
}

std::vector<ACCEL> Accelerators() {
  std::vector<ACCEL> a;
  auto key = [&](BYTE flags, WORD k, UINT command) { a.push_back(ACCEL{flags, k, static_cast<WORD>(command)}); };
  for (WORD letter = 0; letter < 26; ++letter) {
    // Letters in either case, then Ctrl and Alt with the letter's key.
    key(0, static_cast<WORD>('A' + letter), 50 + letter);
    key(0, static_cast<WORD>('a' + letter), 50 + letter);
    key(FVIRTKEY | FCONTROL, static_cast<WORD>('A' + letter), 76 + letter);
    key(FVIRTKEY | FALT, static_cast<WORD>('A' + letter), 102 + letter);
  }
  key(FALT, '?', 158);
  key(0, '1', 200);
  key(0, '2', 201);
  key(0, '4', 202);
  key(0, '6', 203);
  key(0, '+', 210);
  key(0, '-', 211);
  key(FVIRTKEY | FCONTROL, VK_HOME, 224);
  key(FVIRTKEY | FCONTROL, VK_PRIOR, 225);
  key(FVIRTKEY | FCONTROL, VK_NEXT, 226);
  key(FVIRTKEY | FCONTROL, VK_END, 227);
  key(FVIRTKEY | FSHIFT, VK_RIGHT, 260);
  key(FVIRTKEY | FSHIFT, VK_UP, 261);
  key(FVIRTKEY | FSHIFT, VK_DOWN, 261);
  key(FVIRTKEY | FSHIFT, VK_LEFT, 262);
  key(FVIRTKEY, VK_DELETE, 267);
  key(FVIRTKEY, VK_TAB, 184);
  key(FVIRTKEY | FSHIFT, VK_TAB, 184);
  key(FVIRTKEY, VK_F1, 192);
  key(FVIRTKEY | FSHIFT, VK_F1, 193);
  key(FVIRTKEY, VK_RETURN, 314);
  key(FVIRTKEY, VK_SPACE, 315);
  key(FVIRTKEY, VK_ESCAPE, 316);
  return a;
}

const afx::MenuTemplateItem kFrameMenu[] = {{MF_STRING | MF_END, 57665, "& Exit"}};

}  // namespace

void AddFrameResources(win32::ModuleResources& resources) {
  static const std::vector<BYTE> iconFile = MakeBmpFile(32, 32, IconPixel);
  static const afx::BitmapResource iconImage{iconFile.data(), iconFile.size()};
  static const afx::IconResource icon{&iconImage, kIconTransparent};
  static const std::vector<ACCEL> accelerators = Accelerators();
  static const afx::AcceleratorTable table{accelerators.data(), accelerators.size()};
  static const afx::MenuTemplate menu{kFrameMenu, sizeof kFrameMenu / sizeof kFrameMenu[0]};
  static const win32::VersionInfo version = [] {
    win32::VersionInfo v{};
    win32::ParseVersionText(ZYXDEMO_VERSION_TEXT, &v);
    return v;
  }();
  resources.entries.push_back({RT_ICON, kFrameId, &icon, sizeof icon});
  resources.entries.push_back({RT_ACCELERATOR, kFrameId, &table, sizeof table});
  resources.entries.push_back({RT_MENU, kFrameId, &menu, sizeof menu});
  resources.version = &version;
}

}  // namespace scandemo::res
