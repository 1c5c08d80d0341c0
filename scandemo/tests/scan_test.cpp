// ZYXDemo's scanner through the program's entry point, driven by scripts: the scanner selected at
// the first start and connected at the next, the connection's faults, scans of the emulated
// scanner through the data source manager stored as numbered images with their result files, the
// display while a scan runs, Stop in the middle of a job, the scanner's errors and a full image
// store. A scan runs inside the script's line that starts it; what the user does while it runs
// comes as messages posted when a page is shown, which the scanner control's loop between pages
// handles.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Lumicore.h"
#include "ZYXSettings.h"
#include "afx/script.h"
#include "afx/sim.h"
#include "devsetup.h"
#include "emulator/port_backend.h"
#include "emulator/sense.h"
#include "lumicore_rig.h"
#include "program_fixture.h"
#include "python_reader.h"
#include "testsupport/tools.h"

namespace {

namespace fs = std::filesystem;
using scandemo::test::kProgramSettings;
using scandemo::test::kScriptedScanner;
using scandemo::test::ProgramTest;
using scandemo::test::WatchedApp;

constexpr const char* kDocument = "C:\\Orvit\\ZYX Demo\\Images\\00000001";
constexpr const char* kTitle = "Orvit Scan Demo";
// The scan bar's items that only a ready scanner runs.
constexpr UINT kScannerItems[] = {331, 314, 315, 316};

// The Windows path of image `number` of document 1 with the extension.
std::string ImagePath(int number, const std::string& extension) {
  char name[32];
  std::snprintf(name, sizeof name, "\\%08d.", number);
  return kDocument + std::string(name) + extension;
}

// The image numbers (1-based) the captions of the current screen's windows show; -1 for an empty
// window.
std::vector<int> CaptionNumbers(CZYXDemoView* view) {
  std::vector<int> out;
  for (int i = 0; i < CZYXDemoView::ImagesPerScreen(view->GetDisplayMode()); ++i) {
    const std::string text = afx::sim::Text(view->GetImageWindow(i)->GetCaption().m_hWnd);
    out.push_back(text.empty() ? -1 : std::atoi(text.c_str()));
  }
  return out;
}

std::vector<int> Range(int first, int last) {
  std::vector<int> out;
  for (int n = first; n <= last; ++n) out.push_back(n);
  return out;
}

// Where each page of a scan was shown: the caption of an image window names the new image while
// the scan runs. Watches the captions of every image window of the view.
struct PageShown {
  int window;
  int image;  // 1-based
  int displayMode;
  bool operator==(const PageShown&) const = default;
};
void PrintTo(const PageShown& p, std::ostream* out) {
  *out << "{window " << p.window << ", image " << p.image << ", mode " << p.displayMode << "}";
}

class CaptionWatch {
 public:
  CaptionWatch() { watch_ = this; }
  ~CaptionWatch() { watch_ = nullptr; }
  CaptionWatch(const CaptionWatch&) = delete;
  CaptionWatch& operator=(const CaptionWatch&) = delete;

  void Attach(CZYXDemoView* view) {
    view_ = view;
    for (int i = 0; i < CZYXDemoView::kWindows; ++i) {
      HWND caption = view->GetImageWindow(i)->GetCaption().m_hWnd;
      procs_[i] = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(caption, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CaptionWatch::Proc)));
      captions_[i] = caption;
    }
  }
  void Detach() { view_ = nullptr; }

  std::vector<PageShown> pages;
  // Called with the number of pages shown so far (1 for the first), after each.
  std::function<void(int)> onPage;

 private:
  static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CaptionWatch* w = watch_;
    int index = -1;
    for (int i = 0; w != nullptr && i < CZYXDemoView::kWindows; ++i)
      if (w->captions_[i] == hwnd) index = i;
    if (index < 0) return DefWindowProcA(hwnd, message, wParam, lParam);
    const LRESULT result = CallWindowProcA(w->procs_[index], hwnd, message, wParam, lParam);
    if (message == WM_SETTEXT && w->view_ != nullptr && w->view_->IsScanning()) {
      const std::string text = afx::sim::Text(hwnd);
      w->pages.push_back({index, text.empty() ? -1 : std::atoi(text.c_str()), w->view_->GetDisplayMode()});
      if (w->onPage) w->onPage(static_cast<int>(w->pages.size()));
    }
    return result;
  }

  static inline CaptionWatch* watch_ = nullptr;
  CZYXDemoView* view_ = nullptr;
  HWND captions_[CZYXDemoView::kWindows] = {};
  WNDPROC procs_[CZYXDemoView::kWindows] = {};
};

class ScanTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    afx::sim::ClearMessageBoxes();
    afx::sim::ClearMenus();
  }

  // Runs the program with the script; `check` looks at the view when the frame is asked to close.
  // The run's exit code is 0 and its script was good.
  void RunAndCheck(WatchedApp& app, const std::string& script, const std::function<void(CZYXDemoView*)>& check) {
    bool checked = false;
    app.closing = [&](CZYXDemoView* view) {
      checked = true;
      check(view);
    };
    EXPECT_EQ(Run(app, "", script), 0);
    EXPECT_EQ(afx::script::ExitCode(), 0) << ::testing::PrintToString(afx::script::Notes());
    EXPECT_TRUE(checked);
  }

  // The frame's title and whether the scan bar's scanner items are enabled, all four alike.
  static std::string Title(CZYXDemoView* view) { return afx::sim::Text(view->GetParentFrame()->m_hWnd); }
  static void ExpectScannerItems(CZYXDemoView* view, bool enabled) {
    for (UINT item : kScannerItems) {
      ASSERT_NE(view->GetScanBar()->FindButton(item), nullptr) << item;
      EXPECT_EQ(view->GetScanBar()->FindButton(item)->IsEnabled() != FALSE, enabled) << item;
    }
  }
  static std::string Device() {
    char device[MAX_PATH] = {};
    ReadSettingString("Scanner", "Device", "<none>", device, sizeof device, kProgramSettings);
    return device;
  }

  // Document 1 with `count` images, copies of a demonstration image.
  static void MakeDocument(int count) {
    fs::create_directories(Host(kDocument));
    for (int k = 1; k <= count; ++k) {
      fs::copy_file(fs::path(SCANDEMO_DEMO) / "Default" / "00000001.TIF", Host(ImagePath(k, "TIF")),
                    fs::copy_options::overwrite_existing);
      WriteFile(ImagePath(k, "INI"), "[Image]\r\nSize=1000\r\n");
    }
  }

  // The commands the view handled, with whether a scan still ran once each was handled.
  struct Handled {
    UINT command;
    bool scanning;
  };
  static void RecordCommands(WatchedApp& app, std::vector<Handled>* commands) {
    app.handled = [commands](CZYXDemoView* view, UINT message, WPARAM wParam, LPARAM) {
      if (message == WM_COMMAND) commands->push_back({LOWORD(wParam), view->IsScanning() != FALSE});
    };
  }
  static int Count(const std::vector<Handled>& commands, UINT command) {
    int n = 0;
    for (const Handled& h : commands) n += h.command == command ? 1 : 0;
    return n;
  }
};

// ---------------------------------------------------------------------------------------------
// Selecting and connecting the scanner

