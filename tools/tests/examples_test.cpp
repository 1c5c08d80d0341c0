// The README's command blocks, run as a new user runs them. Each block is a script of
// scripts/examples/ that the README quotes whole; each runs in a fresh folder laid out as a clone
// (the tests' own build as build/release, the sources it reads beside it), with no system root
// set, so that it makes its own below try/. The scripts' build lines are left out: the test's
// own build made the programs. What each prints and leaves is what the README says.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "afxtest/xserver.h"
#include "testsupport/tools.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script without its build lines (cmake configuring and building build/release).
std::string WithoutBuildLines(const std::string& script) {
  std::istringstream in(script);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("cmake ", 0) != 0) kept += line + "\n";
  return kept;
}

struct Example {
  const char* name;                 // scripts/examples/<name>.sh
  std::vector<std::string> prints = {};  // lines or parts of lines the README shows it printing
  std::vector<std::string> leaves = {};  // files below the clone that the run leaves
  std::vector<std::string> gone = {};    // files below the clone that the run takes away again
  bool desktop = false;  // its windows go to a display, where a user works them
};

const std::vector<Example>& AllExamples() {
  static const std::vector<Example> examples = {
      {.name = "scan",
       .prints = {"set up the emulated scanner in ", "page 1: 1728 x 2200 pixels, 1 bits, 475530 bytes -> try/scan/pages/page-001.tif\n",
                  "page 4: 1728 x 2200 pixels, 1 bits, 475530 bytes -> try/scan/pages/page-004.tif\n", "4 pages, 1902120 bytes, "},
       .leaves = {"try/scan/pages/page-004.tif", "try/scan/root/registry/HKCU.reg"}},
      {.name = "twainhost",
       .prints = {"1: PELMO Scanner: Plexaris 4700 (Selbrin Pelmo, Document Imaging), version 1.0, protocol 2.0\n1 source\n",
                  "page 2: 1712 x 2200 pixels, 8 bits, 3769886 bytes -> try/twainhost/pages/page-002.tif\n",
                  "2 pages, 7539772 bytes, "},
       .leaves = {"try/twainhost/pages/page-001.tif", "try/twainhost/pages/page-002.tif"}},
      {.name = "dialog",
       .prints = {"page 1: 2552 x 3300 pixels, 24 bits, 25265148 bytes -> try/dialog/pages/page-001.tif\n",
                  "page 1: 1728 x 2200 pixels, 1 bits, 475262 bytes -> try/dialog/defaults/page-001.bmp\n"},
       .leaves = {"try/dialog/dialog.png", "try/dialog/pages/page-001.tif", "try/dialog/defaults/page-001.bmp"}},
      {.name = "wiahost",
       .prints = {"page 2: 848 x 1100 pixels, 1 bits, 118862 bytes -> try/wiahost/pages/page-002.bmp\n",
                  "2 pages, 237724 bytes, "},
       .leaves = {"try/wiahost/pages/page-001.bmp", "try/wiahost/pages/page-002.bmp"}},
      {.name = "malvik",
       .prints = {"Plexaris 4700 (USB path) registered in ",
                  "message: Calibration Results:  \\n\\n Calibration completed OK \\n\\n"},
       .leaves = {"try/malvik/main.png", "try/malvik/scannerCaps.csv"}},
      {.name = "brimlo",
       .prints = {"message: Flash Complete: Flash completed OK.  Please turn scanner power off and then on."},
       .leaves = {"try/brimlo/flashed.png",
                  "try/brimlo/root/drives/c/ProgramData/Orvit/zyx/Utilities/flash.ini"}},
      {.name = "miniporthost",
       .prints = {"adapter 0: bus 0, slot 4.0, I/O base 0xE800, IRQ 11, SCSI id 7, chip uw2500\n"
                  "target 0: disk PELMO EMULATED DISK, width 8 bits, sync period 12 offset 15, tags 63\n"
                  "target 5: scanner PELMO 4700, width 8 bits, sync period 12 offset 15, tags off\n"}},
      {.name = "scsiinstall",
       .prints = {"0\n"},
       // No adapter is present: the INF waits in the Windows folder's "Inf" for the one to come.
       .leaves = {"try/scsiinstall/root/drives/c/Windows/System32/drivers/Sarnel.mpd",
                  "try/scsiinstall/root/drives/c/Windows/System32/drivers/Sarnel.inf",
                  "try/scsiinstall/root/drives/c/Windows/Inf/oem0.inf"}},
      {.name = "fenmor",
       // Each run's lines end with its exit code: 0 for the install and for the removal.
       .prints = {"CreateService SUCCESS\nStartService SUCCESS\nCreateFile SUCCESS\n0\n",
                  "ControlService SUCCESS\nDeleteService SUCCESS\n0\n"},
       .leaves = {"try/fenmor/root/drives/c/Windows/System32/drivers"},
       .gone = {"try/fenmor/root/drives/c/Windows/System32/drivers/DaZuze32.sys"}},
      {.name = "setup",
       .prints = {"0\nDorpel.exe\nImages\nZYXDemo.exe\n"},
       .leaves = {"try/setup/root/drives/c/Program Files/Orvit/Zyx/bin/ZYXDemo.exe",
                  "try/setup/root/drives/c/Program Files/Orvit/Zyx/bin/Images/00000001/00000001.INI",
                  "try/setup/root/drives/c/ProgramData/Orvit/ScanDemo/ZYXDemo.ini",
                  "try/setup/root/drives/c/ProgramData/Start Menu/Programs/Orvit Scan Demo/Orvit Scan Demo.lnk"}},
      {.name = "dorpel",
       .prints = {"0\nmessage: Orvit Scan Demo Uninstall: Uninstall complete\n0\ninstall folder removed\n"},
       .leaves = {"try/dorpel/root/drives/c/ProgramData/Orvit/ScanDemo"},
       .gone = {"try/dorpel/root/drives/c/Program Files/Orvit/Zyx/bin",
                "try/dorpel/root/drives/c/ProgramData/Orvit/ScanDemo/ZYXDemo.ini",
                "try/dorpel/root/drives/c/Temp/ZYXDemoU.BAT"}},
      {.name = "toolkit",
       .prints = {"Plexaris 4700 (USB path) and the imaging toolkit registered in "},
       .leaves = {"try/toolkit/root/drives/c/ProgramData/Orvit/Zyx/Orvit200.ini"}},
      {.name = "desktop",
       .prints = {"Plexaris 4700 (USB path) registered in ",
                  "page 1: 1728 x 2200 pixels, 1 bits, 475530 bytes -> try/desktop/pages/page-001.tif\n"},
       .leaves = {"try/desktop/pages/page-001.tif"},
       .desktop = true},
      {.name = "imagestore",
       .prints = {"00000001.INI\n00000001.TIF\n00000002.INI\n00000002.JPG\n00000003.BMP\n00000003.INI\n"},
       .leaves = {"try/imagestore/root/drives/c/Orvit/ZYX Demo/Images/Default/00000001.TIF"}},
      {.name = "zyxdemo",
       .prints = {"Plexaris 4700 (USB path) and the imaging toolkit registered in ",
                  "00000001.INI\n00000001.tif\n00000002.INI\n00000002.tif\n00000003.INI\n00000003.tif\n"
                  "00000004.INI\n00000004.tif\n00000005.INI\n00000005.tif\n00000006.INI\n00000006.tif\n"},
       .leaves = {"try/zyxdemo/scanned.png", "try/zyxdemo/root/drives/c/ProgramData/Orvit/ScanDemo/ZYXDemo.ini"}},
  };
  return examples;
}

