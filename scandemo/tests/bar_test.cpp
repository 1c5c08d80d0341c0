// The menu, tool and scan bars: which parts the settings show (and how the settings change and
// are written), the drop-down menus (opened by the view's broadcast, closed by their own button,
// switched as the mouse moves over the bar, answering typed letters), the tools' radio group,
// tool tips, and the scan bar's scroll bar and layout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WynBar.h"
#include "ZYXSettings.h"
#include "python_reader.h"
#include "window_fixture.h"

namespace scandemo::test {
namespace {

constexpr const char* kIni = "C:\\Orvit\\ZYX Demo\\ZYXDemo.ini";

class Bars : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    MoveWindow(view_, 0, 0, 1000, 400, TRUE);
  }
  // The main bar across the view's top, as tall as it prefers.
  void MakeMain(int textMode = 2) {
    ASSERT_TRUE(main_.Create(ChildClass(), CWnd::FromHandle(view_), &lng_, font_, 0, kIni, textMode, FALSE));
    Fit(main_);
  }
  void MakeScan(int width) {
    ASSERT_TRUE(scan_.Create(ChildClass(), CWnd::FromHandle(view_), &lng_, font_, 2209, 2, FALSE));
    MoveWindow(scan_.m_hWnd, 0, 100, width, scan_.GetPreferredHeight(), TRUE);
  }
  static void Fit(CWynBar& bar) {
    RECT client;
    GetClientRect(GetParent(bar.m_hWnd), &client);
    MoveWindow(bar.m_hWnd, 0, 0, client.right, bar.GetPreferredHeight(), TRUE);
  }
  static void WriteScreen(int barMenu, int barTool, int fullBarMenu) {
    WriteSettingInt("Screen", "BarMenu", barMenu, kIni);
    WriteSettingInt("Screen", "BarTool", barTool, kIni);
    WriteSettingInt("Screen", "FullBarMenu", fullBarMenu, kIni);
  }
  // The indices of the items that take room.
  std::vector<int> Shown(const CWynBar& bar) const {
    std::vector<int> out;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
      RECT r;
      GetWindowRect(bar.GetButton(i)->m_hWnd, &r);
      if (r.right > r.left) out.push_back(i);
    }
    return out;
  }
  static std::vector<int> Range(int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(i);
    return out;
  }
  static POINT ScreenCentre(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static POINT ClientCentre(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return POINT{r.right / 2, r.bottom / 2};
  }
  HWND Button(const CWynBar& bar, UINT id) const { return bar.FindButton(id)->m_hWnd; }
  int Navigations() const { return static_cast<int>(log_.Only({WM_WYN_NAVIGATE}).size()); }

  CWynMainBar main_;
  CWynScanBar scan_;
};

// ---------------------------------------------------------------------------------------------
// Settings.

