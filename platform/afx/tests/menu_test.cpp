// Menus: building and changing them, resources, popup menus chosen by script (greyed items refused
// and recorded), owner-drawn items, the menu bar, the system menu and accelerators.
#include "afx/menus.h"
#include "afx/render.h"
#include "afxtest/fixture.h"
#include "win32/modules.h"

namespace afxtest {
namespace {

// An item info record asking for the fields of the mask.
MENUITEMINFOA ItemInfo(UINT mask) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

using Menus = UiTest;

enum : UINT { kOpen = 100, kSave = 101, kExit = 102, kZoomIn = 200, kZoomOut = 201, kFit = 202, kAbout = 300 };

const afx::MenuTemplateItem kMainItems[] = {
    {MF_POPUP, 0, "&File"},
    {0, kOpen, "&Open...\tCtrl+O"},
    {0, kSave, "&Save"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, kExit, "E&xit"},
    {MF_POPUP, 0, "&View"},
    {MF_POPUP, 0, "&Zoom"},
    {0, kZoomIn, "Zoom &in"},
    {MF_END, kZoomOut, "Zoom &out"},
    {MF_END | MF_CHECKED, kFit, "&Fit"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, kAbout, "&About"},
};
const afx::MenuTemplate kMain{kMainItems, std::size(kMainItems)};
const ACCEL kKeys[] = {{FVIRTKEY | FCONTROL, 'O', kOpen}, {FVIRTKEY, VK_F1, kAbout}};
const afx::AcceleratorTable kKeyTable{kKeys, std::size(kKeys)};

// A window that records its menu messages, greys kSave on WM_INITMENUPOPUP and measures and draws
// owner-drawn items.
struct MenuLog {
  std::vector<UINT> messages;
  std::vector<UINT> commands;
  std::vector<ULONG_PTR> drawn;
  bool greySave = false;
};
MenuLog* g_menuLog = nullptr;

LRESULT MenuWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MenuLog* log = g_menuLog;
  switch (message) {
    case WM_INITMENU:
    case WM_INITMENUPOPUP:
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      log->messages.push_back(message);
      if (message == WM_INITMENUPOPUP && log->greySave)
        EnableMenuItem(reinterpret_cast<HMENU>(wParam), kSave, MF_BYCOMMAND | MF_GRAYED);
      return 0;
    case WM_COMMAND:
      log->commands.push_back(LOWORD(wParam));
      return 0;
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      log->messages.push_back(message);
      if (m->CtlType == ODT_MENU) {
        m->itemWidth = 40;
        m->itemHeight = 12 + static_cast<UINT>(m->itemData);
      }
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (d->CtlType == ODT_MENU) {
        log->drawn.push_back(d->itemData);
        FillRect(d->hDC, &d->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      return TRUE;
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

HWND MakeFrame(MenuLog* log, HMENU menu = nullptr) {
  g_menuLog = log;
  WNDCLASSA wc{};
  wc.lpfnWndProc = MenuWindowProc;
  wc.lpszClassName = "MenuTestFrame";
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "MenuTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                           menu, nullptr, nullptr);
  return h;
}

TEST_F(Menus, BuildingChangingAndReadingItems) {
  HMENU m = CreatePopupMenu();
  ASSERT_TRUE(IsMenu(m));
  EXPECT_TRUE(AppendMenuA(m, MF_STRING, kOpen, "&Open"));
  EXPECT_TRUE(AppendMenuA(m, MF_SEPARATOR, 0, nullptr));
  EXPECT_TRUE(AppendMenuA(m, MF_STRING | MF_GRAYED, kSave, "&Save"));
  EXPECT_TRUE(InsertMenuA(m, 0, MF_BYPOSITION | MF_STRING, kExit, "E&xit"));
  EXPECT_EQ(GetMenuItemCount(m), 4);
  EXPECT_EQ(GetMenuItemID(m, 0), kExit);
  EXPECT_EQ(GetMenuItemID(m, 2), 0u);  // the separator
  char text[32];
  EXPECT_EQ(GetMenuStringA(m, kOpen, text, sizeof text, MF_BYCOMMAND), 5);
  EXPECT_STREQ(text, "&Open");
  EXPECT_EQ(GetMenuState(m, kSave, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, kSave, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_EQ(EnableMenuItem(m, 3, MF_BYPOSITION | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
  EXPECT_EQ(GetMenuState(m, kSave, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(EnableMenuItem(m, 999, MF_BYCOMMAND), -1);
  EXPECT_EQ(CheckMenuItem(m, kOpen, MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
  EXPECT_EQ(CheckMenuItem(m, kOpen, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));

  // Radio checks: one of the range.
  HMENU r = CreatePopupMenu();
  for (UINT id : {kZoomIn, kZoomOut, kFit}) AppendMenuA(r, MF_STRING, id, "z");
  EXPECT_TRUE(CheckMenuRadioItem(r, kZoomIn, kFit, kZoomOut, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuState(r, kZoomOut, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_TRUE(CheckMenuRadioItem(r, 0, 2, 2, MF_BYPOSITION));
  EXPECT_EQ(GetMenuState(r, kZoomOut, MF_BYCOMMAND) & MF_CHECKED, 0u);
  MENUITEMINFOA info = ItemInfo(MIIM_FTYPE | MIIM_STATE);
  ASSERT_TRUE(GetMenuItemInfoA(r, kFit, FALSE, &info));
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(info.fState & MFS_CHECKED);

  // A submenu, found by command through it; item info with data and text.
  EXPECT_TRUE(AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(r), "&Zoom"));
  EXPECT_EQ(GetSubMenu(m, 4), r);
  EXPECT_EQ(GetMenuItemID(m, 4), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(m, 4, MF_BYPOSITION) >> 8, 3u);
  EXPECT_TRUE(ModifyMenuA(m, kZoomIn, MF_BYCOMMAND | MF_STRING, kZoomIn, "Zoom &in"));
  EXPECT_EQ(GetMenuStringA(r, 0, text, sizeof text, MF_BYPOSITION), 8);
  MENUITEMINFOA set = ItemInfo(MIIM_DATA | MIIM_STRING);
  set.dwItemData = 77;
  set.dwTypeData = const_cast<char*>("Fit to &window");
  EXPECT_TRUE(SetMenuItemInfoA(m, kFit, FALSE, &set));
  MENUITEMINFOA get = ItemInfo(MIIM_DATA | MIIM_STRING | MIIM_ID);
  get.dwTypeData = text;
  get.cch = sizeof text;
  EXPECT_TRUE(GetMenuItemInfoA(r, 2, TRUE, &get));
  EXPECT_EQ(get.dwItemData, 77u);
  EXPECT_EQ(get.wID, kFit);
  EXPECT_STREQ(text, "Fit to &window");
  EXPECT_TRUE(RemoveMenu(m, 4, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(r));  // removed, not destroyed
  EXPECT_TRUE(AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(r), "&Zoom"));
  EXPECT_TRUE(DeleteMenu(m, 5 - 1, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(r));  // deleted with the item
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  EXPECT_FALSE(DestroyMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST_F(Menus, ResourcesBuildNestedMenus) {
  static const win32::ModuleResources resources{
      {}, {{RT_MENU, 10, &kMain, sizeof kMain}, {RT_ACCELERATOR, 10, &kKeyTable, sizeof kKeyTable}}, nullptr};
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &resources);
  HMENU bar = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(10));
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 3);
  HMENU file = GetSubMenu(bar, 0);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 2), 0u);
  HMENU view = GetSubMenu(bar, 1);
  EXPECT_EQ(GetMenuItemCount(view), 2);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(view, 0)), 2);
  EXPECT_EQ(GetMenuState(bar, kFit, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 2)), 1);
  DestroyMenu(bar);
  EXPECT_EQ(LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(11)), nullptr);
}

TEST_F(Menus, PopupMenusTakeTheScriptedChoice) {
  MenuLog log;
  HWND frame = MakeFrame(&log);
  HMENU bar = afx::LoadMenuTemplate(kMain);
  HMENU file = GetSubMenu(bar, 0);

  afx::sim::ChooseMenuCommand(kSave);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_RIGHTBUTTON, 50, 60, 0, frame, nullptr), static_cast<BOOL>(kSave));
  EXPECT_EQ(log.messages, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_EXITMENULOOP}));
  EXPECT_TRUE(log.commands.empty());

  // Without TPM_RETURNCMD the command arrives as WM_COMMAND.
  afx::sim::ChooseMenuCommand(kOpen);
  EXPECT_TRUE(TrackPopupMenu(file, 0, 50, 60, 0, frame, nullptr));
  afx::sim::Pump();
  EXPECT_EQ(log.commands, (std::vector<UINT>{kOpen}));

  // A greyed item (greyed by the owner as the menu opens) cannot be chosen; it is recorded.
  log.greySave = true;
  afx::sim::ChooseMenuCommand(kSave);
  EXPECT_EQ(TrackPopupMenuEx(file, TPM_RETURNCMD, 50, 60, frame, nullptr), 0);
  const auto& rec = afx::sim::Menus().back();
  EXPECT_EQ(rec.refused, kSave);
  EXPECT_EQ(rec.chosen, 0u);
  ASSERT_EQ(rec.items.size(), 4u);
  EXPECT_EQ(rec.items[1].text, "&Save");
  EXPECT_TRUE(rec.items[1].grayed);
  EXPECT_TRUE(rec.items[2].separator);

  // Unscripted: closed with nothing chosen. A command in a submenu opens it on the way.
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, frame, nullptr), 0);
  log.messages.clear();
  afx::sim::ChooseMenuCommand(kZoomOut);
  EXPECT_EQ(TrackPopupMenu(GetSubMenu(bar, 1), TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, frame, nullptr),
            static_cast<BOOL>(kZoomOut));
  EXPECT_TRUE(log.messages.empty());
  EXPECT_EQ(afx::sim::Menus().size(), 5u);
  EXPECT_EQ(afx::sim::Menus().back().items[1].level, 1);
  DestroyMenu(bar);
  EXPECT_FALSE(TrackPopupMenu(bar, 0, 0, 0, 0, frame, nullptr));
}

TEST_F(Menus, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  MenuLog log;
  HWND frame = MakeFrame(&log);
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_OWNERDRAW, kZoomIn, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(4)));
  AppendMenuA(m, MF_OWNERDRAW, kZoomOut, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(8)));
  MENUITEMINFOA info = ItemInfo(MIIM_DATA);
  GetMenuItemInfoA(m, kZoomOut, FALSE, &info);
  EXPECT_EQ(info.dwItemData, 8u);
  HBITMAP picture = nullptr;
  afx::sim::OnMenu([&](HWND menuWindow) {
    EXPECT_TRUE(IsWindowVisible(menuWindow));
    RECT r;
    GetClientRect(menuWindow, &r);
    EXPECT_EQ(r.bottom, 2 + 16 + 20 + 2);  // the measured heights and the margins
    picture = afx::RenderScreen();
    return UINT{kZoomOut};
  });
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 100, 100, 0, frame, nullptr), static_cast<BOOL>(kZoomOut));
  EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), WM_MEASUREITEM), 2);
  EXPECT_EQ(log.drawn, (std::vector<ULONG_PTR>{4, 8}));
  ASSERT_NE(picture, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, picture);
  EXPECT_EQ(GetPixel(dc, 100 + 1 + 2 + 5, 100 + 1 + 2 + 5), RGB(0, 0, 0));  // inside the first item
  DeleteDC(dc);
  DeleteObject(picture);
  DestroyMenu(m);
}