// The first start has no scanner in the settings file: the selection is posted and the control's
// selection dialog comes up; the scanner chosen goes into [Scanner] Device and the title. The
// next start connects it without asking.
TEST_F(ScanTest, TheFirstStartSelectsTheScannerAndTheNextConnectsIt) {
  ASSERT_TRUE(lumicore::test::WriteScript("[Scanners]\n1=Plexaris 4700\n2=Plexaris 9100\n"));
  storedScanner_ = false;
  WriteFile(kProgramSettings, "");
  {
    WatchedApp app;
    std::vector<Handled> commands;
    RecordCommands(app, &commands);
    RunAndCheck(app, "select 200 Plexaris 9100\nclick 1\n", [&](CZYXDemoView* view) {
      EXPECT_TRUE(view->IsScannerReady());
      EXPECT_EQ(Title(view), std::string(kTitle) + " (Plexaris 9100)");
      ExpectScannerItems(view, true);
    });
    EXPECT_EQ(Count(commands, 310), 1);
  }
  EXPECT_EQ(Device(), "Plexaris 9100");
  WatchedApp app;
  std::vector<Handled> commands;
  RecordCommands(app, &commands);
  RunAndCheck(app, "", [&](CZYXDemoView* view) {
    EXPECT_TRUE(view->IsScannerReady());
    EXPECT_EQ(Title(view), std::string(kTitle) + " (Plexaris 9100)");
  });
  EXPECT_EQ(Count(commands, 310), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A command given to the frame (an accelerator, a menu of the frame) runs once, in the view:
// deleting the document asks once.
TEST_F(ScanTest, ACommandToTheFrameRunsOnce) {
  MakeDocument(2);
  WatchedApp app;
  RunAndCheck(app, "answer cancel\ncommand 223\n", [&](CZYXDemoView* view) { EXPECT_EQ(view->GetStore().GetCount(), 2); });
  EXPECT_EQ(Messages(), std::vector<std::string>{"Orvit Scan Demo: All images from this document will be deleted.\n"
                                                 "Do you really want to delete this document ?"});
}

// A cancelled selection leaves the scanner not ready: its scan bar items disabled, no name in the
// title, nothing written; Enter then scans nothing.
TEST_F(ScanTest, ACancelledSelectionLeavesTheScannerNotReady) {
  storedScanner_ = false;
  WriteFile(kProgramSettings, "");
  WatchedApp app;
  std::vector<Handled> commands;
  RecordCommands(app, &commands);
  RunAndCheck(app, "click 2\nkey enter\n", [&](CZYXDemoView* view) {
    EXPECT_FALSE(view->IsScannerReady());
    EXPECT_EQ(Title(view), kTitle);
    ExpectScannerItems(view, false);
    EXPECT_EQ(view->GetStore().GetCount(), 0);
  });
  EXPECT_EQ(Count(commands, 310), 1);
  EXPECT_EQ(Count(commands, 314), 1);
  EXPECT_EQ(Device(), "<none>");
  EXPECT_FALSE(fs::exists(Host(ImagePath(1, "tif"))));
}

// A control exception when the stored scanner is connected: code 20135 resets the scanner, which
// connects it again without a question; another code asks for a selection (whose failure shows
// the control's error text).
TEST_F(ScanTest, AConnectionFaultResetsOrSelects) {
  struct Case {
    int code;
    bool reset;       // the reset ran (the only caller of the reset mode)
    bool selection;   // command 310 was posted
    bool ready;
    std::vector<std::string> messages;
  } cases[] = {
      {.code = 20135, .reset = true, .selection = false, .ready = true, .messages = {}},
      {.code = 20100,
       .reset = false,
       .selection = true,
       .ready = false,
       .messages = {"Scan Demo Error: This action is not possible now."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    afx::sim::ClearMessageBoxes();
    // Setting the scanner's name fails: the connection at the start uses it, a reset does not.
    ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + kScriptedScanner + "\n[Faults]\nScan.112=" +
                                            std::to_string(c.code) + "\n"));
    lumicore::test::ClearCalls();
    WatchedApp app;
    std::vector<Handled> commands;
    RecordCommands(app, &commands);
    RunAndCheck(app, "", [&](CZYXDemoView* view) {
      EXPECT_EQ(view->IsScannerReady() != FALSE, c.ready);
      ExpectScannerItems(view, c.ready);
    });
    bool reset = false;
    for (const lumicore::RecordedCall& call : lumicore::test::Calls())
      reset = reset || (call.control == lumicore::kScan && call.dispid == 4 && (call.flags & DISPATCH_PROPERTYPUT));
    EXPECT_EQ(reset, c.reset);
    EXPECT_EQ(Count(commands, 310), c.selection ? 1 : 0);
    EXPECT_EQ(Messages(), c.messages);
  }
}

// ---------------------------------------------------------------------------------------------
// Scripted scans: error events and a full image store

// Error event 7 shows text 800 with its code and text, unless the code is 20025 (the feeder ran
// empty); the pages are stored all the same.
TEST_F(ScanTest, ErrorEventsShowTheirTextButNoPaper) {
  ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + kScriptedScanner +
                                          "\n[Scan]\nPages=3\n"
                                          "[Page1]\nWidth=40\nHeight=30\nEvent7Code=20025\n"
                                          "[Page2]\nWidth=40\nHeight=30\nEvent7Code=20077\nEvent7Text=Lamp cold\n"
                                          "[Page3]\nWidth=40\nHeight=30\nEvent7Code=20025\n"));
  WatchedApp app;
  RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
    EXPECT_FALSE(view->IsScanning());
    EXPECT_EQ(view->GetStore().GetCount(), 3);
  });
  EXPECT_EQ(Messages(), std::vector<std::string>{"Orvit Scan Demo: Error 20077 : Lamp cold"});
  // The next start finds the pages under the control's file type and shows them.
  WatchedApp again;
  RunAndCheck(again, "", [&](CZYXDemoView* view) {
    EXPECT_EQ(view->GetStore().GetCount(), 3);
    EXPECT_EQ(CaptionNumbers(view), (std::vector<int>{1, 2, 3, -1, -1, -1}));
  });
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(fs::exists(Host(ImagePath(n, "tif")))) << n;
}