TEST_F(Bars, TheSettingsShowTheMenuButtonsTheWholeMenuOrTheTools) {
  struct Case {
    const char* name;
    int barMenu, barTool, fullBarMenu;
    std::vector<int> shown;
    const char* picture;  // empty: none taken
  };
  std::vector<int> menuAndTools = Range(9, 32);
  menuAndTools.insert(menuAndTools.begin(), 0);
  const std::vector<Case> cases = {
      {.name = "one menu button and the tools", .barMenu = 1, .barTool = 1, .fullBarMenu = 0, .shown = menuAndTools,
       .picture = "main_bar.png"},
      {.name = "the whole menu and the tools", .barMenu = 1, .barTool = 1, .fullBarMenu = 1, .shown = Range(1, 32),
       .picture = "main_bar_full_menu.png"},
      {.name = "one menu button", .barMenu = 1, .barTool = 0, .fullBarMenu = 0, .shown = {0, 9}, .picture = ""},
      {.name = "the whole menu", .barMenu = 1, .barTool = 0, .fullBarMenu = 1, .shown = Range(1, 9), .picture = ""},
      {.name = "the tools", .barMenu = 0, .barTool = 1, .fullBarMenu = 1, .shown = Range(10, 32),
       .picture = "main_bar_tools.png"},
      {.name = "nothing", .barMenu = 0, .barTool = 0, .fullBarMenu = 0, .shown = {}, .picture = ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteScreen(c.barMenu, c.barTool, c.fullBarMenu);
    CWynMainBar bar;
    ASSERT_TRUE(bar.Create(ChildClass(), CWnd::FromHandle(view_), &lng_, font_, 0, kIni, 2, FALSE));
    EXPECT_EQ(bar.GetButtonCount(), CWynMainBar::kItemCount);
    Fit(bar);
    EXPECT_EQ(Shown(bar), c.shown);
    if (c.shown.empty()) {
      EXPECT_EQ(bar.GetPreferredHeight(), 0);
    } else {
      EXPECT_GT(bar.GetPreferredHeight(), 0);
    }
    if (c.picture[0] != 0)
      afxtest::ExpectPicture(bar.m_hWnd, std::filesystem::path(SCANDEMO_PICTURES) / c.picture,
                             std::string("scandemo_") + c.picture);
    bar.DestroyWindow();
  }
}

TEST_F(Bars, TheSettingsAreTakenModuloTwo) {
  WriteScreen(-1, 3, 2);
  MakeMain();
  EXPECT_EQ(main_.GetBarTool(), 1);
  EXPECT_EQ(main_.GetBarMenu(), 1);
  EXPECT_EQ(main_.GetFullBarMenu(), 0);
}

TEST_F(Bars, HidingTheLastPartLeavesNoHeightAndResizesTheView) {
  WriteScreen(0, 1, 0);
  MakeMain();
  EXPECT_GT(main_.GetPreferredHeight(), 0);
  log_.messages.clear();
  SendMessageA(main_.m_hWnd, WM_WYN_SETTING, 290, 0);
  EXPECT_EQ(main_.GetBarTool(), 0);
  EXPECT_EQ(main_.GetPreferredHeight(), 0);
  EXPECT_TRUE(Shown(main_).empty());
  Pump();
  RECT client;
  GetClientRect(view_, &client);
  const std::vector<MSG> sizes = log_.Only({WM_SIZE});
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(client.right, client.bottom));
  // Showing the tools again while the menu is off resizes the view too.
  log_.messages.clear();
  SendMessageA(main_.m_hWnd, WM_WYN_SETTING, 290, 0);
  Pump();
  EXPECT_FALSE(log_.Only({WM_SIZE}).empty());
  EXPECT_EQ(Shown(main_), Range(10, 32));
}

TEST_F(Bars, TheOptionCommandsAreWrittenToTheSettingsFile) {
  MakeMain();
  struct Step {
    WPARAM setting;
    LPARAM value;
    const char* barTool;
    const char* barMenu;
    const char* fullBarMenu;
  };
  const std::vector<Step> steps = {
      {.setting = 290, .value = 0, .barTool = "0", .barMenu = nullptr, .fullBarMenu = nullptr},
      {.setting = 291, .value = 0, .barTool = "0", .barMenu = "0", .fullBarMenu = nullptr},
      {.setting = 293, .value = 0, .barTool = "0", .barMenu = "0", .fullBarMenu = "1"},
      {.setting = 292, .value = 0, .barTool = "0", .barMenu = "0", .fullBarMenu = "0"},
      {.setting = 291, .value = 0, .barTool = "0", .barMenu = "1", .fullBarMenu = "0"},
      {.setting = kSetToolBar, .value = 1, .barTool = "1", .barMenu = "1", .fullBarMenu = "0"},
      {.setting = kSetMenuBar, .value = 0, .barTool = "1", .barMenu = "0", .fullBarMenu = "0"},
      {.setting = kSetFullMenu, .value = 1, .barTool = "1", .barMenu = "0", .fullBarMenu = "1"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.setting);
    SendMessageA(main_.m_hWnd, WM_WYN_SETTING, s.setting, s.value);
    const auto ini = utilities::test::ReadIniWithPython(Host(kIni));
    ASSERT_TRUE(ini.has_value());
    const auto& screen = ini->at("Screen");
    auto value = [&](const char* key) -> const char* {
      auto it = screen.find(key);
      return it == screen.end() ? nullptr : it->second.c_str();
    };
    for (auto [key, want] : {std::pair{"bartool", s.barTool}, std::pair{"barmenu", s.barMenu},
                             std::pair{"fullbarmenu", s.fullBarMenu}}) {
      SCOPED_TRACE(key);
      if (want == nullptr) {
        EXPECT_EQ(value(key), nullptr);
      } else {
        ASSERT_NE(value(key), nullptr);
        EXPECT_STREQ(value(key), want);
      }
    }
  }
  EXPECT_EQ(main_.GetBarTool(), 1);
  EXPECT_EQ(main_.GetBarMenu(), 0);
  EXPECT_EQ(main_.GetFullBarMenu(), 1);
}

