// ZYXDemo's view through the program's entry point, driven by scripts (commands, keys, clicks on
// the bars, answers) with the toolkit's stand-ins: its start from the settings file, view-only
// mode, the display grids, zoom, fit and scrolling with their saved scales and offsets, deleting,
// drag and drop, the keys, What's This?, the dialogs of the menus, the languages and the loading
// of images. The checks run once the script is used up, when the frame is asked to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WynMessages.h"
#include "ZYXResources.h"
#include "ZYXSettings.h"
#include "WynDialogIds.h"
#include "afx/htmlhelp.h"
#include "afx/render.h"
#include "afx/script.h"
#include "afx/sim.h"
#include "afxtest/fixture.h"
#include "program_fixture.h"
#include "python_reader.h"
#include "win32/system.h"

namespace {

namespace fs = std::filesystem;
using scandemo::test::kProgramFolder;
using scandemo::test::kProgramSettings;
using scandemo::test::ProgramTest;
using scandemo::test::WatchedApp;

constexpr const char* kDocument = "C:\\Orvit\\ZYX Demo\\Images\\00000001";
constexpr const char* kDefaultImages = "C:\\Orvit\\ZYX Demo\\Images\\Default";
constexpr const char* kDemoFiles[3] = {"00000001.TIF", "00000002.JPG", "00000003.BMP"};

class ViewTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The demonstration images as the README has them copied, and an English help file.
    fs::create_directories(Host(kDefaultImages));
    fs::copy(fs::path(SCANDEMO_DEMO) / "Default", Host(kDefaultImages),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    WriteFile("C:\\Orvit\\ZYX Demo\\Help\\ZYXDemo.chm", "help");
    afx::ClearHtmlHelpRequests();
    afx::sim::ClearMessageBoxes();
  }

  // Document 1 with `count` images: number k is demonstration image (k - 1) % 3, named "Image k".
  static void MakeDocument(int count) {
    fs::create_directories(Host(kDocument));
    for (int k = 1; k <= count; ++k) {
      const std::string demo = kDemoFiles[(k - 1) % 3];
      char number[16];
      std::snprintf(number, sizeof number, "%08d", k);
      fs::copy_file(fs::path(SCANDEMO_DEMO) / "Default" / demo,
                    Host(std::string(kDocument) + "\\" + number + demo.substr(8)),
                    fs::copy_options::overwrite_existing);
      WriteFile(std::string(kDocument) + "\\" + number + ".INI",
                "[Image]\r\nName=Image " + std::to_string(k) + "\r\nSize=1000\r\n");
    }
  }

  // Runs the program with the arguments and the script; `check` looks at the view when the frame
  // is asked to close. The run's exit code is 0 and its script was good.
  void RunAndCheck(const std::string& arguments, const std::string& script,
                   const std::function<void(CZYXDemoView*)>& check, WatchedApp* watched = nullptr) {
    std::unique_ptr<WatchedApp> own;
    if (watched == nullptr) {
      own = std::make_unique<WatchedApp>();
      watched = own.get();
    }
    bool checked = false;
    watched->closing = [&](CZYXDemoView* view) {
      checked = true;
      check(view);
    };
    EXPECT_EQ(Run(*watched, arguments, script), 0);
    EXPECT_EQ(afx::script::ExitCode(), 0) << ::testing::PrintToString(afx::script::Notes());
    EXPECT_TRUE(checked);
  }

  // The settings file as configparser reads it.
  static utilities::test::IniFile Settings() {
    auto ini = utilities::test::ReadIniWithPython(Host(kProgramSettings));
    EXPECT_TRUE(ini.has_value());
    return ini.value_or(utilities::test::IniFile{});
  }
  static std::string Setting(const utilities::test::IniFile& ini, const std::string& key) {
    auto section = ini.find("Screen");
    if (section == ini.end()) return "<none>";
    auto value = section->second.find(key);
    return value == section->second.end() ? "<none>" : value->second;
  }
};

// The image numbers (1-based) the captions of the current screen's windows show; -1 for an empty
// window.
std::vector<int> Shown(CZYXDemoView* view) {
  std::vector<int> out;
  for (int i = 0; i < CZYXDemoView::ImagesPerScreen(view->GetDisplayMode()); ++i) {
    const std::string text = afx::sim::Text(view->GetImageWindow(i)->GetCaption().m_hWnd);
    out.push_back(text.empty() ? -1 : std::atoi(text.c_str()));
  }
  return out;
}

// The rows and columns of the grid: the distinct tops and lefts of the windows that have a size,
// the property list counted in when it is shown; `second` the rectangle of the second cell's window.
struct Grid {
  int rows = 0;
  int columns = 0;
  bool listInSecondCell = false;
  int hiddenWindows = 0;
};
Grid GridOf(CZYXDemoView* view) {
  std::set<LONG> tops, lefts;
  Grid grid;
  RECT first{};
  for (int i = 0; i < CZYXDemoView::kWindows; ++i) {
    RECT r;
    GetWindowRect(view->GetImageWindow(i)->m_hWnd, &r);
    if (r.right - r.left <= 0) {
      ++grid.hiddenWindows;
      continue;
    }
    if (i == 0) first = r;
    tops.insert(r.top);
    lefts.insert(r.left);
  }
  HWND list = view->GetPropList()->m_hWnd;
  if (IsWindowVisible(list)) {
    RECT r;
    GetWindowRect(list, &r);
    tops.insert(r.top);
    lefts.insert(r.left);
    grid.listInSecondCell = r.top == first.top && r.left == first.right + CZYXDemoView::kGap;
  }
  grid.rows = static_cast<int>(tops.size());
  grid.columns = static_cast<int>(lefts.size());
  return grid;
}

