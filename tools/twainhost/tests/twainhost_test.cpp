// The TWAIN host against the framework's scripted device as a source: its command line, every
// transfer mode with the pages checked by outside tools, and the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TwainHost.h"
#include "testsupport/tools.h"
#include "twain/manager.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

// Runs a shell command; its exit status and what it printed.
int Shell(const std::string& command, std::string* output) {
  pelmo::test::ToolRun run = pelmo::test::RunCommand(command + " 2>&1");
  *output = std::move(run.output);
  return run.status;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Arguments, AreCheckedBeforeAnythingHappens) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  };
  const Case cases[] = {
      {{"--out", "d"}, true},
      {{"--list"}, true},
      {{"--out", "d", "--xfer", "memory", "--format", "jfif", "--type", "grey", "--resolution", "300", "--duplex",
        "--sheets", "2", "--source", "Test Scanner"},
       true},
      {{}, false},                                   // no folder
      {{"--out"}, false},                            // no value
      {{"--out", "d", "--xfer", "fax"}, false},      // unknown mode
      {{"--out", "d", "--format", "gif"}, false},    // unknown format
      {{"--out", "d", "--type", "sepia"}, false},    // unknown pixel type
      {{"--out", "d", "--resolution", "0"}, false},  // out of range
      {{"--out", "d", "--resolution", "3x"}, false},
      {{"--out", "d", "--sheets", "-1"}, false},
      {{"--out", "d", "--format", "tiff"}, false},  // a native transfer gives bitmaps
      {{"--out", "d", "--colour"}, false},
      {{"--out", "d", "--ui", "--defaults"}, true},
      {{"--out", "d", "--ui", "--ui-only"}, false},
      {{"--out", "d", "--xfer", "memory", "--format", "multitiff"}, false},  // memory pages are TIFF or JPEG
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"twainhost"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    twainhost::Options options;
    std::string error;
    EXPECT_EQ(twainhost::ParseArguments(static_cast<int>(argv.size()), argv.data(), &options, &error), c.ok)
        << (c.args.empty() ? "(none)" : c.args.back()) << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
}

class Host : public ::testing::Test {
 protected:
  Host() {
    twain::SetSourceFolder(TWAINHOST_TEST_SOURCES);
    out_ = root_.path() / "scans";
  }
  ~Host() override { twain::SetSourceFolder(""); }
  int Scan(twainhost::Options options, std::string* printed) {
    options.outDir = out_.string();
    options.source = "Test Scanner";
    std::ostringstream out, err;
    int rc = twainhost::Run(options, out, err);
    *printed = out.str() + err.str();
    return rc;
  }
  win32::ScopedSystemRoot root_;
  fs::path out_;
};