TEST_F(Bars, AMenuAboutToOpenShowsTheBarsAndOnlyTheModesNotActive) {
  WriteScreen(1, 0, 0);
  MakeMain();
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "RClickTools");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(SendMessageA(main_.m_hWnd, WM_WYN_INITMENU, 0, reinterpret_cast<LPARAM>(menu)), 1);
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  EXPECT_EQ(ids, (std::vector<UINT>{290, 291, 293, 0, 299, 0, 182}));  // 292 and 298 are active
  EXPECT_EQ(GetMenuState(menu, 290, MF_BYCOMMAND) & MF_CHECKED, 0u);       // no tools
  EXPECT_EQ(GetMenuState(menu, 291, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
  DestroyMenu(menu);
}

// ---------------------------------------------------------------------------------------------
// Drop-down menus.

TEST_F(Bars, TheMenuButtonOpensTheWholeMenuWithPopupsFileToHelp) {
  MakeMain();
  HWND button = Button(main_, 150);
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    EXPECT_TRUE(main_.FindButton(150)->GetPressed());
    EXPECT_NE(main_.GetOpenMenu(), nullptr);
    afxtest::ExpectPicture(menuWindow, std::filesystem::path(SCANDEMO_PICTURES) / "bar_menu_popup.png",
                           "scandemo_bar_menu_popup.png");
    return 0;
  });
  afx::sim::Click(button);
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  const afx::sim::MenuRecord& shown = afx::sim::Menus()[0];
  EXPECT_EQ(shown.owner, main_.m_hWnd);
  RECT r;
  GetWindowRect(button, &r);
  EXPECT_EQ(shown.position.x, r.left);
  EXPECT_EQ(shown.position.y, r.bottom);
  const char* titles[] = {"&File", "&Edit", "&View", "&Scanner", "&Document", "&Tools", "&Options", "&Help"};
  int popup = 0;
  for (const auto& item : shown.items) {
    if (item.level != 0) continue;
    ASSERT_TRUE(item.popup);
    ASSERT_LT(popup, 8);
    EXPECT_EQ(lng_.GetMenuItemCommand(static_cast<int>(item.data)), 151u + static_cast<UINT>(popup));
    EXPECT_STREQ(lng_.GetMenuEntryText(static_cast<int>(item.data)), titles[popup]);
    ++popup;
  }
  EXPECT_EQ(popup, 8);
  EXPECT_FALSE(main_.FindButton(150)->GetPressed());
  EXPECT_EQ(main_.GetOpenMenu(), nullptr);
}

TEST_F(Bars, AChoiceInADropDownMenuReachesTheView) {
  WriteScreen(1, 1, 1);
  MakeMain();
  afx::sim::ChooseMenuCommand(214);
  afx::sim::Click(Button(main_, 153));  // View
  EXPECT_EQ(log_.Commands(), (std::vector<UINT>{153, 214}));
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  EXPECT_EQ(afx::sim::Menus()[0].items.size(), 15u);  // "BarView"
}

TEST_F(Bars, ClickingTheButtonOfTheOpenMenuClosesItWithoutOpeningItAgain) {
  WriteScreen(1, 1, 1);
  MakeMain();
  HWND file = Button(main_, 151);
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    afx::sim::ClickOutsideMenu(menuWindow, file, ClientCentre(file));
    return 182;  // ended by the click: not chosen
  });
  afx::sim::Click(file);
  EXPECT_EQ(afx::sim::Menus().size(), 1u);
  EXPECT_EQ(afx::sim::Menus()[0].chosen, 0u);
  EXPECT_EQ(log_.Commands(), std::vector<UINT>{151});
  EXPECT_EQ(main_.GetOpenDropDown(), -1);
  EXPECT_FALSE(main_.FindButton(151)->GetPressed());
  // The next click opens it again.
  afx::sim::Click(file);
  EXPECT_EQ(afx::sim::Menus().size(), 2u);
}