// The client point of the view at the centre of image window i.
[[maybe_unused]] POINT CentreOf(CZYXDemoView* view, int window) {
  RECT r;
  GetWindowRect(view->GetImageWindow(window)->m_hWnd, &r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(view->m_hWnd, &p);
  return p;
}

// ---------------------------------------------------------------------------------------------

// An empty settings file (but for the obsolete magnifier keys): six images, page fit, 100 %,
// corner 4, square, large icons, scale 0.2 and offset 0,0 everywhere; English, or the locale's
// language when a folder of that name is there. The language goes back into the file and the
// obsolete keys go out of it.
TEST_F(ViewTest, StartsWithTheDefaultsOfAnEmptySettingsFile) {
  struct Case {
    const char* name;
    LCID locale;
    bool germanFolder;
    const char* written;
    const char* current;  // the language in use
  } cases[] = {
      {.name = "English locale", .locale = 0x0409, .germanFolder = false, .written = "English", .current = "English"},
      {.name = "German locale and folder", .locale = 0x0407, .germanFolder = true, .written = "German",
       .current = "German"},
      {.name = "German locale, no folder", .locale = 0x0407, .germanFolder = false, .written = "German", .current = "English"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host("C:\\Orvit\\ZYX Demo\\Lng0100"));
    if (c.germanFolder) MakeLanguage({.name = "German", .menuText = "Deutsch"});
    win32::SetUserLocale(c.locale);
    WriteFile(kProgramSettings, "[Screen]\r\nMagnifyCorner=2\r\nMagnifySquare=0\r\n");
    RunAndCheck("", "", [&](CZYXDemoView* view) {
      EXPECT_EQ(view->GetDisplayMode(), 3);
      EXPECT_EQ(CZYXDemoView::ImagesPerScreen(view->GetDisplayMode()), 6);
      EXPECT_EQ(view->GetFitMode(), 3);
      EXPECT_EQ(view->GetMagnify(), 0);
      EXPECT_EQ(view->GetMagnifyCorner(), 4);
      EXPECT_EQ(view->GetMagnifySquare(), TRUE);
      EXPECT_EQ(view->GetIconSize(), 1);  // the work area is 1280 pixels wide
      EXPECT_EQ(view->GetMenuType(), 2);
      EXPECT_EQ(view->GetDefaultTool(), 4);
      for (int mode = 0; mode < CZYXDemoView::kModes; ++mode) {
        EXPECT_DOUBLE_EQ(view->GetScale(mode), 0.2) << mode;
        EXPECT_EQ(view->GetOffset(mode).x, 0);
        EXPECT_EQ(view->GetOffset(mode).y, 0);
      }
      const int index = view->GetLanguage()->GetLanguageIndex();
      EXPECT_STREQ(view->GetLanguage()->GetFolderName(index), c.current);
      EXPECT_EQ(GridOf(view).rows, 2);
      EXPECT_EQ(GridOf(view).columns, 3);
    });
    const auto ini = Settings();
    EXPECT_EQ(Setting(ini, "language"), c.written);
    EXPECT_EQ(Setting(ini, "magnifycorner"), "<none>");
    EXPECT_EQ(Setting(ini, "magnifysquare"), "<none>");
  }
}

// View-only mode never starts with a tool whose command it blocks: a stored scroll, move or
// delete tool (or an import tool) gives way to the default tool 4, so a click deletes nothing.
TEST_F(ViewTest, ViewOnlyModeStartsWithAToolItAllows) {
  struct Case {
    int stored;
    int tool;
  };
  for (const Case c : {Case{.stored = 0, .tool = 4}, Case{.stored = 3, .tool = 4}, Case{.stored = 5, .tool = 4},
                       Case{.stored = 6, .tool = 4}, Case{.stored = 7, .tool = 4}, Case{.stored = 8, .tool = 8},
                       Case{.stored = 9, .tool = 9}}) {
    SCOPED_TRACE(c.stored);
    MakeDocument(1);
    WriteSettingInt("General", "DefaultTool", c.stored, kProgramSettings);
    RunAndCheck("-v", "", [&](CZYXDemoView* view) {
      EXPECT_EQ(view->GetDefaultTool(), c.tool);
      EXPECT_EQ(view->GetImageWindow(0)->GetTool(), c.tool);
    });
  }
}

// View-only mode: six images and page fit whatever the file holds; the filtered commands are not
// broadcast and do nothing; the menu shows them, and the document's deletion, disabled.
TEST_F(ViewTest, ViewOnlyModeFiltersCommandsAndDisablesTheirMenuItems) {
  MakeDocument(3);
  WriteSettingInt("Screen", "Display", 0, kProgramSettings);
  WriteSettingInt("Screen", "Fit", 1, kProgramSettings);
  WatchedApp app;
  std::unique_ptr<afx::sim::Spy> mainBar, scanBar, window;
  app.started = [&](CMainFrame*, CZYXDemoView* view) {
    mainBar = std::make_unique<afx::sim::Spy>(view->GetMainBar()->m_hWnd);
    scanBar = std::make_unique<afx::sim::Spy>(view->GetScanBar()->m_hWnd);
    window = std::make_unique<afx::sim::Spy>(view->GetImageWindow(0)->m_hWnd);
  };
  afx::sim::ClearMenus();
  const std::vector<UINT> filtered = {200, 201, 202, 203, 204, 207, 210, 211, 213, 214, 215, 216, 260, 261,
                                      262, 263, 265, 266, 267, 312, 314, 315, 320, 321, 322};
  std::string script;
  for (UINT id : filtered) script += "command " + std::to_string(id) + "\n";
  script += "command 268\n";
  // The menus' state as the view sets it when a menu opens; the bar's menu buttons but Help are
  // disabled in view-only mode, so the whole program menu is asked for here.
  std::set<UINT> grayed, enabled, checked;
  std::vector<UINT> disabledButtons;
  RunAndCheck("-v", script, [&](CZYXDemoView* view) {
    EXPECT_TRUE(view->IsViewOnly());
    EXPECT_EQ(view->GetDisplayMode(), 3);
    EXPECT_EQ(view->GetFitMode(), 3);
    EXPECT_EQ(view->GetStore().GetCount(), 3);  // 320 and 322 loaded nothing
    EXPECT_EQ(view->GetImageWindow(0)->GetTool(), 8);  // the print tool is not filtered
    EXPECT_EQ(Shown(view), (std::vector<int>{1, 2, 3, -1, -1, -1}));
    for (UINT id = 150; id <= 163; ++id)
      if (CWynButton* button = view->GetMainBar()->FindButton(id); button != nullptr && !button->IsEnabled())
        disabledButtons.push_back(id);
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), "BarMenu");
    ASSERT_NE(menu, nullptr);
    view->SendMessage(WM_WYN_INITMENU, 0, reinterpret_cast<LPARAM>(menu));
    std::function<void(HMENU)> walk = [&](HMENU m) {
      for (int i = 0; i < ::GetMenuItemCount(m); ++i) {
        if (HMENU sub = ::GetSubMenu(m, i)) {
          walk(sub);
          continue;
        }
        const UINT id = ::GetMenuItemID(m, i), state = ::GetMenuState(m, i, MF_BYPOSITION);
        if (id == 0 || id == static_cast<UINT>(-1)) continue;
        ((state & MF_GRAYED) != 0 ? grayed : enabled).insert(id);
        if ((state & MF_CHECKED) != 0) checked.insert(id);
      }
    };
    walk(menu);
    ::DestroyMenu(menu);
  }, &app);
  for (afx::sim::Spy* spy : {mainBar.get(), scanBar.get(), window.get()}) {
    std::vector<UINT> broadcast;
    for (const MSG& m : spy->Only({WM_WYN_SETTING})) broadcast.push_back(static_cast<UINT>(m.wParam));
    for (UINT id : filtered) EXPECT_EQ(std::count(broadcast.begin(), broadcast.end(), id), 0) << id;
    // A command that view-only mode lets through is broadcast.
    EXPECT_EQ(std::count(broadcast.begin(), broadcast.end(), 268u), 1);
  }
  EXPECT_EQ(disabledButtons, (std::vector<UINT>{150, 151, 152, 153, 154, 155, 156, 157, 161, 162}));
  for (UINT id : {200u, 201u, 202u, 203u, 204u, 207u, 260u, 261u, 262u, 263u, 265u, 266u, 267u, 223u, 310u, 320u,
                  322u, 214u, 215u, 216u, 212u, 210u, 211u, 237u, 238u, 239u, 240u}) {
    EXPECT_EQ(grayed.count(id) + enabled.count(id), 1u) << id << " is in the menu";
    EXPECT_EQ(grayed.count(id), 1u) << id;
  }
  EXPECT_EQ(enabled.count(264u), 1u);
  EXPECT_EQ(enabled.count(236u), 1u);
  // No scan runs: Stop has its check mark; no scanner is connected in view-only mode: the
  // scanner's items are disabled.
  EXPECT_EQ(checked.count(316u), 1u);
  for (UINT id : {331u, 311u, 312u, 321u, 313u, 314u}) EXPECT_EQ(grayed.count(id), 1u) << id;
}