TEST_F(Menus, TheMenuBarAndItsCommands) {
  MenuLog log;
  HMENU bar = afx::LoadMenuTemplate(kMain);
  HWND frame = MakeFrame(&log, bar);
  EXPECT_EQ(GetMenu(frame), bar);
  RECT wr, cr;
  GetWindowRect(frame, &wr);
  GetClientRect(frame, &cr);
  const int withMenu = (wr.bottom - wr.top) - cr.bottom;
  EXPECT_TRUE(afx::sim::MenuCommand(frame, kZoomIn));
  EXPECT_EQ(log.commands, (std::vector<UINT>{kZoomIn}));
  EXPECT_EQ(log.messages, (std::vector<UINT>{WM_ENTERMENULOOP, WM_INITMENU, WM_INITMENUPOPUP, WM_INITMENUPOPUP,
                                             WM_EXITMENULOOP}));
  log.greySave = true;
  EXPECT_FALSE(afx::sim::MenuCommand(frame, kSave));
  EXPECT_EQ(log.commands.size(), 1u);
  EXPECT_FALSE(afx::sim::MenuCommand(frame, 4711));

  // Taking the menu away gives its height to the client area.
  EXPECT_TRUE(SetMenu(frame, nullptr));
  GetClientRect(frame, &cr);
  EXPECT_EQ((wr.bottom - wr.top) - cr.bottom, withMenu - GetSystemMetrics(SM_CYMENU));
  EXPECT_TRUE(SetMenu(frame, bar));
  EXPECT_TRUE(DrawMenuBar(frame));
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(bar));  // a window's menu goes with it
}

