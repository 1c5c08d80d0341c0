// ZYXDemo's view through the program's entry point, driven by scripts (commands, keys, clicks on
// the bars, answers) with the toolkit's stand-ins: its start from the settings file, view-only
// mode, the display grids, zoom, fit and scrolling with their saved scales and offsets, deleting,
// drag and drop, the keys, What's This?, the dialogs of the menus, the languages and the loading
// of images. The checks run once the script is used up, when the frame is asked to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WynMessages.h"
#include "ZYXSettings.h"
#include "afx/htmlhelp.h"
#include "afx/script.h"
#include "afx/sim.h"
#include "afxtest/fixture.h"
#include "program_fixture.h"
#include "python_reader.h"
#include "win32/system.h"

namespace {

namespace fs = std::filesystem;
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
  script += "command 268\nclick 150\n";
  RunAndCheck("-v", script, [&](CZYXDemoView* view) {
    EXPECT_TRUE(view->IsViewOnly());
    EXPECT_EQ(view->GetDisplayMode(), 3);
    EXPECT_EQ(view->GetFitMode(), 3);
    EXPECT_EQ(view->GetStore().GetCount(), 3);  // 320 and 322 loaded nothing
    EXPECT_EQ(view->GetImageWindow(0)->GetTool(), 8);  // the print tool is not filtered
    EXPECT_EQ(Shown(view), (std::vector<int>{1, 2, 3, -1, -1, -1}));
  }, &app);
  for (afx::sim::Spy* spy : {mainBar.get(), scanBar.get(), window.get()}) {
    std::vector<UINT> broadcast;
    for (const MSG& m : spy->Only({WM_WYN_SETTING})) broadcast.push_back(static_cast<UINT>(m.wParam));
    for (UINT id : filtered) EXPECT_EQ(std::count(broadcast.begin(), broadcast.end(), id), 0) << id;
    // A command that view-only mode lets through is broadcast.
    EXPECT_EQ(std::count(broadcast.begin(), broadcast.end(), 268u), 1);
  }
  ASSERT_FALSE(afx::sim::Menus().empty());
  std::set<UINT> grayed, enabled;
  for (const auto& item : afx::sim::Menus().back().items) (item.grayed ? grayed : enabled).insert(item.id);
  for (UINT id : {200u, 201u, 202u, 203u, 204u, 207u, 260u, 261u, 262u, 263u, 265u, 266u, 267u, 223u, 310u, 320u,
                  322u, 214u, 215u, 216u, 212u, 210u, 211u, 237u, 238u, 239u, 240u}) {
    EXPECT_EQ(grayed.count(id) + enabled.count(id), 1u) << id << " is in the menu";
    EXPECT_EQ(grayed.count(id), 1u) << id;
  }
  EXPECT_EQ(enabled.count(264u), 1u);
  EXPECT_EQ(enabled.count(236u), 1u);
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

}  // namespace