// A page whose file type the store does not take (not three letters or digits, so no path can
// leave the document's folder) is refused without a word and leaves no file; the scan goes on.
TEST_F(ScanTest, APageOfAFileTypeTheStoreRefusesIsDropped) {
  for (const char* type : {"tiff", "..\\"}) {
    SCOPED_TRACE(type);
    afx::sim::ClearMessageBoxes();
    ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + kScriptedScanner +
                                            "\n[Scan]\nPages=2\nFileType=" + type +
                                            "\n[Page1]\nWidth=40\nHeight=30\n[Page2]\nWidth=40\nHeight=30\n"));
    WatchedApp app;
    RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
      EXPECT_FALSE(view->IsScanning());
      EXPECT_EQ(view->GetStore().GetCount(), 0);
    });
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    const fs::path folder = Host(kDocument);
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    std::vector<std::string> images;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.parent_path()))
      images.push_back(entry.path().filename().string());
    EXPECT_EQ(images, std::vector<std::string>{"00000001"});
  }
}

// A store of 9999 images takes one page of a scan; the pages after it are refused before they
// are taken, with text 501 once, and leave no file.
TEST_F(ScanTest, AFullStoreTakesNoMorePagesAndSaysSoOnce) {
  ASSERT_TRUE(lumicore::test::WriteScript(std::string("[Scanners]\n1=") + kScriptedScanner +
                                          "\n[Scan]\nPages=3\n[Page1]\nWidth=40\nHeight=30\n"
                                          "[Page2]\nWidth=40\nHeight=30\n[Page3]\nWidth=40\nHeight=30\n"));
  const fs::path folder = Host(kDocument);  // mapped once: the folder holds thousands of files
  fs::create_directories(folder);
  for (int k = 1; k <= 9999; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "%08d.BMP", k);
    std::ofstream(folder / name) << "x";
  }
  WatchedApp app;
  RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
    EXPECT_EQ(view->GetStore().GetCount(), 10000);
    EXPECT_FALSE(view->IsScanning());
  });
  EXPECT_TRUE(fs::exists(folder / "00010000.tif"));
  EXPECT_TRUE(fs::exists(folder / "00010000.INI"));
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().filename().string().rfind("00010001", 0), 0u) << entry.path();
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Orvit Scan Demo: A document may not contain more than 10000 images."});
}

// ---------------------------------------------------------------------------------------------
// Scans of the emulated scanner through the data source manager