TEST_F(Bars, MovingOverAnotherDropDownSwitchesToItsMenu) {
  WriteScreen(1, 1, 1);
  MakeMain();
  bool stayed = false;
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    stayed = afx::sim::MoveCursorInMenu(menuWindow, ScreenCentre(Button(main_, 151)));  // its own button
    EXPECT_FALSE(afx::sim::MoveCursorInMenu(menuWindow, ScreenCentre(Button(main_, 152))));
    return 0;
  });
  afx::sim::OnMenu([&](HWND) -> UINT { return 269; });
  afx::sim::Click(Button(main_, 151));
  EXPECT_TRUE(stayed);
  ASSERT_EQ(afx::sim::Menus().size(), 2u);
  EXPECT_EQ(afx::sim::Menus()[0].items.size(), 36u);  // "BarFile"
  EXPECT_EQ(afx::sim::Menus()[0].chosen, 0u);
  EXPECT_EQ(afx::sim::Menus()[1].items.size(), 2u);   // "BarEdit"
  EXPECT_EQ(log_.Commands(), (std::vector<UINT>{151, 152, 269}));
  EXPECT_EQ(main_.GetOpenDropDown(), 152);
}

TEST_F(Bars, MovingOverAToolWhileAMenuIsOpenOnlyClosesTheMenu) {
  WriteScreen(1, 1, 1);
  MakeMain();
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    EXPECT_FALSE(afx::sim::MoveCursorInMenu(menuWindow, ScreenCentre(Button(main_, 263))));
    return 0;
  });
  afx::sim::Click(Button(main_, 151));
  EXPECT_EQ(afx::sim::Menus().size(), 1u);
  EXPECT_EQ(log_.Commands(), std::vector<UINT>{151});
  EXPECT_FALSE(main_.FindButton(263)->GetPressed());
}

TEST_F(Bars, ALetterTypedInAnOpenMenuChoosesTheItemWithThatMnemonic) {
  MakeMain();
  struct Case {
    char typed;
    LRESULT answer;
  };
  const std::vector<Case> popups = {
      {'f', MAKELRESULT(0, MNC_EXECUTE)}, {'E', MAKELRESULT(1, MNC_EXECUTE)}, {'h', MAKELRESULT(7, MNC_EXECUTE)},
      {'o', MAKELRESULT(6, MNC_EXECUTE)}, {'q', 0},
  };
  afx::sim::OnMenu([&](HWND) -> UINT {
    HMENU open = main_.GetOpenMenu();
    for (const Case& c : popups) {
      SCOPED_TRACE(c.typed);
      EXPECT_EQ(SendMessageA(main_.m_hWnd, WM_MENUCHAR, MAKEWPARAM(c.typed, MF_POPUP), reinterpret_cast<LPARAM>(open)),
                c.answer);
    }
    return 0;
  });
  afx::sim::Click(Button(main_, 150));
  // In "BarFile" the letter chooses the command, which reaches the view.
  SendMessageA(main_.m_hWnd, WM_WYN_SETTING, 293, 0);
  log_.messages.clear();
  UINT typed = 0;
  afx::sim::OnMenu([&](HWND menuWindow) -> UINT {
    typed = afx::sim::TypeInMenu(menuWindow, 'x');
    return 0;
  });
  afx::sim::Click(Button(main_, 151));
  EXPECT_EQ(typed, 180u);
  EXPECT_EQ(log_.Commands(), (std::vector<UINT>{151, 180}));
}

// ---------------------------------------------------------------------------------------------
// Tools and tips.

TEST_F(Bars, AToolReleasesTheOtherToolsAcrossSeparatorsAndStopsAtOtherKinds) {
  MakeMain();
  for (int i = 0; i < main_.GetButtonCount(); ++i) main_.GetButton(i)->SetPressed(TRUE);
  SendMessageA(main_.m_hWnd, WM_WYN_SETTING, 265, 0);
  for (int i = 0; i < main_.GetButtonCount(); ++i) {
    const CWynButton* b = main_.GetButton(i);
    SCOPED_TRACE(b->GetCommand());
    if (b->GetKind() == kRadioButton) {
      EXPECT_EQ(b->GetPressed() != FALSE, b->GetCommand() == 265);
    } else {
      EXPECT_TRUE(b->GetPressed());  // 158 and 161 end the group; separators are passed over
    }
  }
  // Selecting a tool posts its command to the bar.
  main_.SelectTool(0);
  Pump();
  EXPECT_TRUE(main_.FindButton(260)->GetPressed());
  EXPECT_FALSE(main_.FindButton(265)->GetPressed());
  afxtest::ExpectPicture(main_.m_hWnd, std::filesystem::path(SCANDEMO_PICTURES) / "main_bar_tool.png",
                         "scandemo_main_bar_tool.png");
}

