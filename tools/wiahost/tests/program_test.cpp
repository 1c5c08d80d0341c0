// The wiahost program from end to end: a fresh system root, the emulated scanner set up on the
// first run, the driver module loaded through the WIA service, the pages written as BMP files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition_fixture.h"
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

std::vector<BYTE> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A colour page shows the document's red patch red, and every other patch in its colour.
TEST(WiaHostProgram, ColourPagesShowThePatchesInTheirColours) {
  win32::ScopedSystemRoot root;
  const std::filesystem::path out = win32::SystemRoot() / "colour";
  const pelmo::test::ToolRun run =
      RunHost(win32::SystemRoot(), "--out '" + out.string() + "' --type colour --sheets 1");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<BYTE> bmp = ReadBytes(out / "page-001.bmp");
  ASSERT_EQ(bmp.size(), 54u + 848 * 3 * 1100);
  EXPECT_EQ(PatchesMismatch(bmp, 100), "");
  const emulator::ColourPatch& red = emulator::ColourPatches()[0];
  const std::array<int, 3> rgb = BmpRgbAt(bmp, red.centreX() * 100 / 1200, red.centreY() * 100 / 1200);
  EXPECT_GT(rgb[0], 180);
  EXPECT_LT(rgb[2], 80) << "red, not blue";
}

// The built-in scanner's feeder takes the sheets asked for, beyond the three it starts with.
TEST(WiaHostProgram, TheEmulatedFeederHoldsTheSheetsAskedFor) {
  win32::ScopedSystemRoot root;
  const std::filesystem::path out = win32::SystemRoot() / "five";
  const pelmo::test::ToolRun run = RunHost(win32::SystemRoot(), "--out '" + out.string() + "' --sheets 5");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("5 pages, "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("feeder"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(out / "page-005.bmp"));
}

// Each line comes while the scan goes on, once its page is whole on disk: when the first line
// arrives the last page is not scanned yet, and every line's file has the size it names.
TEST(WiaHostProgram, PrintsEachPageAsItCompletes) {
  win32::ScopedSystemRoot root;
  const std::filesystem::path out = win32::SystemRoot() / "live";
  const std::string command = "PELMO_SYSTEM_ROOT='" + win32::SystemRoot().string() + "' '" WIAHOST_PATH
                              "' --out '" + out.string() + "' --type colour --resolution 200 --sheets 4 2>&1";
  FILE* p = popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> lines;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) {
    std::string line(buffer);
    if (line.rfind("page ", 0) == 0) {
      const size_t arrow = line.find(" -> "), bytes = line.find(" bytes");
      ASSERT_NE(arrow, std::string::npos) << line;
      const std::filesystem::path file = line.substr(arrow + 4, line.size() - arrow - 5);
      std::error_code ec;
      const auto size = std::filesystem::file_size(file, ec);
      EXPECT_FALSE(ec) << line;
      EXPECT_EQ(std::to_string(size),
                line.substr(line.rfind(' ', bytes - 1) + 1, bytes - line.rfind(' ', bytes - 1) - 1))
          << line;
      if (lines.empty()) {
        EXPECT_FALSE(std::filesystem::exists(out / "page-004.bmp")) << "the first line waited for the job";
      }
    }
    lines.push_back(line);
  }
  EXPECT_EQ(pclose(p), 0);
  ASSERT_EQ(lines.size(), 6u);  // the set-up line, four pages, the summary
  EXPECT_NE(lines[0].find("set up the emulated scanner"), std::string::npos) << lines[0];
  for (int page = 1; page <= 4; ++page)
    EXPECT_EQ(lines[page].rfind("page " + std::to_string(page) + ": 1696 x 2200 pixels, 24 bits", 0), 0u)
        << lines[page];
  EXPECT_EQ(lines[5].rfind("4 pages, ", 0), 0u) << lines[5];
}

TEST(WiaHostProgram, ABadCommandLineShowsTheUsage) {
  win32::ScopedSystemRoot root;
  pelmo::test::ToolRun run = RunHost(win32::SystemRoot(), "--sheets many --out x");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("bad number of sheets"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("usage: wiahost"), std::string::npos) << run.output;
}