class TwainScanTest : public ScanTest {
 protected:
  void SetUp() override {
    ScanTest::SetUp();
    std::string message;
    ASSERT_EQ(devsetup::Install(devsetup::Options{}, &message), S_OK) << message;
    port_ = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0",
                                                          std::make_shared<emulator::Scanner>(emulator::ScannerConfig{}));
    ASSERT_TRUE(lumicore::test::WriteScript("[Scan]\nTwain=1\n"));
    // The manager's default source, both sides of each sheet: the settings a confirmed
    // Scanner Settings page saved.
    WriteFile(kProgramSettings, std::string("[Scanner]\r\nDevice=(default)\r\n[WynScan]\r\nIniFileName=") +
                                    kProgramSettings + "\r\nProperty29=1\r\n");
  }
  void TearDown() override {
    port_.reset();
    ScanTest::TearDown();
  }
  emulator::Scanner& scanner() { return port_->scanner(); }

  // Every image file of document 1 with its result file: numbers 1 .. count are there, none after.
  static void ExpectImages(int count) {
    for (int n = 1; n <= count + 1; ++n) {
      SCOPED_TRACE(n);
      const fs::path image = Host(ImagePath(n, "tif"));
      const fs::path result = Host(ImagePath(n, "INI"));
      if (n > count) {
        EXPECT_FALSE(fs::exists(image));
        EXPECT_FALSE(fs::exists(result));
        continue;
      }
      ASSERT_TRUE(fs::exists(image));
      const auto ini = utilities::test::ReadIniWithPython(result);
      ASSERT_TRUE(ini.has_value());
      ASSERT_EQ(ini->count("Image"), 1u);
      const auto& values = ini->at("Image");
      auto value = [&](const char* key) { return values.count(key) != 0 ? values.at(key) : "<none>"; };
      EXPECT_EQ(value("size"), std::to_string(fs::file_size(image)));
      // What another reader finds in the file: its size, one bit a pixel, 200 dots per inch.
      const std::string identified = pelmo::test::RunTool("identify -units PixelsPerInch -format '%w %h %z %x %y' " +
                                                          pelmo::test::ShellQuote(image.string()) + " 2>/dev/null");
      EXPECT_EQ(identified, value("width") + " " + value("height") + " 1 200 200");
      EXPECT_EQ(value("height"), "2200");
      EXPECT_EQ(value("hor. res."), "200");
      EXPECT_EQ(value("ver. res."), "200");
      EXPECT_EQ(value("compression"), std::to_string(lumicore::kCompressionG4));
    }
  }

  std::unique_ptr<emulator::ScopedEmulatorPort> port_;
};

// Enter scans the feeder's three sheets on both sides: six numbered TIFF files with their result
// files, the pages shown in turn in image windows 0 and 1 of a two-window display.
TEST_F(TwainScanTest, EnterScansEverySideIntoNumberedImages) {
  WriteSettingInt("Screen", "Display", 1, kProgramSettings);
  WatchedApp app;
  CaptionWatch watch;
  app.started = [&](CMainFrame*, CZYXDemoView* view) { watch.Attach(view); };
  RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
    watch.Detach();
    EXPECT_FALSE(view->IsScanning());
    EXPECT_EQ(view->GetStore().GetCount(), 6);
    EXPECT_EQ(view->GetDisplayMode(), 1);
    EXPECT_EQ(CaptionNumbers(view), (std::vector<int>{5, 6}));
    EXPECT_TRUE(view->IsScannerReady());
    EXPECT_NE(Title(view).find(std::string(kTitle) + " ("), std::string::npos) << Title(view);
  });
  std::vector<PageShown> expected;
  for (int page = 0; page < 6; ++page) expected.push_back({page % 2, page + 1, 1});
  EXPECT_EQ(watch.pages, expected);
  EXPECT_EQ(scanner().SheetsInFeeder(), 0u);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  ExpectImages(6);
}

