// Owner-drawn menus: preparing a menu from the language manager's texts, measuring and drawing
// its items (checked, disabled, language and submenu items), mnemonic letters used twice, and the
// limit of the item table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WynLng.h"
#include "ZYXSettings.h"
#include "scandemo_fixture.h"

namespace scandemo::test {
namespace {

// A window that hands its menu items to the language manager, as the program's windows do.
struct MenuOwner {
  CWynLng* lng = nullptr;
  HFONT font = nullptr;
  int iconColumnWidth = 0;
  UINT referenceCommand = 150;  // whose bitmap sets the smallest icon size
  int iconSize = 0;             // 0 small, 1 large
  std::vector<UINT> commands{};
};

LRESULT MenuOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  auto* o = reinterpret_cast<MenuOwner*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (o != nullptr && message == WM_MEASUREITEM) {
    o->lng->MeasureItem(hwnd, o->font, &o->iconColumnWidth, reinterpret_cast<MEASUREITEMSTRUCT*>(lParam),
                        o->referenceCommand, o->iconSize);
    return TRUE;
  }
  if (o != nullptr && message == WM_DRAWITEM) {
    o->lng->DrawMenuItem(hwnd, o->font, o->iconColumnWidth, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (o != nullptr && message == WM_COMMAND) o->commands.push_back(LOWORD(wParam));
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Menus : public ScanDemoTest {
 protected:
  void SetUp() override {
    ScanDemoTest::SetUp();
    MakeLanguage({.name = "Deutsch", .menuText = "&Deutsch"});
    ASSERT_TRUE(lng_.Create(owner_, "English", 0x10000));
    font_ = CreateFontFromSettings("Screen", "Font", kDefaultProgramFont, "C:\\none.ini");
    owner.font = font_;
    WNDCLASSA wc{};
    wc.lpfnWndProc = MenuOwnerProc;
    wc.lpszClassName = "ScanDemoMenuOwner";
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "ScanDemoMenuOwner", "Bar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, nullptr, &owner);
    afx::sim::ClearMessageBoxes();
  }
  void TearDown() override {
    DestroyWindow(window_);
    DeleteObject(font_);
    ScanDemoTest::TearDown();
  }
  static MENUITEMINFOA Info(HMENU menu, int position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_ID | MIIM_STATE;
    GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
    return info;
  }
  // A popup with checked, disabled, highlighted and language items, a submenu and a shortcut.
  static HMENU SamplePopup() {
    HMENU popup = CreatePopupMenu();
    HMENU display = CreatePopupMenu();
    AppendMenuA(display, MF_STRING, 200, "1");
    AppendMenuA(display, MF_STRING | MF_CHECKED, 201, "2");
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 182, "Properties");
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 189, "Print Setup");
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 212, "Magnifier");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 340, "English");
    AppendMenuA(popup, MF_STRING, 341, "Deutsch");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(display), "Display");
    AppendMenuA(popup, MF_STRING | MF_HILITE, 180, "Exit");
    AppendMenuA(popup, MF_STRING, 210, "Zoom In");
    return popup;
  }

  CWynLng lng_;
  HFONT font_ = nullptr;
  MenuOwner owner{&lng_, nullptr};
  HWND window_ = nullptr;
};

TEST_F(Menus, PreparingGivesEveryItemItsTextAndTableEntry) {
  HMENU popup = SamplePopup();
  lng_.PrepareMenu(window_, popup, 151);
  struct Entry {
    UINT command;
    const char* text;
  };
  const std::vector<Entry> expected = {
      {182, "&Properties..."}, {189, "Print Set&up..."}, {212, "&Magnifier Properties..."}, {0, ""},
      {340, "&English (U.S.)"}, {341, "&Deutsch"}, {0, ""}, {151, "&File"},
      {200, "&1 Image Display;1"}, {201, "&2 Images Display;2"}, {180, "E&xit"}, {210, "Zoom &In;+"},
  };
  ASSERT_EQ(lng_.GetMenuEntryCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lng_.GetMenuItemCommand(static_cast<int>(i)), expected[i].command);
    EXPECT_STREQ(lng_.GetMenuEntryText(static_cast<int>(i)), expected[i].text);
  }
  // Items are owner-drawn with their entry's index; the submenu's entries follow its popup item.
  for (int position : {0, 4, 7}) {
    SCOPED_TRACE(position);
    const MENUITEMINFOA info = Info(popup, position);
    EXPECT_NE(info.fType & MFT_OWNERDRAW, 0u);
    EXPECT_EQ(info.dwItemData, static_cast<ULONG_PTR>(position));
  }
  EXPECT_EQ(Info(GetSubMenu(popup, 7), 1).dwItemData, 9u);
  EXPECT_EQ(Info(popup, 8).dwItemData, 10u);
  EXPECT_TRUE(Messages().empty());
  DestroyMenu(popup);
}