class Examples : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pelmo-examples-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    clone_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(clone_, ec);
  }
  // Runs the example in its own fresh clone folder; standard error joins the output. `prefix`
  // comes before the shell (a display for the windows, a bound on the run).
  pelmo::test::ToolRun Run(const std::string& name, const std::string& script, const std::string& prefix = {}) {
    const fs::path folder = clone_ / name;
    fs::create_directories(folder / "build");
    fs::create_directory_symlink(PELMO_BINARY_DIR, folder / "build" / "release");
    for (const char* sources : {"install", "scandemo", "scripts"})
      fs::create_directory_symlink(fs::path(PELMO_SOURCE_DIR) / sources, folder / sources);
    std::ofstream(folder / "example.sh") << script;
    const std::string build = pelmo::test::ShellQuote((folder / "build" / "release").string());
    return pelmo::test::RunCommand("cd " + pelmo::test::ShellQuote(folder.string()) +
                                   " && env -u PELMO_SYSTEM_ROOT HOME=\"$PWD\" PELMO_BUILD_DIR=" + build +
                                   " PELMO_JOBS=1 " + prefix + "bash -e example.sh 2>&1");
  }

  fs::path clone_;
};

TEST_F(Examples, ReadmeQuotesEveryScriptWhole) {
  const std::string readme = Read(fs::path(PELMO_SOURCE_DIR) / "README.md");
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(PELMO_SOURCE_DIR) / "scripts" / "examples")) {
    SCOPED_TRACE(entry.path().string());
    ++scripts;
    EXPECT_NE(readme.find("```sh\n" + Read(entry.path()) + "```\n"), std::string::npos);
  }
  // Every example runs below but the test suite's own (scripts/test.sh is this suite).
  EXPECT_EQ(scripts, static_cast<int>(AllExamples().size()) + 1);
  EXPECT_TRUE(fs::exists(fs::path(PELMO_SOURCE_DIR) / "scripts" / "examples" / "tests.sh"));
  for (const Example& example : AllExamples())
    for (const std::string& text : example.prints) {
      SCOPED_TRACE(example.name);
      EXPECT_NE(readme.find(text), std::string::npos) << text;
    }
}