// The display commands lay out their grids; mode 7 puts the property list into the second cell.
// The pictures show the demonstration images in modes 0 to 4 and 7.
TEST_F(ViewTest, DisplayModesLayOutTheirGrids) {
  MakeDocument(14);
  struct Case {
    UINT command;
    int rows;
    int columns;
    bool list;
    const char* picture;
  } cases[] = {
      {.command = 200, .rows = 1, .columns = 1, .list = false, .picture = "view_mode0.png"},
      {.command = 201, .rows = 1, .columns = 2, .list = false, .picture = "view_mode1.png"},
      {.command = 202, .rows = 2, .columns = 2, .list = false, .picture = "view_mode2.png"},
      {.command = 203, .rows = 2, .columns = 3, .list = false, .picture = "view_mode3.png"},
      {.command = 204, .rows = 3, .columns = 4, .list = false, .picture = "view_mode4.png"},
      {.command = 207, .rows = 1, .columns = 2, .list = true, .picture = "view_mode7.png"},
  };
  WatchedApp app;
  std::string script;  // from six images (the default) each command changes the mode
  for (const Case& c : cases) script += "command " + std::to_string(c.command) + "\n";
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return;
    for (const Case& c : cases) {
      if (LOWORD(wParam) != c.command) continue;
      SCOPED_TRACE(c.command);
      EXPECT_EQ(view->GetDisplayMode(), static_cast<int>(c.command) - 200);
      const Grid grid = GridOf(view);
      EXPECT_EQ(grid.rows, c.rows);
      EXPECT_EQ(grid.columns, c.columns);
      EXPECT_EQ(grid.listInSecondCell, c.list);
      EXPECT_EQ(grid.hiddenWindows, CZYXDemoView::kWindows - CZYXDemoView::ImagesPerScreen(view->GetDisplayMode()));
      EXPECT_EQ(ReadSettingInt("Screen", "Display", -1, kProgramSettings), static_cast<int>(c.command) - 200);
      std::vector<int> shown = Shown(view);
      for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], static_cast<int>(i) + 1);
      if (c.list) {
        // The list shows the first image's result file.
        EXPECT_NE(std::string(view->GetPropList()->GetResultFile()).find("00000001.INI"), std::string::npos);
      }
      view->UpdateWindow();
      afxtest::ExpectPicture(view->m_hWnd, fs::path(SCANDEMO_PICTURES) / c.picture, c.picture);
    }
  };
  RunAndCheck("", script, [](CZYXDemoView*) {}, &app);
}