// Space scans one page: the front of the first sheet.
TEST_F(TwainScanTest, SpaceScansOnePage) {
  WatchedApp app;
  RunAndCheck(app, "key space\n", [&](CZYXDemoView* view) {
    EXPECT_FALSE(view->IsScanning());
    EXPECT_EQ(view->GetStore().GetCount(), 1);
  });
  ExpectImages(1);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A scan started in the twelve-image display shows two windows, the pages in turn in windows 0
// and 1, and then twelve again, the last ones. While it runs its blocked commands run nothing
// (display, deletion, loading) and the menu shows them disabled, Stop without its check mark; the
// scan goes on to its end. The commands and a click on the menu button come after the second page.
TEST_F(TwainScanTest, ARunningScanBlocksItsCommands) {
  MakeDocument(10);
  WriteSettingInt("Screen", "Display", 4, kProgramSettings);
  scanner().SetSheetsInFeeder(2);
  WatchedApp app;
  std::vector<Handled> commands;
  RecordCommands(app, &commands);
  CaptionWatch watch;
  app.started = [&](CMainFrame* frame, CZYXDemoView* view) {
    watch.Attach(view);
    watch.onPage = [frame, view](int page) {
      if (page != 2) return;
      for (UINT id : {204u, 223u, 320u}) PostMessageA(frame->m_hWnd, WM_COMMAND, id, 0);
      HWND menuButton = view->GetMainBar()->FindButton(150)->m_hWnd;
      PostMessageA(menuButton, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      PostMessageA(menuButton, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    };
  };
  RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
    watch.Detach();
    EXPECT_EQ(view->GetStore().GetCount(), 14);
    EXPECT_EQ(view->GetDisplayMode(), 4);
    EXPECT_EQ(CaptionNumbers(view), Range(3, 14));
  });
  std::vector<PageShown> expected;
  for (int page = 0; page < 4; ++page) expected.push_back({page % 2, 11 + page, 1});
  EXPECT_EQ(watch.pages, expected);
  // Each came while the scan ran; 204 once more from the scan's end, back to twelve images.
  for (UINT id : {204u, 223u, 320u}) {
    int whileScanning = 0;
    for (const Handled& h : commands) whileScanning += h.command == id && h.scanning ? 1 : 0;
    EXPECT_EQ(whileScanning, 1) << id;
  }
  EXPECT_EQ(Count(commands, 204), 2);
  EXPECT_EQ(Count(commands, 223), 1);
  EXPECT_EQ(Count(commands, 320), 1);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  ASSERT_EQ(afx::sim::Menus().size(), 1u);
  int blocked = 0;
  for (const auto& item : afx::sim::Menus().back().items) {
    for (UINT id : {182u, 200u, 201u, 202u, 203u, 204u, 207u, 210u, 211u, 212u, 223u, 236u, 310u, 311u, 312u, 313u,
                    314u, 315u, 320u, 321u, 322u, 331u, 341u}) {
      if (item.id != id) continue;
      ++blocked;
      EXPECT_TRUE(item.grayed) << id;
    }
    if (item.id == 316) {
      EXPECT_FALSE(item.checked);
    }
    if (item.id == 264 || item.id == 180) {
      EXPECT_FALSE(item.grayed) << item.id;
    }
  }
  EXPECT_GE(blocked, 15);
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(fs::exists(Host(ImagePath(n, "TIF")))) << n;
  for (int n = 11; n <= 14; ++n) EXPECT_TRUE(fs::exists(Host(ImagePath(n, "tif")))) << n;
}

// Esc during the second sheet (after its front, the third page) stops the job after the page in
// hand: the pages before stay, and no file is left for a page not taken.
TEST_F(TwainScanTest, EscStopsAfterThePageInHand) {
  WriteSettingInt("Screen", "Display", 1, kProgramSettings);
  WatchedApp app;
  std::vector<Handled> commands;
  RecordCommands(app, &commands);
  CaptionWatch watch;
  app.started = [&](CMainFrame*, CZYXDemoView* view) {
    watch.Attach(view);
    watch.onPage = [view](int page) {
      if (page != 3) return;
      PostMessageA(view->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
      PostMessageA(view->m_hWnd, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0000001u));
    };
  };
  RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
    watch.Detach();
    EXPECT_FALSE(view->IsScanning());
    EXPECT_EQ(view->GetStore().GetCount(), 3);
    EXPECT_EQ(CaptionNumbers(view), (std::vector<int>{3, -1}));
    EXPECT_TRUE(view->GetScanBar()->FindButton(316)->GetPressed());
  });
  EXPECT_EQ(watch.pages.size(), 3u);
  EXPECT_EQ(Count(commands, 316), 2);  // Esc, then the end of the scan
  ExpectImages(3);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  // The sheet whose front was taken is out of the feeder; the last one is still in it.
  EXPECT_EQ(scanner().SheetsInFeeder(), 1u);
}

// A paper jam in the middle of the job shows the source's text with its code and ends the job;
// the pages before it stay, the page jammed leaves no file.
TEST_F(TwainScanTest, APaperJamShowsItsTextAndKeepsThePagesBefore) {
  emulator::Fault jam;
  jam.kind = emulator::FaultKind::CheckCondition;
  jam.opcode = 0x28;
  jam.page = 3;
  jam.sense = emulator::sense::PaperJam();
  scanner().AddFault(jam);
  WatchedApp app;
  RunAndCheck(app, "key enter\n", [&](CZYXDemoView* view) {
    EXPECT_FALSE(view->IsScanning());
    EXPECT_EQ(view->GetStore().GetCount(), 2);
  });
  ExpectImages(2);
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "Orvit Scan Demo: Error 20020 : Paper jam: clear the paper path and scan again."});
}

}  // namespace