TEST_F(Menus, ItemsAreMeasuredByTheirTextAndPictures) {
  HMENU popup = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 200, "1");
  AppendMenuA(popup, MF_STRING, 151, "File");                  // "&File" as a command
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "File");  // "&File" as a popup
  AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(popup, MF_STRING, 210, "Zoom In");               // "Zoom &In;+"
  lng_.PrepareMenu(window_, popup, 151);
  auto measure = [&](int index) {
    MEASUREITEMSTRUCT m{ODT_MENU, 0, 0, 0, 0, static_cast<ULONG_PTR>(index)};
    owner.iconColumnWidth = -1;
    lng_.MeasureItem(window_, font_, &owner.iconColumnWidth, &m, 150, 0);
    return m;
  };
  // The reference picture (150, small) is 16 high: items are 16 + 2 high, and so is the icon column.
  const MEASUREITEMSTRUCT command = measure(0);
  EXPECT_EQ(command.itemHeight, 18u);
  EXPECT_EQ(owner.iconColumnWidth, 18);
  const MEASUREITEMSTRUCT submenu = measure(1);
  const MEASUREITEMSTRUCT separator = measure(3);
  EXPECT_EQ(owner.iconColumnWidth, -1);  // a separator leaves it
  EXPECT_EQ(submenu.itemWidth - command.itemWidth, static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK)));
  EXPECT_EQ(separator.itemWidth, 8u);
  EXPECT_EQ(separator.itemHeight, 8u);
  const MEASUREITEMSTRUCT zoom = measure(4);
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font_);
  SIZE zoomIn{}, file{};
  GetTextExtentPoint32A(screen, "Zoom In", 7, &zoomIn);
  GetTextExtentPoint32A(screen, "File", 4, &file);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // A shortcut part adds 17 pixels instead of 10.
  EXPECT_EQ(static_cast<int>(zoom.itemWidth) - zoomIn.cx, static_cast<int>(command.itemWidth) - file.cx + 7);
  // An entry that is no longer in its menu cannot be measured.
  DeleteMenu(popup, 0, MF_BYPOSITION);
  measure(0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: MeasureItem::GetMenuItemInfo() failed"}));
  DestroyMenu(popup);
}

TEST_F(Menus, APreparedPopupDrawsItsItems) {
  HMENU popup = SamplePopup();
  lng_.PrepareMenu(window_, popup, 151);
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    afxtest::ExpectPicture(menuWindow, std::filesystem::path(SCANDEMO_PICTURES) / "menu_popup.png",
                           "scandemo_menu_popup.png");
    return 0;
  });
  TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_VERTICAL, 10, 10, window_, nullptr);
  EXPECT_EQ(afx::sim::PendingMenuChoices(), 0u);
  EXPECT_TRUE(Messages().empty());
  DestroyMenu(popup);
}

TEST_F(Menus, LargeIconsTakeTheLargePicturesThatFit) {
  // The large picture of 182 is 24 high: the icon column grows to 26 and takes the large pictures
  // of the commands and the flags.
  owner.referenceCommand = 182;
  owner.iconSize = 1;
  HMENU popup = SamplePopup();
  lng_.PrepareMenu(window_, popup, 151);
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    afxtest::ExpectPicture(menuWindow, std::filesystem::path(SCANDEMO_PICTURES) / "menu_popup_large.png",
                           "scandemo_menu_popup_large.png");
    return 0;
  });
  TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_VERTICAL, 10, 10, window_, nullptr);
  EXPECT_EQ(owner.iconColumnWidth, 26);
  EXPECT_TRUE(Messages().empty());
  DestroyMenu(popup);
}