// Modes 5 and 6 come only from the settings file: 2 x 4 and 3 x 3 windows, their scale and offset
// under the suffixes 8 and 9, saved when the mode is left.
TEST_F(ViewTest, ModesFiveAndSixComeFromTheFileAndSaveTheirOwnKeys) {
  MakeDocument(10);
  struct Case {
    int mode;
    int rows;
    int columns;
    const char* scaleKey;
    const char* offsetKey;
  } cases[] = {
      {.mode = 5, .rows = 2, .columns = 4, .scaleKey = "scale8", .offsetKey = "offset8"},
      {.mode = 6, .rows = 3, .columns = 3, .scaleKey = "scale9", .offsetKey = "offset9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    WriteFile(kProgramSettings, "[Screen]\r\nDisplay=" + std::to_string(c.mode) + "\r\nFit=0\r\n" +
                                    "Scale8=0.5\r\nScale9=0.25\r\n");
    WatchedApp app;
    Grid grid;
    double zoom = 0;
    app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
      if (message == WM_COMMAND && LOWORD(wParam) == 211 && grid.rows == 0) {
        grid = GridOf(view);
        zoom = view->GetImageWindow(0)->GetZoom();
      }
    };
    RunAndCheck("", "command 211\ncommand 203\n", [&](CZYXDemoView* view) {
      EXPECT_EQ(view->GetDisplayMode(), 3);
    }, &app);
    EXPECT_EQ(grid.rows, c.rows);
    EXPECT_EQ(grid.columns, c.columns);
    const auto ini = Settings();
    // The zoom out left window 0 below the stored scale, and leaving the mode saved it.
    EXPECT_LT(zoom, c.mode == 5 ? 0.5 : 0.25);
    EXPECT_NEAR(std::atof(Setting(ini, c.scaleKey).c_str()), zoom, 1e-6);
    EXPECT_EQ(Setting(ini, c.offsetKey), "0,0");
    EXPECT_EQ(Setting(ini, "scale5"), "<none>");
    EXPECT_EQ(Setting(ini, "scale6"), "<none>");
  }
}

// Modes 0 and 7 read and write the keys with suffix 1.
TEST_F(ViewTest, ModesZeroAndSevenShareTheirKeys) {
  MakeDocument(3);
  WriteFile(kProgramSettings, "[Screen]\r\nDisplay=7\r\nFit=0\r\nScale1=0.5\r\nOffset1=3,4\r\n");
  double zoomed = 0;
  RunAndCheck("", "command 210\n", [&](CZYXDemoView* view) {
    EXPECT_DOUBLE_EQ(view->GetScale(0), 0.5);
    EXPECT_EQ(view->GetOffset(0).x, 3);
    EXPECT_EQ(view->GetOffset(7).y, 4);
    zoomed = view->GetScale(7);
  });
  const auto ini = Settings();
  EXPECT_GT(zoomed, 0.5);
  EXPECT_NEAR(std::atof(Setting(ini, "scale1").c_str()), zoomed, 1e-6);
  EXPECT_EQ(Setting(ini, "scale7"), "<none>");
  EXPECT_EQ(Setting(ini, "scale0"), "<none>");
}

// Zoom, fit and scrolling: the current mode's scale and offset follow window 0 and are saved;
// 0x46e gives every window the scale and offset of one window, named by its id or its index.
TEST_F(ViewTest, ZoomFitAndScrollingSaveScaleAndOffset) {
  MakeDocument(14);
  WriteFile(kProgramSettings, "[Screen]\r\nDisplay=4\r\nFit=0\r\nScale12=1\r\n");
  WatchedApp app;
  std::vector<std::string> steps;
  double quarter = 0;
  bool zoomSaved = false;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return;
    if (LOWORD(wParam) == 210) {
      // The zoom in: 15 % more than the scale of 1, kept as window 0 has it, fit mode 0.
      zoomSaved = view->GetScale(4) == view->GetImageWindow(0)->GetZoom() && view->GetScale(4) > 1.0 &&
                  std::atof(Settings().at("Screen").at("scale12").c_str()) > 1.0;
    }
    const POINT offset = view->GetOffset(4);
    steps.push_back(std::to_string(LOWORD(wParam)) + " fit " + std::to_string(view->GetFitMode()) + " offset " +
                    std::to_string(offset.x) + "," + std::to_string(offset.y));
  };
  RunAndCheck("", "command 240\ncommand 239\ncommand 238\ncommand 210\ncommand 214\ncommand 213\n",
              [&](CZYXDemoView* view) {
                // Window 0 shows the 560 x 720 letter page in a smaller window: the edges are where
                // the page ends.
                // By id (window 1) and by index (window 2).
                view->GetImageWindow(1)->SetZoom(0.5);
                const double half = view->GetImageWindow(1)->GetZoom();
                view->SendMessage(WM_WYN_SAMEPOSITION, 0, CZYXDemoView::kFirstWindowId + 1);
                afx::sim::Pump();
                EXPECT_DOUBLE_EQ(view->GetScale(4), half);
                EXPECT_NEAR(view->GetImageWindow(5)->GetZoom(), half, 0.005);
                EXPECT_TRUE(view->GetKeepOffsets());
                EXPECT_NEAR(ReadSettingDouble("Screen", "Scale12", 0, kProgramSettings), half, 1e-6);
                view->GetImageWindow(2)->SetZoom(0.25);
                quarter = view->GetImageWindow(2)->GetZoom();
                view->SendMessage(WM_WYN_SAMEPOSITION, 0, 2);
                afx::sim::Pump();
                EXPECT_DOUBLE_EQ(view->GetScale(4), quarter);
                EXPECT_NEAR(view->GetImageWindow(11)->GetZoom(), quarter, 0.005);
                EXPECT_EQ(view->GetFitMode(), 0);
                // A click with a tool ends the kept offsets.
                view->SendMessage(WM_WYN_IMAGECLICK, 0, 0);
                EXPECT_FALSE(view->GetKeepOffsets());
              },
              &app);
  ASSERT_GE(steps.size(), 6u);
  EXPECT_TRUE(zoomSaved);
  // 240: to the right edge; 239: to the bottom; 238: back to the left edge.
  EXPECT_EQ(steps[0].substr(0, 3), "240");
  EXPECT_NE(steps[0].find("offset "), std::string::npos);
  EXPECT_EQ(steps[0].find("offset 0,0"), std::string::npos) << steps[0];
  EXPECT_EQ(steps[2].substr(steps[2].find("offset ")), "offset 0," + steps[1].substr(steps[1].find(',') + 1));
  const auto ini = Settings();
  EXPECT_EQ(ini.at("Screen").at("fit"), "0");
  EXPECT_NEAR(std::atof(ini.at("Screen").at("scale12").c_str()), quarter, 1e-6);
  // 214 chose horizontal fit and 213 none, in the file as the bar's fit button shows it.
  std::vector<std::string> fits;
  for (const std::string& step : steps)
    if (step.rfind("214", 0) == 0 || step.rfind("213", 0) == 0) fits.push_back(step.substr(0, 9));
  EXPECT_NE(std::find(fits.begin(), fits.end(), "214 fit 1"), fits.end());
  EXPECT_EQ(fits.back(), "213 fit 0");
}

