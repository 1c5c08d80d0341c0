// The program ZYXDemo through its entry point (AfxWinMain with its application object, driven by
// a script as $PELMO_UI_SCRIPT names it): where its settings file goes, the view-only switch of
// the command line, the frame's placement and minimum size, the File Import source in the info
// object, the keyboard's commands reaching the view, and once the program itself as a process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MainFrm.h"
#include "ZYXDemo.h"
#include "ZYXDemoView.h"
#include "ZYXInfo.h"
#include "ZYXSettings.h"
#include "afx/script.h"
#include "afxtest/fixture.h"
#include "devsetup.h"
#include "lumicore_rig.h"
#include "python_reader.h"
#include "program_fixture.h"
#include "testsupport/tools.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

namespace fs = std::filesystem;
using scandemo::test::ProgramTest;
using scandemo::test::WatchedApp;

constexpr const char* kProgram = scandemo::test::kProgramLine;
constexpr const char* kSettings = scandemo::test::kProgramSettings;
constexpr const char* kLocalSettings = "C:\\Orvit\\ZYX Demo\\zyxdemo.ini";

// What a watched frame went through: its visible shapes after the start.
struct Shape {
  bool visible;
  bool zoomed;
  RECT rect;
};
std::vector<Shape>* g_shapes = nullptr;
WNDPROC g_frameProc = nullptr;
LRESULT WatchFrame(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WINDOWPOSCHANGED && g_shapes != nullptr) {
    RECT r;
    GetWindowRect(hwnd, &r);
    g_shapes->push_back(Shape{IsWindowVisible(hwnd) != FALSE, IsZoomed(hwnd) != FALSE, r});
  }
  return CallWindowProcA(g_frameProc, hwnd, message, wParam, lParam);
}

// The settings file: below the common application data folder when "\Orvit" is there, else the
// current directory's. The closing frame's placement shows which file the program used.
TEST_F(ProgramTest, SettingsFileGoesBelowOrvitOrElseToTheCurrentDirectory) {
  const std::string longFolder = "C:\\" + std::string(240, 'd');
  struct Case {
    const char* name;
    const char* commonData;  // the folder's place, or null for the standard one
    bool makeOrvit;
    const char* expected;
    const char* absent;
  } cases[] = {
      {.name = "no Orvit", .commonData = "C:\\Fresh Data", .makeOrvit = false, .expected = kLocalSettings,
       .absent = "C:\\Fresh Data\\Orvit"},
      {.name = "Orvit without ScanDemo", .commonData = "C:\\Other Data", .makeOrvit = true,
       .expected = "C:\\Other Data\\Orvit\\ScanDemo\\ZYXDemo.ini", .absent = kLocalSettings},
      {.name = "the standard folder, Orvit made by the toolkit", .commonData = nullptr, .makeOrvit = false,
       .expected = kSettings, .absent = kLocalSettings},
      {.name = "a folder too long for the path", .commonData = longFolder.c_str(), .makeOrvit = true,
       .expected = kLocalSettings, .absent = nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host(kLocalSettings));
    if (c.commonData != nullptr) {
      const std::u16string folder = win32::AnsiToWide(c.commonData);
      win32::SetKnownFolderOverride(CSIDL_COMMON_APPDATA, folder.c_str());
      fs::create_directories(Host(c.commonData));
      if (c.makeOrvit) fs::create_directories(Host(std::string(c.commonData) + "\\Orvit"));
    } else {
      win32::SetKnownFolderOverride(CSIDL_COMMON_APPDATA, nullptr);
    }
    {
      WatchedApp app;
      EXPECT_STREQ(g_szSettingsPath, c.expected == std::string(kLocalSettings) ? ".\\zyxdemo.ini" : c.expected);
      EXPECT_EQ(Run(app, "", ""), 0);
    }
    WINDOWPLACEMENT p{};
    EXPECT_TRUE(ReadSettingPlacement("WindowPos", "Main", &p, c.expected));
    if (c.absent != nullptr) {
      EXPECT_FALSE(fs::exists(Host(c.absent)));
    }
  }
}