TEST_F(Bars, ToolTipsComeFromTheTextsBehindTheBar) {
  MakeLanguage({.name = "Long", .menuText = "&Long",
                .extra = {"265,&Scroll;S|" + std::string(100, 'x'), "266,&Move;M"}});
  MakeMain();
  struct Case {
    UINT id;
    bool byWindow;
    LRESULT answer;
    std::string tip;
  };
  const std::vector<Case> english = {
      {.id = 265, .byWindow = false, .answer = 1, .tip = "Scroll (S)"},
      {.id = 161, .byWindow = true, .answer = 1, .tip = "Select Display Mode (1, 2, 4, 6, 12 Images or Property View)"},
      {.id = 150, .byWindow = true, .answer = 1, .tip = "Full Program Menu (Alt+M)"},
      {.id = 128, .byWindow = false, .answer = 0, .tip = ""},  // no '|'
      {.id = 0, .byWindow = false, .answer = 0, .tip = ""},
  };
  auto ask = [&](const Case& c) {
    NMTTDISPINFOA info{};
    info.hdr.code = TTN_NEEDTEXTA;
    info.hdr.idFrom = c.byWindow ? reinterpret_cast<UINT_PTR>(Button(main_, c.id)) : c.id;
    info.uFlags = c.byWindow ? TTF_IDISHWND : 0;
    EXPECT_EQ(SendMessageA(main_.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info)), c.answer);
    if (c.answer != 0) {
      EXPECT_STREQ(info.lpszText, c.tip.c_str());
    }
  };
  for (const Case& c : english) {
    SCOPED_TRACE(c.id);
    ask(c);
  }
  CWynLng other;
  ASSERT_TRUE(other.Create(owner_, "Long", 0x10000));
  SendMessageA(main_.m_hWnd, WM_WYN_SETTING, kSetLanguage, reinterpret_cast<LPARAM>(&other));
  ask({.id = 265, .byWindow = false, .answer = 1, .tip = std::string(79, 'x')});
  ask({.id = 266, .byWindow = false, .answer = 0, .tip = ""});
}

TEST_F(Bars, TheClassLibrarysToolTipShowsTheTip) {
  MakeMain();
  HWND button = Button(main_, 265);
  const POINT at = ScreenCentre(button);
  SetCursorPos(at.x, at.y);
  // What the program's message loop does with the mouse moves it takes from the queue.
  MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(4, 4), 0, at};
  main_.PreTranslateMessage(&move);
  afx::sim::AdvanceTime(2000);
  HWND tip = nullptr;
  for (HWND w : afx::sim::TopLevelWindows()) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    if (std::string(name) == TOOLTIPS_CLASSA && IsWindowVisible(w)) tip = w;
  }
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(afx::sim::Text(tip), "Scroll (S)");
}

// ---------------------------------------------------------------------------------------------
// The scan bar.

TEST_F(Bars, TheScanBarsScrollBarNavigatesOrTurnsPages) {
  MakeScan(700);
  log_.broadcast = false;
  scan_.SetScrollRange(0, 9);
  scan_.SetScrollPos(4);
  scan_.SetPageSize(5);
  SCROLLINFO page{};
  page.cbSize = sizeof page;
  page.fMask = SIF_PAGE;
  GetScrollInfo(scan_.GetScrollBar(), SB_CTL, &page);
  EXPECT_EQ(page.nPage, 1u);
  struct Case {
    int code;
    UINT message;  // 0: nothing
    LPARAM value;  // the position, or the command
  };
  const std::vector<Case> cases = {
      {.code = SB_LINELEFT, .message = WM_WYN_NAVIGATE, .value = 3},
      {.code = SB_LINERIGHT, .message = WM_WYN_NAVIGATE, .value = 5},
      {.code = SB_PAGELEFT, .message = WM_COMMAND, .value = 231},
      {.code = SB_PAGERIGHT, .message = WM_COMMAND, .value = 234},
      {.code = SB_THUMBPOSITION, .message = 0, .value = 0},
      {.code = SB_THUMBTRACK, .message = 0, .value = 0},
      {.code = SB_LEFT, .message = WM_WYN_NAVIGATE, .value = 0},
      {.code = SB_RIGHT, .message = WM_WYN_NAVIGATE, .value = 9},
      {.code = SB_ENDSCROLL, .message = WM_WYN_NAVIGATE, .value = 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    log_.messages.clear();
    SendMessageA(scan_.m_hWnd, WM_HSCROLL, MAKEWPARAM(c.code, 4),  // the thumb where it is
                 reinterpret_cast<LPARAM>(scan_.GetScrollBar()));
    const std::vector<MSG> told = log_.Only({WM_WYN_NAVIGATE, WM_COMMAND});
    if (c.message == 0) {
      EXPECT_TRUE(told.empty());
      continue;
    }
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].message, c.message);
    EXPECT_EQ(c.message == WM_COMMAND ? static_cast<LPARAM>(told[0].wParam) : told[0].lParam, c.value);
  }
}