// Deleting the image of window 0 while the first image is above 0 moves the screen back by one;
// deleting the document asks first (text 503): Cancel keeps it, OK empties it.
TEST_F(ViewTest, DeletingImagesAndTheDocument) {
  MakeDocument(10);
  RunAndCheck("", "key pgdn\ncommand 267\nanswer ok\n", [&](CZYXDemoView* view) {
    EXPECT_EQ(view->GetFirstImage(), 6);
    afx::sim::Click(view->GetImageWindow(0)->GetMouse().m_hWnd);
    EXPECT_EQ(view->GetStore().GetCount(), 9);
    EXPECT_EQ(view->GetFirstImage(), 5);
    EXPECT_EQ(Shown(view), (std::vector<int>{6, 7, 8, 9, -1, -1}));
    EXPECT_EQ(afx::sim::Text(view->GetImageWindow(1)->GetCaption().m_hWnd), "7 : Image 8 - 1,000 bytes");
  });
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Orvit Scan Demo: Do you really want to delete this image ?"}));

  afx::sim::ClearMessageBoxes();
  WatchedApp app;
  std::vector<int> counts;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wParam) == 223) counts.push_back(view->GetStore().GetCount());
  };
  RunAndCheck("", "answer cancel\nclick 223\nanswer ok\nclick 223\n", [&](CZYXDemoView* view) {
    EXPECT_EQ(Shown(view), (std::vector<int>{-1, -1, -1, -1, -1, -1}));
  }, &app);
  EXPECT_EQ(counts, (std::vector<int>{9, 0}));
  const std::string question =
      "Orvit Scan Demo: All images from this document will be deleted.\nDo you really want to delete this document ?";
  EXPECT_EQ(Messages(), (std::vector<std::string>{question, question}));
}

// Drag and drop with the move tool: onto another cell, below the last window, and above window 0,
// where the screen pages back for as long as the pointer stays.
TEST_F(ViewTest, DragAndDropMovesImages) {
  struct Case {
    const char* name;
    int images;
    std::string keys;  // before the drag
    int window;        // the dragged image's window
    int target;        // the window whose centre is the drop point; -1 above window 0, 99 below the last
    bool move;         // the pointer moves there before the button goes up
    std::vector<int> order;  // the document's first names afterwards
    int first;
    std::vector<int> pages;  // the first image after each paging
  } cases[] = {
      {.name = "onto another cell", .images = 8, .keys = "", .window = 0, .target = 4, .move = true,
       .order = {2, 3, 4, 5, 1, 6, 7, 8}, .first = 0, .pages = {}},
      {.name = "released below the last window", .images = 9, .keys = "", .window = 1, .target = 99, .move = false,
       .order = {1, 3, 4, 5, 6, 7, 2, 8, 9}, .first = 0, .pages = {}},
      {.name = "released below the last window, beyond the last image", .images = 5, .keys = "", .window = 0,
       .target = 99, .move = false, .order = {2, 3, 4, 5, 1}, .first = 0, .pages = {}},
      {.name = "moved below the last window: paging to the end", .images = 9, .keys = "", .window = 1, .target = 99,
       .move = true, .order = {1, 3, 4, 5, 6, 7, 8, 9, 2}, .first = 7, .pages = {6, 8}},
      {.name = "moved above window 0: paging to the start", .images = 20, .keys = "key end\n", .window = 0,
       .target = -1, .move = true, .order = {20, 1, 2, 3, 4, 5}, .first = 0, .pages = {13, 7, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(kDocument));
    MakeDocument(c.images);
    WatchedApp app;
    std::vector<int> pages;
    int shown = -1;  // the first image while dragging
    app.handled = [&](CZYXDemoView* view, UINT message, WPARAM, LPARAM) {
      if (message == WM_MOUSEMOVE && view->IsDragging() && view->GetFirstImage() != shown)
        pages.push_back(shown = view->GetFirstImage());
    };
    RunAndCheck("", c.keys + "command 266\n", [&](CZYXDemoView* view) {
      POINT to;
      if (c.target == -1) {
        to = POINT{CentreOf(view, 0).x, 3};  // over the tool bar
      } else if (c.target == 99) {
        RECT bar;
        GetWindowRect(view->GetScanBar()->m_hWnd, &bar);
        to = POINT{bar.left + 300, bar.top + 5};
        ScreenToClient(view->m_hWnd, &to);
      } else {
        to = CentreOf(view, c.target);
      }
      HWND mouse = view->GetImageWindow(c.window)->GetMouse().m_hWnd;
      RECT r;
      GetClientRect(mouse, &r);
      shown = view->GetFirstImage();
      afx::sim::MouseDown(mouse, POINT{r.right / 2, r.bottom / 2});
      EXPECT_TRUE(view->IsDragging());
      EXPECT_NE(afx::sim::CurrentCursor().find("Tool06Move"), std::string::npos) << afx::sim::CurrentCursor();
      if (c.move) afx::sim::MouseMove(view->m_hWnd, to, MK_LBUTTON);
      afx::sim::MouseUp(view->m_hWnd, to);
      EXPECT_FALSE(view->IsDragging());
      EXPECT_EQ(view->GetFirstImage(), c.first);
      std::vector<int> order;
      for (int i = 0; i < static_cast<int>(c.order.size()); ++i) {
        char path[MAX_PATH], name[32];
        DWORD size = 0;
        ASSERT_TRUE(view->GetStore().GetImage(i, path, name, &size));
        order.push_back(std::atoi(name + 6));  // "Image k"
      }
      EXPECT_EQ(order, c.order);
    }, &app);
    EXPECT_EQ(pages, c.pages);
  }
}

// The keys of the view: Page Up and Down, Home and End move by screens; arrows scroll by a step,
// with Ctrl to the edge; with Shift the view posts nothing (the accelerators choose tools).
TEST_F(ViewTest, KeysMoveThroughTheDocumentAndScroll) {
  MakeDocument(20);
  WatchedApp app;
  std::vector<int> firsts;
  std::vector<UINT> commands;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_KEYDOWN && (wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END))
      firsts.push_back(view->GetFirstImage());
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
  };
  RunAndCheck("", "key pgdn\nkey pgdn\nkey pgup\nkey end\nkey pgdn\nkey home\nkey pgup\n"
                  "key up\nkey left\nkey down\nkey right\nkey ctrl+up\nkey ctrl+left\nkey ctrl+down\nkey ctrl+right\n"
                  "key shift+up\nkey shift+right\n",
              [](CZYXDemoView*) {}, &app);
  EXPECT_EQ(firsts, (std::vector<int>{6, 12, 6, 19, 19, 0, 0}));
  EXPECT_EQ(commands, (std::vector<UINT>{241, 242, 243, 244, 237, 238, 239, 240, 261, 260}));
}