// View-only mode: a blank, a dash or a slash, V in either case, then a blank or the end, anywhere
// in the command line the view reads when it is made.
TEST_F(ProgramTest, ViewOnlyModeFollowsTheCommandLine) {
  struct Case {
    std::string line;
    bool viewOnly;
  } cases[] = {
      {std::string(kProgram) + " -V", true},
      {std::string(kProgram) + " /v", true},
      {std::string(kProgram) + " -v more", true},
      {std::string(kProgram) + " -Vx", false},
      {std::string(kProgram) + " x-v", false},
      {std::string(kProgram), false},
      {"\"C:\\a -v b\\ZYXDemo.exe\"", true},
      {"\"C:\\a -vb\\ZYXDemo.exe\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    win32::SetCommandLine(c.line.c_str());
    CZYXDemoView view;
    EXPECT_EQ(view.IsViewOnly() != FALSE, c.viewOnly);
  }
  // A view never created asks nothing of the info object.
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  // Windows shows a program path with a blank in double quotes, and so does the line composed here.
  const char* words[] = {"C:\\a -v b\\ZYXDemo.exe"};
  EXPECT_EQ(win32::ComposeCommandLine(words, 1), "\"C:\\a -v b\\ZYXDemo.exe\"");
  const char* plain[] = {"/opt/ZYXDemo", "-v", "two words"};
  EXPECT_EQ(win32::ComposeCommandLine(plain, 3), "/opt/ZYXDemo -v \"two words\"");

  // Through the program: view-only keeps six images and page fit whatever the settings file says.
  WriteSettingInt("Screen", "Display", 0, kSettings);
  WriteSettingInt("Screen", "Fit", 1, kSettings);
  for (const char* arguments : {"-v", ""}) {
    SCOPED_TRACE(arguments);
    WatchedApp app;
    int display = -1, fit = -1;
    BOOL viewOnly = FALSE;
    app.started = [&](CMainFrame*, CZYXDemoView* view) {
      ASSERT_NE(view, nullptr);
      viewOnly = view->IsViewOnly();
      display = view->GetDisplayMode();
      fit = view->GetFitMode();
    };
    EXPECT_EQ(Run(app, arguments, ""), 0);
    const bool on = *arguments != '\0';
    EXPECT_EQ(viewOnly != FALSE, on);
    EXPECT_EQ(display, on ? 3 : 0);
    EXPECT_EQ(fit, on ? 3 : 1);
  }
}

// The frame's placement: restored maximized without being shown at its normal size first, a
// minimized one as a normal window, none at all as the whole work area; saved when it closes.
TEST_F(ProgramTest, FramePlacementIsRestoredAndSaved) {
  struct Case {
    const char* name;
    const char* stored;  // [WindowPos] Main, or null
    bool zoomed;
    RECT rect;           // the frame's normal rectangle after the start
  } cases[] = {
      {.name = "maximized", .stored = "2,3,-1,-1,-8,-8,100,50,900,650", .zoomed = true, .rect = {100, 50, 900, 650}},
      {.name = "minimized", .stored = "0,2,-1,-1,-1,-1,120,60,720,560", .zoomed = false, .rect = {120, 60, 720, 560}},
      {.name = "none", .stored = nullptr, .zoomed = false, .rect = {0, 0, 1280, 984}},
      {.name = "fewer than ten numbers", .stored = "0,1,-1,-1,-1,-1,120,60,720", .zoomed = false,
       .rect = {0, 0, 1280, 984}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored != nullptr)
      WritePrivateProfileStringA("WindowPos", "Main", c.stored, kSettings);
    else
      WritePrivateProfileStringA("WindowPos", "Main", nullptr, kSettings);
    std::vector<Shape> shapes;
    WatchedApp app;
    app.started = [&](CMainFrame* frame, CZYXDemoView*) {
      ASSERT_NE(frame, nullptr);
      g_shapes = &shapes;
      g_frameProc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(frame->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchFrame)));
    };
    EXPECT_EQ(Run(app, "", ""), 0);
    g_shapes = nullptr;
    // A maximized frame is never shown at its normal size on its way there.
    ASSERT_FALSE(shapes.empty());
    for (const Shape& s : shapes) {
      const bool normalSize = s.rect.right - s.rect.left == c.rect.right - c.rect.left &&
                              s.rect.bottom - s.rect.top == c.rect.bottom - c.rect.top;
      if (c.zoomed) {
        EXPECT_FALSE(s.visible && !s.zoomed && normalSize) << "shown at its normal size before it was maximized";
      }
    }
    bool shown = false;
    for (const Shape& s : shapes) shown = shown || (s.visible && s.zoomed == c.zoomed);
    EXPECT_TRUE(shown);
    // The placement saved on close (read as configparser reads it) is the one the start gave.
    const auto ini = utilities::test::ReadIniWithPython(Host(kSettings));
    ASSERT_TRUE(ini.has_value());
    std::vector<int> fields;
    std::istringstream saved(ini->at("WindowPos").at("main"));
    for (std::string field; std::getline(saved, field, ',');) fields.push_back(std::stoi(field));
    ASSERT_EQ(fields.size(), 10u) << ini->at("WindowPos").at("main");
    EXPECT_EQ(fields[1], c.zoomed ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    EXPECT_EQ((std::vector<int>{fields[6], fields[7], fields[8], fields[9]}),
              (std::vector<int>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}));
  }
}