TEST_F(Examples, EveryBlockRunsAsWrittenAndKeepsToItsFolder) {
  for (const Example& example : AllExamples()) {
    SCOPED_TRACE(example.name);
    const std::string script =
        WithoutBuildLines(Read(fs::path(PELMO_SOURCE_DIR) / "scripts" / "examples" / (std::string(example.name) + ".sh")));
    ASSERT_FALSE(script.empty());
    std::string prefix;
    std::unique_ptr<afxtest::XServer> x;
    std::thread user;
    if (example.desktop) {
      // A screen of its own, and a user who presses Scan in the settings dialog and closes the
      // tools' windows from the window manager's side.
      x = std::make_unique<afxtest::XServer>();
      if (!x->Running()) {
        std::cout << "[  SKIPPED ] the " << example.name << " block: no X server can start here: " << x->Why() << "\n";
        continue;
      }
      prefix = x->Environment() + "timeout 300 ";
      user = std::thread([&x] {
        using namespace std::chrono_literals;
        if (const unsigned long dialog = x->WaitForWindow("PELMO Plexaris Scanner Settings", 120s)) {
          x->MoveTo(dialog, 5, 5);
          x->Key("Return");
        }
        for (const char* title : {"Orvit QLT Utility", "Orvit brimlo"})
          if (const unsigned long window = x->WaitForWindow(title, 120s)) x->Close(window);
      });
    }
    const auto run = Run(example.name, script, prefix);
    if (user.joinable()) user.join();
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& text : example.prints) EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    const fs::path folder = clone_ / example.name;
    for (const std::string& file : example.leaves) EXPECT_TRUE(fs::exists(folder / file)) << file;
    for (const std::string& file : example.gone) EXPECT_FALSE(fs::exists(folder / file)) << file;
    // Everything the block wrote is below try/<example>/: nothing else beside the clone's own.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string top = entry.path().filename().string();
      EXPECT_TRUE(top == "build" || entry.is_symlink() || top == "example.sh" || top == "try") << top;
    }
    if (fs::exists(folder / "try")) {
      for (const auto& entry : fs::directory_iterator(folder / "try")) EXPECT_EQ(entry.path().filename().string(), example.name);
    }
  }
}

// A folder that holds pages of earlier jobs (or the user's files of the same names): each host
// numbers its pages after the highest there and a multi-page file takes a free name, so that
// nothing there is replaced and two jobs' pages never share a number.
TEST_F(Examples, HostsNumberPagesAfterThoseAlreadyInTheFolder) {
  struct Case {
    const char* host;
    const char* options;
    std::vector<std::string> written;  // by the first run, then by the second
  };
  const std::vector<Case> cases = {
      {.host = "twainhost", .options = "--xfer native", .written = {"page-008.bmp", "page-009.bmp"}},
      {.host = "twainhost", .options = "--xfer file --format tiff", .written = {"page-008.tif", "page-009.tif"}},
      {.host = "twainhost", .options = "--xfer file --format multitiff", .written = {"scan-2.tif", "scan-3.tif"}},
      {.host = "wiahost", .options = "", .written = {"page-008.bmp", "page-009.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + " " + c.options);
    const fs::path folder = clone_ / "pages";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const std::vector<std::string> mine = {"page-001.bmp", "page-007.tif", "scan.tif", "page-x.bmp"};
    for (const std::string& name : mine) std::ofstream(folder / name) << "the user's " << name;
    const std::string command = "PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote((clone_ / "root").string()) + " " +
                                pelmo::test::ShellQuote((fs::path(PELMO_BINARY_DIR) / "bin" / c.host).string()) +
                                " --sheets 1 " + c.options + " --out " + pelmo::test::ShellQuote(folder.string()) +
                                " 2>&1";
    for (const std::string& written : c.written) {
      const auto run = pelmo::test::RunCommand(command);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output.find("-> " + (folder / written).string() + "\n"), std::string::npos) << run.output;
      EXPECT_GT(fs::file_size(folder / written, ec), 100u) << written;
    }
    for (const std::string& name : mine) EXPECT_EQ(Read(folder / name), "the user's " + name);
  }
}

}  // namespace