TEST_F(Bars, DraggingTheThumbNavigatesOnceAtTheEnd) {
  MakeScan(700);
  scan_.SetScrollRange(0, 9);
  scan_.SetScrollPos(0);
  HWND scroll = scan_.GetScrollBar();
  RECT r;
  GetClientRect(scroll, &r);
  const int arrow = GetSystemMetrics(SM_CXHSCROLL);
  log_.messages.clear();
  afx::sim::Drag(scroll, POINT{arrow + 3, r.bottom / 2}, POINT{r.right - arrow - 2, r.bottom / 2}, 6);
  const std::vector<MSG> navigations = log_.Only({WM_WYN_NAVIGATE});
  ASSERT_EQ(navigations.size(), 1u);
  EXPECT_EQ(navigations[0].lParam, 9);
  EXPECT_EQ(GetScrollPos(scroll, SB_CTL), 9);
}

TEST_F(Bars, TheScanBarPlacesItsScrollBarBetweenFirstAndLast) {
  for (int width : {500, 800}) {
    SCOPED_TRACE(width);
    CWynScanBar bar;
    ASSERT_TRUE(bar.Create(ChildClass(), CWnd::FromHandle(view_), &lng_, font_, 2209, 2, FALSE));
    const int height = bar.GetPreferredHeight();
    MoveWindow(bar.m_hWnd, 0, 100, width, height, TRUE);
    const int h = std::max(GetSystemMetrics(SM_CYHSCROLL), height / 2 - 3);
    const RECT first = RectInParent(bar.FindButton(230)->m_hWnd);
    const RECT scroll = RectInParent(bar.GetScrollBar());
    const RECT last = RectInParent(bar.FindButton(235)->m_hWnd);
    EXPECT_EQ(first.left, bar.GetTotalWidth());
    EXPECT_EQ(first.top, (height - h) / 2);
    EXPECT_EQ(first.right - first.left, h);
    EXPECT_EQ(first.bottom - first.top, h);
    EXPECT_EQ(scroll.left, first.right);
    EXPECT_EQ(scroll.right - scroll.left,
              std::max(width - bar.GetTotalWidth() - 2 * h - 1, 5 * GetSystemMetrics(SM_CYHSCROLL)));
    EXPECT_EQ(last.left, scroll.right);
    EXPECT_EQ(last.right - last.left, h);
    afxtest::ExpectPicture(bar.m_hWnd,
                           std::filesystem::path(SCANDEMO_PICTURES) / ("scan_bar_" + std::to_string(width) + ".png"),
                           "scandemo_scan_bar_" + std::to_string(width) + ".png");
    bar.DestroyWindow();
  }
}

TEST_F(Bars, TheScanStateAndTheViewsChangesReachTheButtons) {
  MakeScan(700);
  scan_.SelectScanState(2);
  Pump();
  EXPECT_TRUE(scan_.FindButton(316)->GetPressed());
  scan_.SelectScanState(0);
  Pump();
  EXPECT_TRUE(scan_.FindButton(314)->GetPressed());
  EXPECT_FALSE(scan_.FindButton(316)->GetPressed());
  scan_.SetEnabled(331, FALSE);
  EXPECT_FALSE(scan_.FindButton(331)->IsEnabled());
  MakeMain();
  main_.SetBitmapBase(161, 202);
  main_.SetCustomImages(164, lng_.GetFlagBitmap(0), lng_.GetFlagBitmap(1), lng_.GetFlagBitmap(2),
                        lng_.GetFlagBitmap(3));
  EXPECT_EQ(main_.FindButton(164)->GetCellWidth(), 16 + 4);  // the flag and its margins
}

}  // namespace
}  // namespace scandemo::test