// The frame never becomes smaller than 550 x 280, not even when its creation asks for 0 x 0.
TEST_F(ProgramTest, FrameKeepsItsMinimumSize) {
  WatchedApp app;
  RECT created{}, shrunk{};
  app.started = [&](CMainFrame* frame, CZYXDemoView*) {
    ASSERT_NE(frame, nullptr);
    frame->GetWindowRect(&created);
    frame->MoveWindow(10, 10, 100, 50);
    frame->GetWindowRect(&shrunk);
  };
  EXPECT_EQ(Run(app, "", ""), 0);
  EXPECT_EQ(created.left, 0);
  EXPECT_EQ(created.top, 0);
  EXPECT_EQ(created.right - created.left, CMainFrame::kMinWidth);
  EXPECT_EQ(created.bottom - created.top, CMainFrame::kMinHeight);
  EXPECT_EQ(shrunk.left, 10);
  EXPECT_EQ(shrunk.right - shrunk.left, CMainFrame::kMinWidth);
  EXPECT_EQ(shrunk.bottom - shrunk.top, CMainFrame::kMinHeight);
}

// Each run creates the File Import source while the view lives and deletes it at the end.
TEST_F(ProgramTest, EachRunCreatesAndDeletesTheFileImportSource) {
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    WatchedApp app;
    bool source = false, control = false, info = false;
    app.started = [&](CMainFrame*, CZYXDemoView* view) {
      ASSERT_NE(view, nullptr);
      source = HasSource("File Import");
      control = view->HasFileImport() != FALSE && view->GetDlgItem(CZYXDemoView::kFileImportId) != nullptr;
      info = HasInfoObject();
    };
    EXPECT_EQ(Run(app, "", ""), 0);
    EXPECT_TRUE(source);
    EXPECT_TRUE(control);
    EXPECT_TRUE(info);
    EXPECT_FALSE(HasSource("File Import"));
    EXPECT_FALSE(HasInfoObject());  // the frame let go of it
    EXPECT_EQ(Messages(), std::vector<std::string>{});
  }
}

// Without the info object the program goes on without File Import; a source the object refuses
// is told, and the program goes on too.
TEST_F(ProgramTest, FileImportFailuresAreToldAndThePogramGoesOn) {
  struct Case {
    const char* name;
    const char* fault;  // the info object's fault value, or null to unregister it
    std::vector<std::string> messages;
    bool control;
  } cases[] = {
      {.name = "no info object",
       .fault = nullptr,
       .messages = {"Error: Cannot create ZYXInfo", "Error: Cannot create ZYXInfo"},
       .control = false},
      {.name = "the source refused",
       .fault = "FailCreateSource",
       .messages = {"Error: Cannot create source", "Error: Cannot delete source"},
       .control = false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    std::string message;
    ASSERT_EQ(devsetup::InstallToolkit(&message), S_OK) << message;
    if (c.fault == nullptr) {
      const std::u16string key = u"CLSID\\{A6721FDA-92EE-40FF-BC2C-32760574B2F5}";
      ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()), ERROR_SUCCESS);
    } else {
      SetInfoFault(c.fault, 0x80004005u);
    }
    WatchedApp app;
    bool control = true, started = false;
    app.started = [&](CMainFrame*, CZYXDemoView* view) {
      ASSERT_NE(view, nullptr);
      started = true;
      control = view->HasFileImport() != FALSE;
    };
    EXPECT_EQ(Run(app, "", ""), 0);
    EXPECT_TRUE(started);
    EXPECT_EQ(control, c.control);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_FALSE(HasSource("File Import"));
  }
}