TEST_F(Menus, TrackingShowsTheNamedMenuPreparedAndSendsTheChoice) {
  HMENU open = nullptr;
  owner.iconColumnWidth = 77;
  afx::sim::OnMenu([&](HWND) -> UINT {
    EXPECT_NE(open, nullptr);
    EXPECT_EQ(lng_.GetMenuItemCommand(4), 340u);
    return 182;
  });
  lng_.TrackMenu("BarFile", 20, 30, window_, &open, &owner.iconColumnWidth, 0, nullptr);
  afx::sim::Pump();  // the choice comes as a posted command
  EXPECT_EQ(open, nullptr);
  EXPECT_EQ(owner.commands, std::vector<UINT>{182});
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  const auto& shown = afx::sim::Menus()[0];
  EXPECT_EQ(shown.owner, window_);
  EXPECT_EQ(shown.items.size(), 36u);
  for (const auto& item : shown.items) EXPECT_TRUE(item.ownerDrawn);
  EXPECT_EQ(lng_.GetMenuEntryCount(), 36);
  EXPECT_EQ(owner.iconColumnWidth, 18);  // measured anew
}

TEST_F(Menus, AMnemonicLetterTwiceOnOneLevelIsReported) {
  HMENU popup = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(sub, MF_STRING, 265, "Scroll");  // "&Scroll;S" again, on its own level
  AppendMenuA(sub, MF_STRING, 211, "Zoom Out");
  AppendMenuA(popup, MF_STRING, 265, "Scroll");        // "&Scroll;S"
  AppendMenuA(popup, MF_STRING, 310, "Select");        // "&Select Scanner..."
  AppendMenuA(popup, MF_STRING, 212, "Magnifier");     // "&Magnifier Properties..."
  AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Tools");  // 156 "&Tools|..."
  AppendMenuA(popup, MF_STRING, 266, "Move");          // "&Move;M"
  lng_.PrepareMenu(window_, popup, 156);
  lng_.CheckMenuShortcuts(popup);
  EXPECT_EQ(Messages(), (std::vector<std::string>{
                            "&Scroll;S: The shortcut 'S' is assigned twice in the same menu (&Select Scanner...)",
                            "&Magnifier Properties...: The shortcut 'M' is assigned twice in the same menu (&Move;M)",
                        }));
  for (const auto& m : afx::sim::MessageBoxes()) EXPECT_EQ(m.owner, window_);
  DestroyMenu(popup);
}

// The program's own menus, in English, give each mnemonic letter once per level: the check
// would otherwise show its message boxes every time the user opens one of them.
TEST_F(Menus, TheProgramsMenusUseEachLetterOncePerLevel) {
  for (const char* name : {"BarMenu", "BarFile", "BarEdit", "BarView", "BarScanner", "BarDocument", "BarTools",
                           "BarOptions", "BarHelp", "BarDisplay", "BarFit", "BarLng", "BarScan", "RClickTools",
                           "RClickCaption", "RClickImage"}) {
    SCOPED_TRACE(name);
    HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), name);
    ASSERT_NE(menu, nullptr);
    lng_.PrepareMenu(window_, menu, 151);
    lng_.CheckMenuShortcuts(menu);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    afx::sim::ClearMessageBoxes();
    DestroyMenu(menu);
  }
}

TEST_F(Menus, TwoHundredAndOneEntriesAreTooMany) {
  HMENU popup = CreatePopupMenu();
  for (UINT id = 1000; id < 1201; ++id) AppendMenuA(popup, MF_STRING, id, "x");
  lng_.PrepareMenu(window_, popup, 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: Internal menu table is too small"}));
  EXPECT_EQ(lng_.GetMenuEntryCount(), 200);
  EXPECT_NE(Info(popup, 199).fType & MFT_OWNERDRAW, 0u);
  EXPECT_EQ(Info(popup, 200).fType & MFT_OWNERDRAW, 0u);
  DestroyMenu(popup);
}

}  // namespace
}  // namespace scandemo::test