// A letter goes through the language's shortcuts: with a second language that puts 12 Images
// Display on Z, Z shows twelve images and T (English's letter for it) nothing.
TEST_F(ViewTest, ALetterFollowsTheLanguagesShortcut) {
  MakeDocument(3);
  MakeLanguage({.name = "German", .menuText = "&Deutsch", .extra = {"204,1&2 Bilder;Z|Zwölf Bilder (Z)"}});
  WriteFile(kProgramSettings, "[Screen]\r\nLanguage=German\r\n");
  WatchedApp app;
  std::vector<int> modes;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM, LPARAM) {
    if (message == WM_COMMAND) modes.push_back(view->GetDisplayMode());
  };
  RunAndCheck("", "key t\nkey z\n", [](CZYXDemoView* view) { EXPECT_EQ(view->GetDisplayMode(), 4); }, &app);
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.front(), 3);  // after T
}

// What's This?: the next command shows its help and does not run; an image properties request
// in that mode shows the help of 330 instead of the dialog. Outside the mode the request opens the
// Image Properties dialog, whose new name the caption then shows.
TEST_F(ViewTest, WhatsThisShowsHelpInsteadOfRunning) {
  MakeDocument(3);
  afx::sim::OnModal([](HWND dialog) {
    afx::sim::TypeInto(GetDlgItem(dialog, IDC_IMAGE_NAME), "Renamed");
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  RunAndCheck("", "key shift+f1\ncommand 204\n", [&](CZYXDemoView* view) {
    EXPECT_EQ(view->GetDisplayMode(), 3);
    EXPECT_FALSE(view->IsWhatsThis());
    view->SendMessage(WM_COMMAND, 193);
    EXPECT_TRUE(view->IsWhatsThis());
    view->SendMessage(WM_WYN_IMAGEPROPS, 0, CZYXDemoView::kFirstWindowId + 1);
    EXPECT_FALSE(view->IsWhatsThis());
    EXPECT_EQ(afx::sim::PendingModalActions(), 1u);  // no dialog
    view->SendMessage(WM_WYN_IMAGEPROPS, 0, CZYXDemoView::kFirstWindowId + 1);
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    EXPECT_EQ(afx::sim::Text(view->GetImageWindow(1)->GetCaption().m_hWnd), "2 : Renamed - 1,000 bytes");
  });
  std::vector<DWORD_PTR> contexts;
  for (const afx::HtmlHelpRequest& r : afx::HtmlHelpRequests()) {
    EXPECT_EQ(r.command, static_cast<UINT>(HH_HELP_CONTEXT));
    EXPECT_NE(r.file.find("ZYXDemo.chm"), std::string::npos) << r.file;
    contexts.push_back(r.data);
  }
  EXPECT_EQ(contexts, (std::vector<DWORD_PTR>{204, 330}));
}

// Go to Image, Program Properties and Magnifier Properties chosen in the menu: the screen moves,
// the icon size, the fonts and the bars change, the magnifier's settings are kept and written.
TEST_F(ViewTest, TheMenusDialogs) {
  MakeDocument(12);
  WatchedApp app;
  HFONT font = nullptr, imageFont = nullptr;
  int barHeight = 0;
  app.started = [&](CMainFrame*, CZYXDemoView* view) {
    font = view->GetProgramFont();
    imageFont = view->GetImageFont();
    barHeight = view->GetMainBar()->GetPreferredHeight();
  };

  afx::sim::ClearMenus();
  afx::sim::ChooseMenuCommand(236);
  afx::sim::ChooseMenuCommand(182);
  afx::sim::ChooseMenuCommand(212);
  RunAndCheck("",
              "click 150\ntype 2621 5\nclick 1\n"
              "click 150\ncheck 2574 1\nclick 1\n"
              "click 150\ncheck 2602 1\nclick 1\n",
              [&](CZYXDemoView* view) {
                EXPECT_EQ(view->GetFirstImage(), 4);
                EXPECT_EQ(Shown(view), (std::vector<int>{5, 6, 7, 8, 9, 10}));
                EXPECT_EQ(view->GetIconSize(), 0);
                EXPECT_NE(view->GetProgramFont(), font);
                EXPECT_NE(view->GetImageFont(), imageFont);
                EXPECT_LT(view->GetMainBar()->GetPreferredHeight(), barHeight);
                RECT bar;
                view->GetMainBar()->GetWindowRect(&bar);
                EXPECT_EQ(bar.bottom - bar.top, view->GetMainBar()->GetPreferredHeight());
                EXPECT_EQ(view->GetMagnify(), 2);
              },
              &app);
  EXPECT_EQ(afx::sim::PendingMenuChoices(), 0u);
  const auto ini = Settings();
  EXPECT_EQ(Setting(ini, "iconsize"), "0");
  EXPECT_EQ(Setting(ini, "menutype"), "2");
  EXPECT_EQ(Setting(ini, "font"), "-11,0,0,400,0,0,0,0,1,2,1,34,MS Sans Serif");
  EXPECT_EQ(Setting(ini, "fontimage"), "-19,0,0,400,0,0,0,0,3,2,1,34,Arial");
  EXPECT_EQ(Setting(ini, "magnify"), "2");
  EXPECT_EQ(Setting(ini, "magnifycorner2"), "4");
  EXPECT_EQ(Setting(ini, "magnifysquare2"), "1");
}

// A language chosen in the menu: its texts, its flags on the language button, [Screen] Language,
// and the image store's messages in it.
TEST_F(ViewTest, ALanguageChangeReachesTextsFlagsFileAndStore) {
  MakeDocument(3);
  MakeLanguage({.name = "German",
                .menuText = "&Deutsch",
                .extra = {"504,Dieses Bild wirklich l\xF6schen ?", "802,Datei fehlt\\r\\n%s"}});
  // German's flags: pictures of the program's other than English's flags.
  const char* flags[4] = {"16Small", "256Small", "16Large", "256Large"};
  for (int kind = 0; kind < 4; ++kind) {
    HMODULE program = GetModuleHandleA(nullptr);
    HRSRC r = FindResourceA(program, MAKEINTRESOURCEA(CommandBitmapId(223, kind / 2, kind % 2)),
                            MAKEINTRESOURCEA(RT_BITMAP));
    ASSERT_NE(r, nullptr);
    const auto* picture = static_cast<const afx::BitmapResource*>(LockResource(LoadResource(program, r)));
    WriteFile(std::string(kProgramFolder) + "\\Lng0100\\German\\" + flags[kind] + ".bmp",
              std::string(reinterpret_cast<const char*>(picture->bmp), picture->bmpSize));
  }
  WatchedApp app;
  HBITMAP englishButton = nullptr;
  app.started = [&](CMainFrame*, CZYXDemoView* view) {
    englishButton = afx::RenderWindow(view->GetMainBar()->FindButton(164)->m_hWnd);
  };
  RunAndCheck("", "command 341\ncommand 267\nanswer ok\n", [&](CZYXDemoView* view) {
    CWynLng* lng = view->GetLanguage();
    EXPECT_STREQ(lng->GetFolderName(lng->GetLanguageIndex()), "German");
    HBITMAP germanButton = afx::RenderWindow(view->GetMainBar()->FindButton(164)->m_hWnd);
    EXPECT_GT(afx::PictureDifference(englishButton, germanButton, 16), 0.05);
    DeleteObject(germanButton);
    // The store reports a missing image in the new language.
    fs::remove(Host(std::string(kDocument) + "\\00000001.TIF"));
    afx::sim::Click(view->GetImageWindow(0)->GetMouse().m_hWnd);
  }, &app);
  DeleteObject(englishButton);
  EXPECT_EQ(Setting(Settings(), "language"), "German");
  const std::vector<std::string> messages = Messages();
  ASSERT_GE(messages.size(), 2u);
  EXPECT_NE(messages[0].find("Dieses Bild wirklich l\xF6schen ?"), std::string::npos) << messages[0];
  EXPECT_NE(messages[1].find("Datei fehlt"), std::string::npos) << messages[1];
}

// Loading the demonstration images and importing files: the screen shows the last images added;
// a load that would pass 10000 images stops there and says so (text 501).
TEST_F(ViewTest, LoadingAndImportingImages) {
  WriteFile("C:\\Scans\\page.jpg", ReadFile(std::string(kDefaultImages) + "\\00000002.JPG"));
  WatchedApp app;
  std::vector<std::string> loads;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND || (LOWORD(wParam) != 320 && LOWORD(wParam) != 322)) return;
    std::string shown;
    for (int n : Shown(view)) shown += " " + std::to_string(n);
    loads.push_back(std::to_string(view->GetStore().GetCount()) + " from " + std::to_string(view->GetFirstImage()) +
                    ":" + shown);
  };
  RunAndCheck("", "command 320\ncommand 320\nfile C:\\Scans\\page.jpg\ncommand 322\n", [](CZYXDemoView*) {}, &app);
  EXPECT_EQ(loads, (std::vector<std::string>{"3 from 0: 1 2 3 -1 -1 -1", "6 from 0: 1 2 3 4 5 6",
                                             "7 from 1: 2 3 4 5 6 7"}));
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  // 9998 images: two of the three demonstration images fit.
  MakeDocument(6);
  const fs::path folder = Host(kDocument);  // mapped once: the folder holds thousands of files
  for (int k = 7; k <= 9998; ++k) {
    char name[64];
    std::snprintf(name, sizeof name, "%08d.BMP", k);
    std::ofstream(folder / name) << "x";
  }
  RunAndCheck("", "command 320\n", [](CZYXDemoView* view) {
    EXPECT_EQ(view->GetStore().GetCount(), 10000);
    EXPECT_EQ(view->GetFirstImage(), 9994);
    EXPECT_EQ(Shown(view), (std::vector<int>{9995, 9996, 9997, 9998, 9999, 10000}));
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{"Orvit Scan Demo: A document may not contain more than 10000 images."});
}

// Stored values out of range come into it: the seven keys as the non-negative remainder, the
// display keys as unsigned numbers modulo 8 (-1 is mode 7); a scale that is no number is 0.2.
TEST_F(ViewTest, StoredValuesOutOfRangeComeIntoRange) {
  MakeDocument(3);
  struct Case {
    const char* value;
    int display, fit, magnify, corner, square, iconSize, menuType, tool;
  } cases[] = {
      {.value = "-1", .display = 7, .fit = 3, .magnify = 3, .corner = 4, .square = 1, .iconSize = 1, .menuType = 2,
       .tool = 9},
      {.value = "-2147483648", .display = 0, .fit = 0, .magnify = 0, .corner = 2, .square = 0, .iconSize = 0,
       .menuType = 1, .tool = 2},
      {.value = "13", .display = 5, .fit = 1, .magnify = 1, .corner = 3, .square = 1, .iconSize = 1, .menuType = 1,
       .tool = 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string v = c.value;
    WriteFile(kProgramSettings, "[Screen]\r\nDisplay=" + v + "\r\nDisplayRest=" + v + "\r\nFit=" + v +
                                    "\r\nMagnify=" + v + "\r\nMagnifyCorner2=" + v + "\r\nMagnifySquare2=" + v +
                                    "\r\nIconSize=" + v + "\r\nMenuType=" + v +
                                    "\r\nScale6=nan\r\nScale4=inf\r\n[General]\r\nDefaultTool=" + v + "\r\n");
    WatchedApp app;
    int display = -1;
    double scales[2] = {};
    app.started = [&](CMainFrame*, CZYXDemoView* view) {
      display = view->GetDisplayMode();
      scales[0] = view->GetScale(3);
      scales[1] = view->GetScale(2);
    };
    // The grid of the mode read, then two others.
    RunAndCheck("", "command 203\ncommand 202\n", [&](CZYXDemoView* view) {
      EXPECT_EQ(view->GetDisplayRest(), c.display);
      EXPECT_EQ(view->GetFitMode(), c.fit);
      EXPECT_EQ(view->GetMagnify(), c.magnify);
      EXPECT_EQ(view->GetMagnifyCorner(), c.corner);
      EXPECT_EQ(view->GetMagnifySquare(), c.square);
      EXPECT_EQ(view->GetIconSize(), c.iconSize);
      EXPECT_EQ(view->GetMenuType(), c.menuType);
      EXPECT_EQ(view->GetDefaultTool(), c.tool);
      EXPECT_EQ(view->GetImageWindow(0)->GetTool(), c.tool);
      EXPECT_EQ(view->GetDisplayMode(), 2);
    }, &app);
    EXPECT_EQ(display, c.display);
    EXPECT_DOUBLE_EQ(scales[0], 0.2);
    EXPECT_DOUBLE_EQ(scales[1], 0.2);
  }
}

// While a scan runs the scan-blocked commands run nothing, their message-map handlers included:
// the document is not deleted from the scan bar (the question would be answered OK). The menu
// shows them disabled and Stop without its check mark.
TEST_F(ViewTest, ARunningScanBlocksItsCommands) {
  MakeDocument(3);
  WatchedApp app;
  app.started = [&](CMainFrame*, CZYXDemoView* view) { view->SetScanning(TRUE); };
  afx::sim::ClearMenus();
  RunAndCheck("", "click 150\nclick 223\ncommand 204\ncommand 320\nkey pgdn\n", [&](CZYXDemoView* view) {
    EXPECT_EQ(view->GetStore().GetCount(), 3);
    EXPECT_EQ(view->GetDisplayMode(), 3);
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    view->SetScanning(FALSE);
  }, &app);
  for (const std::string& m : Messages()) EXPECT_EQ(m.find("delete this document"), std::string::npos) << m;
  ASSERT_FALSE(afx::sim::Menus().empty());
  for (const auto& item : afx::sim::Menus().back().items) {
    if (item.id == 223 || item.id == 182 || item.id == 204 || item.id == 320 || item.id == 230 || item.id == 341) {
      EXPECT_TRUE(item.grayed) << item.id;
    }
    if (item.id == 316) {
      EXPECT_FALSE(item.checked);
    }
    if (item.id == 264 || item.id == 180) {
      EXPECT_FALSE(item.grayed) << item.id;
    }
  }
}

// Changed system colours: the view lays its grid out anew and keeps it.
TEST_F(ViewTest, ColourChangesLayTheViewOutAgain) {
  MakeDocument(6);
  RunAndCheck("", "", [&](CZYXDemoView* view) {
    RECT before, after;
    GetWindowRect(view->GetImageWindow(5)->m_hWnd, &before);
    EXPECT_EQ(view->SendMessage(WM_SYSCOLORCHANGE), 0);
    GetWindowRect(view->GetImageWindow(5)->m_hWnd, &after);
    EXPECT_EQ(GridOf(view).rows, 2);
    EXPECT_EQ(GridOf(view).columns, 3);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(Shown(view), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  });
}

}  // namespace