// The keyboard's commands go from the frame's accelerator table to the view, and so does a
// command the active window gets; the title holds no document name.
TEST_F(ProgramTest, AcceleratorCommandsReachTheView) {
  // The stored scanner is gone: it does not connect, so Ctrl+I, Enter and Esc open nothing.
  WriteFile(scandemo::test::kProgramSettings, "[Scanner]\r\nDevice=Gone\r\n");
  WatchedApp app;
  std::unique_ptr<afx::sim::Spy> spy;
  std::string title;
  app.started = [&](CMainFrame* frame, CZYXDemoView* view) {
    ASSERT_NE(view, nullptr);
    spy = std::make_unique<afx::sim::Spy>(view->m_hWnd);
    CString text;
    frame->GetWindowText(text);
    title = text.GetString();
  };
  EXPECT_EQ(Run(app, "", "key t\nkey shift+t\nkey ctrl+i\nkey alt+b\nkey 6\nkey ctrl+home\nkey shift+left\nkey del\n"
                         "key shift+tab\nkey f1\nkey shift+f1\nkey enter\nkey esc\ncommand 204\n"),
            0);
  EXPECT_EQ(title, "Orvit Scan Demo");
  std::vector<UINT> commands;
  for (const MSG& m : spy->Only({WM_COMMAND})) commands.push_back(LOWORD(m.wParam));
  // A letter's command is followed by the command English assigns to that key (T: 204, Ctrl+I:
  // 331); Alt+B has none.
  EXPECT_EQ(commands,
            (std::vector<UINT>{69, 204, 69, 204, 84, 331, 103, 203, 224, 262, 267, 184, 192, 193, 314, 316, 204}));
}

// A button of the bar inside the view is reached by a script's click; the bar tells the view.
TEST_F(ProgramTest, AScriptClicksAButtonOfABar) {
  WatchedApp app;
  std::unique_ptr<afx::sim::Spy> spy;
  app.started = [&](CMainFrame*, CZYXDemoView* view) {
    ASSERT_NE(view, nullptr);
    spy = std::make_unique<afx::sim::Spy>(view->m_hWnd);
  };
  EXPECT_EQ(Run(app, "", "click 263\n"), 0);
  EXPECT_EQ(afx::script::ExitCode(), 0);
  bool told = false;
  for (const MSG& m : spy->Only({WM_COMMAND})) told = told || LOWORD(m.wParam) == 263;
  EXPECT_TRUE(told);
}

// Closing the frame while a scan hands its messages on (here the close comes between the first
// and the second of three pages) stops the scan after the page in hand; the program closes once
// the scan has ended, with that page stored.
TEST_F(ProgramTest, ClosingDuringAScanStopsItFirst) {
  ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + scandemo::test::kScriptedScanner +
                                          "\n[Scan]\nPages=3\n"));
  WatchedApp app;
  bool posted = false, scanningAtClose = false;
  int storedAtClose = -1;
  app.handled = [&](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
    // The scan's start shows the two-image display first (command 201), before the pages come.
    if (message == WM_COMMAND && LOWORD(wParam) == 201 && view->IsScanning() == FALSE && !posted) {
      posted = true;
      view->GetParentFrame()->PostMessage(WM_CLOSE);
    }
  };
  // The close reaches the frame between the pages: the scan runs, one page is stored.
  app.closing = [&](CZYXDemoView* view) {
    scanningAtClose = view->IsScanning() != FALSE;
    storedAtClose = view->GetStore().GetCount();
  };
  EXPECT_EQ(Run(app, "", "key enter\n"), 0);
  EXPECT_TRUE(posted);
  EXPECT_TRUE(scanningAtClose);
  EXPECT_EQ(storedAtClose, 1);
  // The scan stopped after that page, and the program closed once it had ended.
  const fs::path document = Host("C:\\Orvit\\ZYX Demo\\Images\\00000001");
  EXPECT_TRUE(fs::exists(document / "00000001.INI"));
  EXPECT_FALSE(fs::exists(document / "00000002.INI"));
}