TEST_F(Menus, TheSystemMenuFollowsTheWindowStyle) {
  MenuLog log;
  HWND frame = MakeFrame(&log);
  HMENU sys = GetSystemMenu(frame, FALSE);
  ASSERT_NE(sys, nullptr);
  EXPECT_EQ(GetSystemMenu(frame, FALSE), sys);
  EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EnableMenuItem(sys, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(GetSystemMenu(frame, TRUE), nullptr);
  EXPECT_FALSE(IsMenu(sys));
  HMENU fresh = GetSystemMenu(frame, FALSE);
  EXPECT_EQ(GetMenuState(fresh, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
  DestroyWindow(frame);
  EXPECT_FALSE(IsMenu(fresh));
}

TEST_F(Menus, AcceleratorsBecomeCommands) {
  MenuLog log;
  HMENU bar = afx::LoadMenuTemplate(kMain);
  HWND frame = MakeFrame(&log, bar);
  HACCEL keys = CreateAcceleratorTableA(const_cast<ACCEL*>(kKeys), 2);
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(CopyAcceleratorTableA(keys, nullptr, 0), 2);
  MSG f1{frame, WM_KEYDOWN, VK_F1, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(frame, keys, &f1), 1);
  EXPECT_EQ(log.commands, (std::vector<UINT>{kAbout}));
  MSG o{frame, WM_KEYDOWN, 'O', 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(frame, keys, &o), 0);  // Ctrl is not held
  MSG up{frame, WM_KEYUP, VK_F1, 0, 0, {}};
  EXPECT_EQ(TranslateAcceleratorA(frame, keys, &up), 0);
  // A greyed menu command is swallowed.
  EnableMenuItem(bar, kAbout, MF_BYCOMMAND | MF_GRAYED);
  EXPECT_EQ(TranslateAcceleratorA(frame, keys, &f1), 1);
  EXPECT_EQ(log.commands.size(), 1u);
  EXPECT_TRUE(DestroyAcceleratorTable(keys));
  EXPECT_EQ(TranslateAcceleratorA(frame, keys, &f1), 0);
}

}  // namespace
}  // namespace afxtest
