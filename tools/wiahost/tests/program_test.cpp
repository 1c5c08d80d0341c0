// The wiahost program from end to end: a fresh system root, the emulated scanner set up on the
// first run, the driver module loaded through the WIA service, the pages written as BMP files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/tools.h"
#include "win32/root.h"

namespace {

pelmo::test::ToolRun RunHost(const std::filesystem::path& root, const std::string& args) {
  return pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(root.string()) + " " +
                                 pelmo::test::ShellQuote(WIAHOST_PATH) + " " + args + " 2>&1");
}

std::string Identify(const std::filesystem::path& file, const std::string& format = "%w %h %z") {
  return pelmo::test::RunCommand("identify -format '" + format + "' " + pelmo::test::ShellQuote(file.string()) +
                                 " 2>/dev/null")
      .output;
}

}  // namespace

TEST(WiaHostProgram, ScansDuplexSheetsOfTheEmulatedScanner) {
  win32::ScopedSystemRoot root;
  const std::filesystem::path root_path = win32::SystemRoot();
  const std::filesystem::path out = root_path / "scans";
  pelmo::test::ToolRun run = RunHost(root_path, "--out '" + out.string() + "' --duplex --sheets 2");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("set up the emulated scanner"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("page 4: 848 x 1100 pixels, 1 bits, 118862 bytes"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("4 pages, 475448 bytes, "), std::string::npos) << run.output;
  for (int page = 1; page <= 4; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.bmp", page);
    EXPECT_EQ(Identify(out / name), "848 1100 1") << name;
  }
  EXPECT_FALSE(std::filesystem::exists(out / "page-005.bmp"));

  // The scanner stays registered: the next run scans at once, here every sheet in grey.
  run = RunHost(root_path, "--out '" + (root_path / "grey").string() + "' --type grey");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("set up"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("3 pages, "), std::string::npos) << run.output;
  EXPECT_EQ(Identify(root_path / "grey" / "page-003.bmp"), "848 1100 8");
}

// Grey and colour pages come from the scanner as JPEG: every page has the window's size and depth,
// and the paper is light (a grey page is not delivered as a negative).
TEST(WiaHostProgram, ScansGreyAndColourPagesAtTwoHundredDpi) {
  win32::ScopedSystemRoot root;
  const std::filesystem::path root_path = win32::SystemRoot();
  struct Case {
    const char* type;
    const char* identity;  // width, height, bits per channel, image type
  };
  for (const Case& c : {Case{"grey", "1696 2200 8 Grayscale"}, Case{"colour", "1696 2200 8 TrueColor"}}) {
    const std::filesystem::path out = root_path / c.type;
    const pelmo::test::ToolRun run =
        RunHost(root_path, "--out '" + out.string() + "' --type " + c.type + " --resolution 200");
    ASSERT_EQ(run.status, 0) << c.type << "\n" << run.output;
    EXPECT_NE(run.output.find("3 pages, "), std::string::npos) << run.output;
    for (int page = 1; page <= 3; ++page) {
      char name[32];
      std::snprintf(name, sizeof name, "page-%03d.bmp", page);
      EXPECT_EQ(Identify(out / name, "%w %h %z %[type]"), c.identity) << c.type << " " << name;
      const std::string mean = Identify(out / name, "%[fx:mean]");
      ASSERT_FALSE(mean.empty()) << c.type << " " << name;
      EXPECT_GT(std::stod(mean), 0.5) << c.type << " " << name;
    }
  }
}

TEST(WiaHostProgram, ABadCommandLineShowsTheUsage) {
  win32::ScopedSystemRoot root;
  pelmo::test::ToolRun run = RunHost(win32::SystemRoot(), "--sheets many --out x");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("bad number of sheets"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage: wiahost"), std::string::npos) << run.output;
}