// The program's binary in a fresh root that `devsetup --toolkit` prepared (the emulated scanner and
// the imaging toolkit), run in the root's folder "run" with the script; what it wrote.
pelmo::test::ToolRun RunProgram(const win32::ScopedSystemRoot& root, const std::string& script) {
  const std::string rootArg = "PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(root.path().string());
  if (pelmo::test::RunCommand(rootArg + " " + DEVSETUP_PATH + " --toolkit >/dev/null").status != 0)
    return {.status = -1, .output = "devsetup --toolkit failed"};
  const fs::path folder = root.path() / "run";
  fs::create_directories(folder);
  std::ofstream(folder / "run.script") << script;
  return pelmo::test::RunCommand("cd " + pelmo::test::ShellQuote(folder.string()) + " && " + rootArg +
                                 " PELMO_UI_SCRIPT=run.script " + ZYXDEMO_PATH + " 2>&1");
}

// The program itself: its start window, without a scanner.
TEST(ZYXDemoProgram, ShowsItsStartWindow) {
  win32::ScopedSystemRoot root;
  const fs::path picture = root.path() / "start.png";
  // The first start asks for a scanner: the selection is cancelled.
  const pelmo::test::ToolRun run = RunProgram(root, "click 2\nrender " + picture.string() + "\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "") << run.output;
  afxtest::ExpectPictureFile(picture, fs::path(SCANDEMO_PICTURES) / "start_window.png");
  // The settings file below the toolkit's "Orvit" folder holds the placement saved on close.
  const auto ini = utilities::test::ReadIniWithPython(root.path() / "drives" / "c" / "ProgramData" / "Orvit" /
                                                      "ScanDemo" / "ZYXDemo.ini");
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->at("WindowPos").at("main"), "0,1,-1,-1,-1,-1,0,0,1280,984");
}

// The demo's main job, as a user's script runs it: at the first start the emulated scanner is
// selected (the list's first source), Scanner Settings turns both sides on, and Enter scans the
// feeder's three sheets into six numbered black-and-white TIFF files of document 1 beside their
// result files; the main window's picture shows the six pages, fronts and backs in turn.
TEST(ZYXDemoProgram, ScansTheFeedersSheetsOnBothSides) {
  win32::ScopedSystemRoot root;
  const fs::path picture = root.path() / "scanned.png";
  const pelmo::test::ToolRun run =
      RunProgram(root, "choose 200 0\nclick 1\ncommand 312\ncheck 100 1\nclick 1\nkey enter\nrender " +
                           picture.string() + "\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "") << run.output;
  const fs::path document = root.path() / "run" / "Images" / "00000001";
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    char name[16];
    std::snprintf(name, sizeof name, "%08d", n);
    const fs::path image = document / (std::string(name) + ".tif");
    EXPECT_EQ(fs::exists(image), n <= 6);
    EXPECT_EQ(fs::exists(document / (std::string(name) + ".INI")), n <= 6);
    if (n > 6) continue;
    const pelmo::test::ToolRun identify =
        pelmo::test::RunCommand("identify -format '%w x %h, %z bits' " + pelmo::test::ShellQuote(image.string()));
    EXPECT_EQ(identify.output, "1728 x 2200, 1 bits");
  }
  const auto ini = utilities::test::ReadIniWithPython(root.path() / "drives" / "c" / "ProgramData" / "Orvit" /
                                                      "ScanDemo" / "ZYXDemo.ini");
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->at("Scanner").at("device"), "PELMO Scanner: Plexaris 4700");
  afxtest::ExpectPictureFile(picture, fs::path(SCANDEMO_PICTURES) / "scanned_window.png");
}

}  // namespace