TEST_F(Host, EveryTransferModeWritesPagesThatOutsideToolsRead) {
  using twainhost::Format;
  using twainhost::PixelType;
  using twainhost::Xfer;
  struct Case {
    const char* name;
    Xfer xfer;
    Format format;
    PixelType type;
    const char* file;     // the first page's file
    const char* command;  // the outside check, on that file
    const char* expected;
  };
  const Case cases[] = {
      {"native bw", Xfer::Native, Format::Bmp, PixelType::Bilevel, "page-001.bmp", "identify", " 64x48 64x48+0+0 1-bit"},
      {"native grey", Xfer::Native, Format::Bmp, PixelType::Grey, "page-001.bmp", "identify -format '%w %h %z'",
       "64 48 8"},
      {"memory colour", Xfer::Memory, Format::Tiff, PixelType::Colour, "page-001.tif", "tiffinfo",
       "Samples/Pixel: 3"},
      {"memory bw", Xfer::Memory, Format::Tiff, PixelType::Bilevel, "page-001.tif", "tiffinfo",
       "Image Width: 64 Image Length: 48"},
      {"memory jpeg", Xfer::Memory, Format::Jfif, PixelType::Grey, "page-001.jpg", "djpeg -pnm", "64 48"},
      {"file bmp", Xfer::File, Format::Bmp, PixelType::Grey, "page-001.bmp", "identify -format '%m %w %h'",
       "BMP3 64 48"},
      {"file tiff", Xfer::File, Format::Tiff, PixelType::Grey, "page-001.tif", "tiffinfo",
       "Image Width: 64 Image Length: 48"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    twainhost::Options options;
    options.xfer = c.xfer;
    options.format = c.format;
    options.formatGiven = true;
    options.type = c.type;
    options.typeGiven = true;
    std::string printed;
    ASSERT_EQ(Scan(options, &printed), twainhost::kExitOk) << printed;
    EXPECT_EQ(Count(printed, "pixels, "), 3u) << printed;
    EXPECT_NE(printed.find("page 3: 64 x 48 pixels"), std::string::npos) << printed;
    EXPECT_NE(printed.find("3 pages, "), std::string::npos) << printed;
    const fs::path first = out_ / c.file;
    ASSERT_TRUE(fs::exists(first)) << printed;
    EXPECT_TRUE(fs::exists(out_ / fs::path(c.file).replace_filename(
                                      std::string("page-003") + fs::path(c.file).extension().string())));
    std::string report;
    EXPECT_EQ(Shell(std::string(c.command) + " '" + first.string() + "'", &report), 0) << report;
    EXPECT_NE(report.find(c.expected), std::string::npos) << report;
  }
}

TEST_F(Host, MultiPageTiffHoldsEveryPage) {
  twainhost::Options options;
  options.xfer = twainhost::Xfer::File;
  options.format = twainhost::Format::MultiTiff;
  options.formatGiven = true;
  std::string printed;
  ASSERT_EQ(Scan(options, &printed), twainhost::kExitOk) << printed;
  std::string report;
  ASSERT_EQ(Shell("tiffinfo '" + (out_ / "scan.tif").string() + "'", &report), 0) << report;
  EXPECT_EQ(Count(report, "TIFF Directory at offset"), 3u) << report;
}

TEST_F(Host, RefusalsAndMissingSourcesEndWithTheirExitCodes) {
  twainhost::Options options;
  options.duplex = true;  // the test source has no duplex
  std::string printed;
  EXPECT_EQ(Scan(options, &printed), twainhost::kExitScanFailed);
  EXPECT_NE(printed.find("refuses duplex"), std::string::npos) << printed;

  options = {};
  options.outDir = out_.string();
  options.source = "No Such Scanner";
  std::ostringstream out, err;
  EXPECT_EQ(twainhost::Run(options, out, err), twainhost::kExitNoSource);
  EXPECT_NE(err.str().find("cannot be opened"), std::string::npos);
}

TEST_F(Host, ProgramListsTheSourcesAndScans) {
  const std::string env = "PELMO_SYSTEM_ROOT='" + root_.path().string() + "' PELMO_TWAIN_PATH='" +
                          std::string(TWAINHOST_TEST_SOURCES) + "' TWAINHOST_TEST_PAGES=2 ";
  std::string output;
  ASSERT_EQ(Shell(env + TWAINHOST_PATH " --list", &output), 0) << output;
  EXPECT_NE(output.find("Test Scanner (Test Maker, Test Family)"), std::string::npos) << output;
  EXPECT_NE(output.find("1 source"), std::string::npos) << output;

  ASSERT_EQ(Shell(env + TWAINHOST_PATH " --source 'Test Scanner' --xfer memory --type grey --out '" + out_.string() +
                      "'",
                  &output),
            0)
      << output;
  EXPECT_NE(output.find("page 2: 64 x 48 pixels, 8 bits"), std::string::npos) << output;
  EXPECT_NE(output.find("2 pages, "), std::string::npos) << output;

  EXPECT_EQ(Shell(env + TWAINHOST_PATH " --xfer fax --out x", &output), twainhost::kExitUsage);
  EXPECT_NE(output.find("usage: twainhost"), std::string::npos) << output;
}

// The program in a fresh root with the build's sources: it sets up the emulated scanner, finds
// quenta and scans duplex sheets through it, a line per page as each is written.
TEST_F(Host, ProgramSetsUpTheScannerAndScansThroughQuenta) {
  const std::string env = "PELMO_SYSTEM_ROOT='" + (root_.path() / "fresh").string() + "' ";
  std::string output;
  ASSERT_EQ(Shell(env + TWAINHOST_PATH " --list", &output), 0) << output;
  EXPECT_NE(output.find("set up the emulated scanner in"), std::string::npos) << output;
  EXPECT_NE(output.find("PELMO Scanner: Plexaris 4700 (Selbrin Pelmo, Document Imaging), version 1.0, protocol 2.0"),
            std::string::npos)
      << output;
  ASSERT_EQ(Shell(env + TWAINHOST_PATH " --source 'PELMO Scanner: Plexaris 4700' --xfer memory --type grey --duplex "
                        "--sheets 2 --out '" + out_.string() + "'",
                  &output),
            0)
      << output;
  EXPECT_EQ(output.find("set up the emulated scanner"), std::string::npos) << "set up once: " << output;
  EXPECT_EQ(Count(output, "8 bits"), 4u) << output;
  EXPECT_NE(output.find("4 pages, "), std::string::npos) << output;
  for (int page = 1; page <= 4; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.tif", page);
    std::string report;
    ASSERT_EQ(Shell("tiffinfo '" + (out_ / name).string() + "'", &report), 0) << report;
    EXPECT_NE(report.find("Bits/Sample: 8"), std::string::npos) << report;
    // Letter at 200 dpi, 1700 grey pixels grown to whole groups of sixteen.
    EXPECT_NE(report.find("Image Width: 1712 Image Length: 2200"), std::string::npos) << report;
  }
}

// 300 dots per inch in colour: the emulated scanner lists it, so the page comes at that resolution,
// and without --duplex only the front sides come.
TEST_F(Host, ProgramScansColourAt300DotsPerInch) {
  const std::string env = "PELMO_SYSTEM_ROOT='" + (root_.path() / "fresh").string() + "' ";
  std::string output;
  ASSERT_EQ(Shell(env + TWAINHOST_PATH " --xfer file --format tiff --type colour --resolution 300 --sheets 2 --out '" +
                      out_.string() + "'",
                  &output),
            0)
      << output;
  EXPECT_NE(output.find("2 pages, "), std::string::npos) << output;
  std::string report;
  ASSERT_EQ(Shell("tiffinfo '" + (out_ / "page-001.tif").string() + "'", &report), 0) << report;
  EXPECT_NE(report.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << report;
  EXPECT_NE(report.find("Samples/Pixel: 3"), std::string::npos) << report;
  EXPECT_NE(report.find("Image Length: 3300"), std::string::npos) << report;
}

// Each way a run fails: its exit code, a message that says what to do with the code after it, and
// no file of a page that did not come.
TEST_F(Host, ProgramExitCodesAndMessagesTellWhatFailed) {
  const fs::path empty = root_.path() / "empty";
  std::string output;
  ASSERT_EQ(Shell("PELMO_SYSTEM_ROOT='" + empty.string() + "' " DEVSETUP_PATH " --sheets 0", &output), 0) << output;
  const fs::path none = root_.path() / "no-sources";
  fs::create_directories(none);
  const std::string emptyRoot = "PELMO_SYSTEM_ROOT='" + empty.string() + "' ";
  const std::string fresh = "PELMO_SYSTEM_ROOT='" + (root_.path() / "fresh").string() + "' ";
  const std::string fake = "PELMO_SYSTEM_ROOT='" + root_.path().string() + "' PELMO_TWAIN_PATH='" +
                           std::string(TWAINHOST_TEST_SOURCES) + "' ";
  struct Case {
    const char* name;
    std::string env;
    const char* args;
    int exit;
    const char* message;
  };
  const Case cases[] = {
      {"empty feeder", emptyRoot, "", twainhost::kExitScanFailed,
       "no paper: put the sheets into the feeder (condition "},
      {"resolution not offered", fresh, "--resolution 123 --sheets 1", twainhost::kExitUsage,
       "the source cannot scan at 123 dpi; it offers 100, 150, 200, 240, 300, 400, 480, 500, 600 dpi"},
      {"format of no memory transfer", fresh, "--xfer memory --format bmp", twainhost::kExitUsage,
       "a memory transfer writes TIFF files or the JPEG stream: --format tiff or jfif"},
      {"file format not offered", fake, "--xfer file --format jfif", twainhost::kExitUsage,
       "the source cannot write jfif files; it offers bmp, tiff, multitiff"},
      {"page lost in a file transfer", fake + "TWAINHOST_TEST_FAIL=20 ", "--xfer file --format tiff",
       twainhost::kExitScanFailed, "page 1 is lost: paper jam: clear the paper path and scan again (condition 20)"},
      {"page lost in a native transfer", fake + "TWAINHOST_TEST_FAIL=29 ", "", twainhost::kExitScanFailed,
       "page 1 is lost: no paper: put the sheets into the feeder (condition 29)"},
      {"no source", emptyRoot + "PELMO_TWAIN_PATH='" + none.string() + "' ", "", twainhost::kExitNoSource,
       "cannot be opened"},
      {"dialog twice", fresh, "--ui --ui-only", twainhost::kExitUsage, "--ui and --ui-only exclude each other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    EXPECT_EQ(Shell(c.env + TWAINHOST_PATH " " + c.args + " --out '" + out_.string() + "'", &output), c.exit)
        << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(out_ / "page-001.tif") || fs::exists(out_ / "page-001.bmp")) << output;
  }
}

// --sheets N ends the job after N sheets whatever the source still offers, and a multi-page file's
// lines give the bytes each page added.
TEST_F(Host, TheHostCountsThePagesAndTheBytesItWrites) {
  twainhost::Options options;
  options.sheets = 2;  // the test source offers 3 pages
  std::string printed;
  ASSERT_EQ(Scan(options, &printed), twainhost::kExitOk) << printed;
  EXPECT_NE(printed.find("2 pages, "), std::string::npos) << printed;
  EXPECT_FALSE(fs::exists(out_ / "page-003.bmp")) << printed;

  fs::remove_all(out_);
  options = {};
  options.xfer = twainhost::Xfer::File;
  options.format = twainhost::Format::MultiTiff;
  options.formatGiven = true;
  ASSERT_EQ(Scan(options, &printed), twainhost::kExitOk) << printed;
  const uint64_t size = fs::file_size(out_ / "scan.tif");
  EXPECT_EQ(printed.find(" 0 bytes"), std::string::npos) << printed;
  EXPECT_NE(printed.find("3 pages, " + std::to_string(size) + " bytes"), std::string::npos) << printed;
}

// A job the source ends by itself while the feeder shows that more sheets went through the scanner
// than pages came: the first missing page is reported lost, exit 3.
TEST_F(Host, ASheetThatGaveNoPageIsReported) {
  struct Case {
    int sheetsAfter;  // of 5 at the start; the test source gives 3 pages
    int exit;
    const char* message;
  };
  const Case cases[] = {
      {2, twainhost::kExitOk, "3 pages, "},
      {1, twainhost::kExitScanFailed, "page 4 is lost: its sheet went through the scanner"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    fs::remove_all(out_);
    twainhost::Options options;
    int calls = 0;
    options.feederSheets = [&] { return calls++ == 0 ? 5 : c.sheetsAfter; };
    std::string printed;
    EXPECT_EQ(Scan(options, &printed), c.exit) << printed;
    EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    EXPECT_TRUE(fs::exists(out_ / "page-003.bmp")) << printed;
  }
}

// The source's settings dialog, driven by a script as a user: 300 dots per inch in colour chosen,
// a picture taken, Scan pressed, and the pages come that way; Cancel ends with exit 6; OK of the
// settings-only dialog prints the settings read back; Scan into an empty feeder shows the error,
// the script answers it and the run ends.
TEST_F(Host, ProgramShowsTheSourcesDialog) {
  const fs::path picture = root_.path() / "dialog.png";
  struct Case {
    const char* name;
    std::string script;
    const char* args;
    int exit;
    const char* message;
    int pages;
    bool emptyFeeder = false;
  };
  const Case cases[] = {
      {"scan", "select 1055 300\nselect 1007 Color\nrender " + picture.string() + "\nclick 1\n",
       "--ui --xfer file --format tiff --sheets 1", twainhost::kExitOk, "1 page, ", 1},
      {"cancel", "click 2\n", "--ui --sheets 1", twainhost::kExitCancelled, "cancelled in the source's dialog", 0},
      {"script used up", "", "--ui --sheets 1", twainhost::kExitCancelled, "cancelled in the source's dialog", 0},
      {"settings only", "select 1055 300\nselect 1007 Color\nclick 1\n", "--ui-only", twainhost::kExitOk,
       "settings: 300 dpi, colour, simplex", 0},
      {"empty feeder", "click 1\nclick 1\n", "--ui --indicators", twainhost::kExitCancelled,
       "cancelled in the source's dialog", 0, true},
      {"bad script", "click 4711\n", "--ui", twainhost::kExitUsage,
       "script: line 1: the active window has no control 4711", 0},
  };
  const fs::path script = root_.path() / "dialog.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(out_);
    { std::ofstream(script) << c.script; }
    const std::string env = "PELMO_SYSTEM_ROOT='" + (root_.path() / c.name).string() + "' PELMO_UI_SCRIPT='" +
                            script.string() + "' ";
    std::string output;
    if (c.emptyFeeder) {
      ASSERT_EQ(Shell(env + DEVSETUP_PATH " --sheets 0", &output), 0) << output;
    }
    EXPECT_EQ(Shell(env + TWAINHOST_PATH " " + c.args + " --out '" + out_.string() + "'", &output), c.exit)
        << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
    if (c.exit != twainhost::kExitUsage) {
      EXPECT_EQ(output.find("script:"), std::string::npos) << output;
    }
    EXPECT_EQ(fs::exists(out_ / "page-001.tif"), c.pages > 0) << output;
    if (c.pages > 0) {
      std::string report;
      ASSERT_EQ(Shell("tiffinfo '" + (out_ / "page-001.tif").string() + "'", &report), 0) << report;
      EXPECT_NE(report.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << report;
      EXPECT_NE(report.find("Samples/Pixel: 3"), std::string::npos) << report;
      EXPECT_TRUE(fs::exists(picture));
    }
  }
}

// quenta keeps the settings of a run in the root's registry for the next; --defaults starts from
// its defaults again.
TEST_F(Host, ProgramKeepsTheSettingsUntilDefaultsAreAskedFor) {
  const fs::path colour = root_.path() / "colour.txt", ok = root_.path() / "ok.txt";
  { std::ofstream(colour) << "select 1055 300\nselect 1007 Color\nclick 1\n"; }
  { std::ofstream(ok) << "click 1\n"; }
  struct Case {
    const fs::path& script;
    const char* args;
    const char* settings;
  };
  const Case runs[] = {
      {colour, "", "settings: 300 dpi, colour, simplex"},
      {ok, "", "settings: 300 dpi, colour, simplex"},
      {ok, "--defaults", "settings: 200 dpi, bw, simplex"},
      {ok, "", "settings: 200 dpi, bw, simplex"},
  };
  for (const Case& c : runs) {
    SCOPED_TRACE(c.settings);
    std::string output;
    EXPECT_EQ(Shell("PELMO_SYSTEM_ROOT='" + (root_.path() / "kept").string() + "' PELMO_UI_SCRIPT='" +
                        c.script.string() + "' " TWAINHOST_PATH " --ui-only " + c.args + " --out '" + out_.string() +
                        "'",
                    &output),
              twainhost::kExitOk)
        << output;
    EXPECT_NE(output.find(c.settings), std::string::npos) << output;
  }
}

// The README's command, scripts/scan.sh, in a fresh root: it sets up the emulated scanner and
// scans two duplex sheets through quenta into four TIFF files, a line per page. The tests' own
// build serves as its build folder.
TEST_F(Host, ReadmeScanCommandScansTwoDuplexSheetsIntoTiffFiles) {
  const std::string env = "PELMO_SYSTEM_ROOT='" + (root_.path() / "demo-root").string() + "' PELMO_BUILD_DIR='" +
                          PELMO_BINARY_DIR + "' PELMO_JOBS=1 ";
  std::string output;
  ASSERT_EQ(Shell(env + "'" PELMO_SOURCE_DIR "/scripts/scan.sh' --out '" + out_.string() + "'", &output), 0) << output;
  EXPECT_NE(output.find("set up the emulated scanner in"), std::string::npos) << output;
  EXPECT_NE(output.find("4 pages, "), std::string::npos) << output;
  for (int page = 1; page <= 4; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.tif", page);
    EXPECT_NE(output.find(std::string("-> ") + (out_ / name).string() + "\n"), std::string::npos) << output;
    std::string report;
    ASSERT_EQ(Shell("tiffinfo '" + (out_ / name).string() + "'", &report), 0) << report;
    // Letter at 200 dpi, 1700 pixels grown to whole 32-bit words.
    EXPECT_NE(report.find("Image Width: 1728 Image Length: 2200"), std::string::npos) << report;
    EXPECT_NE(report.find("Bits/Sample: 1"), std::string::npos) << report;
  }
}

// JPEG pages through quenta in colour and grey, as JFIF files and as the stream of memory strips,
// whatever pixel type the root's stored configuration held before.
TEST_F(Host, ProgramWritesJpegPagesInTheTypeAsked) {
  const std::string env = "PELMO_SYSTEM_ROOT='" + (root_.path() / "fresh").string() + "' ";
  // Letter at 200 dpi: 1700 pixels grown to whole groups of eight colour or sixteen grey pixels, or
  // to whole 32-bit words of black and white.
  struct Case {
    const char* args;
    const char* colourspace;
    const char* size;
  } cases[] = {
      {"--xfer file --format jfif --type colour", "sRGB", "1704 2200 200"},
      {"--xfer file --format jfif --type grey", "Gray", "1712 2200 200"},
      {"--xfer memory --format jfif --type colour", "sRGB", "1704 2200 200"},
      {"--xfer file --format tiff --type bw", "Gray", "1728 2200 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove_all(out_);
    std::string output;
    ASSERT_EQ(Shell(env + TWAINHOST_PATH " " + c.args + " --sheets 1 --out '" + out_.string() + "'", &output), 0)
        << output;
    const bool jpeg = std::string(c.args).find("jfif") != std::string::npos;
    const fs::path page = out_ / (jpeg ? "page-001.jpg" : "page-001.tif");
    std::string report;
    ASSERT_EQ(Shell("identify -format '%w %h %x %[colorspace]' '" + page.string() + "'", &report), 0) << report;
    EXPECT_EQ(report.rfind(c.size, 0), 0u) << report;
    EXPECT_NE(report.find(c.colourspace), std::string::npos) << report;
    if (jpeg) {
      EXPECT_EQ(Shell("djpeg -pnm '" + page.string() + "' > /dev/null", &report), 0) << report;
    }
  }
}

}  // namespace
