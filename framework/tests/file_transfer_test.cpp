// File transfers and their set-up through DS_Entry: BMP files read back by ImageMagick, JFIF files
// decoded by djpeg with the scan's resolution as density, pages that are not JPEG data, files
// that cannot be opened or written, DAT_SETUPFILEXFER by state and mechanism, and the data
// source's JPEG decode operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_device.h"
#include "pages.h"
#include "win32/memory.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::Dib;
using pelmo::test::ExpectedRow;
using pelmo::test::FileBytes;
using pelmo::test::HostPath;
using pelmo::test::kAccepted;
using pelmo::test::Outcome;
using pelmo::test::PageSpec;
using pelmo::test::RunTool;
using pelmo::test::ScriptPage;
using pelmo::test::Session;
using pelmo::test::TempName;

namespace {

class FileTransfers : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

TW_SETUPFILEXFER FileSetup(const std::string& name, TW_UINT16 format) {
  TW_SETUPFILEXFER setup{};
  std::strncpy(setup.FileName, name.c_str(), sizeof(setup.FileName) - 1);
  setup.Format = format;
  setup.VRefNum = -1;
  return setup;
}

int CountCalls(const Session& s, const std::string& name) {
  return static_cast<int>(std::count(s.source.calls.begin(), s.source.calls.end(), name));
}

// A session in state 4 with file transfers chosen and the file set up.
void OpenForFiles(Session& s, const TW_SETUPFILEXFER& setup) {
  s.source.script.moreUnits = true;
  s.source.script.moreFileFormats = {TWFF_JFIF};
  s.GoToState(4);
  s.source.SetIXferMech(TWSX_FILE);
  TW_SETUPFILEXFER record = setup;
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &record), TWRC_SUCCESS);
}

void Scan(Session& s) {
  ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
  s.source.dialog->PressScan();
  ASSERT_EQ(s.source.GetTwainState(), 6);
}

TW_UINT16 FileTransfer(Session& s) { return s.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr); }

std::vector<BYTE> MakeJpeg(const std::filesystem::path& folder, int width, int height) {
  return pelmo::test::CjpegPage(folder.string(), width, height, false);
}

TEST_F(FileTransfers, BmpFilesOfEveryDepth) {
  struct Case {
    const char* name;
    PageSpec page;
    uint32_t offBits;
    const char* type;
  } cases[] = {
      {"bilevel 13 wide", {TWPT_BW, 1, 13, 5, 5}, 62, "PseudoClass Gray"},
      {"grey 7 wide", {TWPT_GRAY, 8, 7, 5, 3}, 1078, "PseudoClass Gray"},
      {"colour 5 wide", {TWPT_RGB, 24, 5, 4, 4}, 54, "DirectClass sRGB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ScriptPage(s.source.script, c.page);
    const std::string name = TempName("scan.bmp");
    OpenForFiles(s, FileSetup(name, TWFF_BMP));
    Scan(s);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    EXPECT_EQ(s.source.GetTwainState(), 7);
    uint32_t offBits = 0;
    Dib dib = pelmo::test::ReadBmpFile(HostPath(name), &offBits);
    EXPECT_EQ(offBits, c.offBits);
    EXPECT_EQ(dib.width, c.page.width);
    EXPECT_EQ(dib.height, c.page.length);
    EXPECT_EQ(dib.xPelsPerMeter, 7874);
    for (int32_t y = 0; y < dib.height; ++y) {
      const BYTE* row = dib.Row(dib.height - 1 - y);
      std::vector<BYTE> expected = static_cast<TW_UINT32>(y) < c.page.lines ? ExpectedRow(c.page, y, dib.stride)
                                                                             : std::vector<BYTE>(dib.stride, 0xFF);
      EXPECT_EQ(std::vector<BYTE>(row, row + dib.stride), expected) << y;
    }
    EXPECT_EQ(RunTool("identify -format '%w %h %r' '" + HostPath(name) + "' 2>&1"),
              std::to_string(c.page.width) + " " + std::to_string(c.page.length) + " " + c.type);
    EXPECT_EQ(s.dsm.LiveAllocations(), 0u);  // the bitmap block went with the file
  }
}

TEST_F(FileTransfers, TheScanResolutionReachesTheFiles) {
  // 300 dots per inch, whatever unit the application reads it in.
  for (TW_UINT16 units : {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS}) {
    SCOPED_TRACE(units);
    Session s;
    ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 9, 4, 4});
    const std::string bmp = TempName("scan.bmp");
    OpenForFiles(s, FileSetup(bmp, TWFF_BMP));
    ASSERT_EQ(Outcome([&] { s.source.SetIXResolution(300.0f); }), kAccepted);
    ASSERT_EQ(Outcome([&] { s.source.SetIYResolution(100.0f); }), kAccepted);
    ASSERT_EQ(Outcome([&] { s.source.SetIUnits(units); }), kAccepted);
    Scan(s);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    Dib dib = pelmo::test::ReadBmpFile(HostPath(bmp));
    EXPECT_EQ(dib.xPelsPerMeter, 11811);
    EXPECT_EQ(dib.yPelsPerMeter, 3937);
    EXPECT_EQ(RunTool("identify -units PixelsPerInch -format '%[fx:round(resolution.x)] %[fx:round(resolution.y)]' '" +
                      HostPath(bmp) + "' 2>&1"),
              "300 100");
  }
}

class JfifTransfers : public FileTransfers {
 protected:
  // A session whose device delivers `stream` as its JPEG page, set up for a JFIF file.
  void Prepare(Session& s, const std::vector<BYTE>& stream, TW_UINT16 compression = TWCP_JPEG) {
    s.source.script.image = stream;
    s.source.script.describe = [compression](TW_IMAGEINFO& info) {
      info.Compression = compression;
      info.PixelType = TWPT_GRAY;
      info.BitsPerPixel = 8;
      info.ImageWidth = 40;
      info.ImageLength = 30;
    };
    s.source.script.maxChunk = 100;  // the head arrives in pieces
    OpenForFiles(s, FileSetup(name, TWFF_JFIF));
    ASSERT_EQ(Outcome([&] { s.source.SetIXResolution(300.0f); }), kAccepted);
    Scan(s);
  }
  std::string name = TempName("scan.jpg");
};

TEST_F(JfifTransfers, DensityOfTheScan) {
  std::vector<BYTE> jpeg = MakeJpeg(root.path(), 40, 30);
  ASSERT_GT(jpeg.size(), 20u);
  ASSERT_EQ(jpeg[3], 0xE0);  // cjpeg writes a JFIF marker
  // The same page without its JFIF marker: the file gets one.
  std::vector<BYTE> bare = jpeg;
  const size_t app0 = 2 + 2 + (bare[4] << 8 | bare[5]);
  bare.erase(bare.begin() + 2, bare.begin() + static_cast<long>(app0));
  for (const auto& stream : {jpeg, bare}) {
    Session s;
    Prepare(s, stream);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    const std::string path = HostPath(name);
    EXPECT_EQ(RunTool("identify -format '%w %h %x %y %U' '" + path + "' 2>&1"), "40 30 300 200 PixelsPerInch");
    // djpeg reads it, and its pixels are those of the device's stream.
    const std::string original = (root.path() / "original.jpg").string();
    std::ofstream(original, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), jpeg.size());
    EXPECT_EQ(RunTool("djpeg -pnm '" + path + "' | md5sum"), RunTool("djpeg -pnm '" + original + "' | md5sum"));
    EXPECT_EQ(RunTool("djpeg -pnm '" + path + "' | head -c 2"), "P5");
  }
}

TEST_F(JfifTransfers, PagesThatAreNotJpegData) {
  // Uncompressed rows: refused before a byte is read or the file is touched.
  {
    Session s;
    Prepare(s, std::vector<BYTE>(1200, 0x80), TWCP_NONE);
    std::ofstream(HostPath(name), std::ios::binary) << "kept";
    const int begun = CountCalls(s, "BeginTransfer");
    EXPECT_EQ(FileTransfer(s), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
    EXPECT_EQ(s.source.GetTwainState(), 6);
    EXPECT_EQ(CountCalls(s, "BeginTransfer"), begun);
    EXPECT_EQ(FileBytes(HostPath(name)), (std::vector<BYTE>{'k', 'e', 'p', 't'}));
    // The page is still there for a file it fits.
    TW_SETUPFILEXFER bmp = FileSetup(TempName("scan.bmp"), TWFF_BMP);
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &bmp), TWRC_SUCCESS);
    s.source.script.describe = nullptr;
    EXPECT_EQ(FileTransfer(s), TWRC_XFERDONE);
  }
  // Said to be JPEG, but without a start of image: no pixels reach the file, which stays as it
  // was.
  {
    Session s;
    Prepare(s, std::vector<BYTE>(1200, 0x80));
    EXPECT_EQ(FileTransfer(s), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
    EXPECT_EQ(FileBytes(HostPath(name)), (std::vector<BYTE>{'k', 'e', 'p', 't'}));
  }
}

TEST_F(FileTransfers, FilesThatCannotBeWritten) {
  struct Case {
    const char* name;
    TW_UINT16 format;
    std::string path;
    bool pageRead;  // the device's page was read before the failure
  } cases[] = {
      {"bitmap into a folder", TWFF_BMP, "", false},
      {"bitmap onto a full disk", TWFF_BMP, "/dev/full", true},
      {"JFIF onto a full disk", TWFF_JFIF, "/dev/full", true},
  };
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 4000, 300, 300});
    if (c.format == TWFF_JFIF) {
      s.source.script.image = MakeJpeg(root.path(), 40, 30);
      s.source.script.describe = [](TW_IMAGEINFO& info) { info.Compression = TWCP_JPEG; };
    }
    OpenForFiles(s, FileSetup(TempName("scan.bmp"), TWFF_BMP));
    // The device class may name any file; the set-up triplet would have refused these.
    const std::string path = c.path.empty() ? root.path().string() : c.path;
    s.source.SetSetupFileXfer(FileSetup(path, c.format));
    Scan(s);
    const int begun = CountCalls(s, "BeginTransfer");
    EXPECT_EQ(FileTransfer(s), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_FILEWRITEERROR);
    EXPECT_EQ(s.source.GetTwainState(), 6);
    EXPECT_EQ(CountCalls(s, "BeginTransfer"), begun + (c.pageRead ? 1 : 0));
    EXPECT_EQ(s.dsm.LiveAllocations(), 0u);
  }
}

// The files of the folder the transfers write into whose names the transfer made up.
std::vector<std::string> TemporaryFiles(const std::string& target) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(HostPath(target)).parent_path()))
    if (entry.path().filename().string().rfind("~twain-", 0) == 0) names.push_back(entry.path().filename().string());
  return names;
}

TEST_F(FileTransfers, ExistingFilesSurviveCancelAndFailure) {
  const std::vector<BYTE> jpeg = MakeJpeg(root.path(), 40, 30);
  const std::string earlier = "the application's earlier file";
  struct Format {
    const char* name;
    TW_UINT16 format;
    const char* file;
  } formats[] = {{"BMP", TWFF_BMP, "keep.bmp"},
                 {"JFIF", TWFF_JFIF, "keep.jpg"},
                 {"TIFF", TWFF_TIFF, "keep.tif"},
                 {"multi-page TIFF", TWFF_TIFFMULTI, "keepmulti.tif"}};
  struct Ending {
    const char* name;
    int call;
    bool cancel;
    TW_UINT16 rc;
  } endings[] = {{"cancel at the first Transfer", 0, true, TWRC_CANCEL},
                 {"cancel at a later Transfer", 2, true, TWRC_CANCEL},
                 {"failure at the first Transfer", 0, false, TWRC_FAILURE},
                 {"failure at a later Transfer", 2, false, TWRC_FAILURE}};
  for (const auto& f : formats) {
    for (const auto& e : endings) {
      SCOPED_TRACE(testing::Message() << f.name << ", " << e.name);
      Session s;
      ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 40, 30, 30});
      s.source.script.maxChunk = 100;  // several Transfer calls for every page
      if (f.format == TWFF_JFIF) {
        s.source.script.image = jpeg;
        s.source.script.describe = [](TW_IMAGEINFO& info) {
          info.Compression = TWCP_JPEG;
          info.ImageWidth = 40;
          info.ImageLength = 30;
        };
      }
      s.source.script.moreFileFormats = {TWFF_JFIF, TWFF_TIFFMULTI};
      const std::string name = TempName(f.file);
      std::ofstream(HostPath(name), std::ios::binary) << earlier;
      const std::vector<BYTE> before = FileBytes(HostPath(name));
      s.GoToState(4);
      s.source.SetIXferMech(TWSX_FILE);
      TW_SETUPFILEXFER setup = FileSetup(name, f.format);
      ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
      Scan(s);
      if (e.cancel)
        s.source.script.cancelAtCall = e.call;
      else
        s.source.script.failAtCall = e.call;
      EXPECT_EQ(FileTransfer(s), e.rc);
      EXPECT_EQ(s.source.GetTwainState(), 6);
      EXPECT_EQ(FileBytes(HostPath(name)), before);
      // Only a multi-page file stays open, beside the application's, for the next page.
      EXPECT_EQ(TemporaryFiles(name).size(), f.format == TWFF_TIFFMULTI ? 1u : 0u);
      // The transfers end (a multi-page file is closed): the file is still the application's.
      TW_PENDINGXFERS pending{};
      ASSERT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
      EXPECT_FALSE(s.source.GetTIFFFile().IsOpen());
      EXPECT_EQ(FileBytes(HostPath(name)), before);
      EXPECT_TRUE(TemporaryFiles(name).empty());
      EXPECT_EQ(s.dsm.LiveAllocations(), 0u);
    }
  }
}

TEST_F(FileTransfers, ReplacedFilesKeepTheirLinksAndPermissions) {
  namespace fs = std::filesystem;
  Session s;
  ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 7, 5, 5});
  const fs::path real = root.path() / "elsewhere" / "real.bmp";
  fs::create_directories(real.parent_path());
  std::ofstream(real, std::ios::binary) << "earlier";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::string name = TempName("linked.bmp");
  fs::create_symlink(real, HostPath(name));
  OpenForFiles(s, FileSetup(name, TWFF_BMP));
  Scan(s);
  ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
  EXPECT_TRUE(fs::is_symlink(HostPath(name)));
  EXPECT_EQ(RunTool("identify -format '%w %h' '" + real.string() + "' 2>&1"), "7 5");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(TemporaryFiles(name).empty());
  EXPECT_TRUE(TemporaryFiles(real.string()).empty());
}

TEST_F(FileTransfers, MultiPageFileKeepsItsPagesWhenALaterPageFails) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "failed");
    Session s;
    s.source.script.pendingImages = 3;
    ScriptPage(s.source.script, PageSpec{TWPT_GRAY, 8, 40, 30, 30});
    s.source.script.maxChunk = 100;
    s.source.script.moreFileFormats = {TWFF_TIFFMULTI};
    const std::string name = TempName("pages.tif");
    std::ofstream(HostPath(name), std::ios::binary) << "earlier";
    s.GoToState(4);
    s.source.SetIXferMech(TWSX_FILE);
    TW_SETUPFILEXFER setup = FileSetup(name, TWFF_TIFFMULTI);
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    Scan(s);
    ASSERT_EQ(FileTransfer(s), TWRC_XFERDONE);
    ASSERT_EQ(s.EndXfer(), TWRC_SUCCESS);
    if (cancel)
      s.source.script.cancelAtCall = 3;
    else
      s.source.script.failAtCall = 3;
    EXPECT_EQ(FileTransfer(s), cancel ? TWRC_CANCEL : TWRC_FAILURE);
    // The application gives up the rest: the file holds the page that was transferred.
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_FALSE(s.source.GetTIFFFile().IsOpen());
    EXPECT_TRUE(TemporaryFiles(name).empty());
    EXPECT_EQ(RunTool("identify -format '%w %h,' '" + HostPath(name) + "' 2>&1"), "40 30,");
    EXPECT_EQ(RunTool("tiffinfo '" + HostPath(name) + "' 2>&1 | grep -c 'TIFF Directory'"), "1");
  }
}

TEST_F(FileTransfers, SetupByStateAndMechanism) {
  struct Case {
    TW_UINT16 msg;
    std::vector<TW_INT32> states;
  } cases[] = {{MSG_GET, {4, 5, 6}},   {MSG_GETCURRENT, {4, 5, 6}}, {MSG_GETDEFAULT, {4, 5, 6}},
               {MSG_RESET, {4}},       {MSG_SET, {4, 5, 6}}};
  for (const auto& c : cases) {
    for (TW_INT32 state : {4, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << "msg " << c.msg << " state " << state);
      Session s;
      s.GoToState(4);
      s.source.SetIXferMech(TWSX_FILE);
      if (state >= 5) {
        ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
      }
      if (state >= 6) s.source.dialog->PressScan();
      if (state == 7) s.source.SetTwainState(7);
      TW_SETUPFILEXFER record = FileSetup(TempName("page.bmp"), TWFF_BMP);
      const bool allowed = std::find(c.states.begin(), c.states.end(), state) != c.states.end();
      EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, c.msg, &record), allowed ? TWRC_SUCCESS : TWRC_FAILURE);
      EXPECT_EQ(s.Condition(), allowed ? 0 : TWCC_SEQERROR);
      if (allowed && c.msg != MSG_SET) {
        EXPECT_STREQ(record.FileName, TempName("TWAIN.BMP").c_str());
      }
    }
  }
  // Another mechanism: a sequence error while files could be chosen, else a protocol error.
  Session s;
  s.GoToState(4);
  TW_SETUPFILEXFER record{};
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &record), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
  CTWAINEnumeration nativeOnly;
  nativeOnly.AddValue(CTWAINOneValue(TWSX_NATIVE, TWTY_UINT16), true, true);
  ASSERT_EQ(Outcome([&] { s.source.SetIXferMech(nativeOnly); }), kAccepted);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &record), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_QUERYSUPPORT, &record), TWRC_FAILURE);
}

TEST_F(FileTransfers, SetupNames) {
  Session s;
  s.GoToState(4);
  s.source.SetIXferMech(TWSX_FILE);
  // A new name: the file is created empty, the format becomes the current file format.
  const std::string created = TempName("new.tif");
  TW_SETUPFILEXFER record = FileSetup(created, TWFF_TIFF);
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &record), TWRC_SUCCESS);
  EXPECT_TRUE(std::filesystem::exists(HostPath(created)));
  EXPECT_EQ(std::filesystem::file_size(HostPath(created)), 0u);
  EXPECT_EQ(s.source.GetCurrentIImageFileFormat(), TWFF_TIFF);
  TW_SETUPFILEXFER current{};
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &current), TWRC_SUCCESS);
  EXPECT_STREQ(current.FileName, created.c_str());
  EXPECT_EQ(current.Format, TWFF_TIFF);
  // A format the source does not offer is refused before the file is touched.
  const std::string refused = TempName("refused.png");
  record = FileSetup(refused, TWFF_PNG);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &record), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
  EXPECT_FALSE(std::filesystem::exists(HostPath(refused)));
  // A name in a folder that does not exist.
  record = FileSetup("C:\\no such folder\\page.bmp", TWFF_BMP);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &record), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
  // A name that fills its field without an end is read inside the field.
  std::memset(record.FileName, 'a', sizeof(record.FileName));
  record.Format = TWFF_BMP;
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &record), TWRC_SUCCESS);
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &current), TWRC_SUCCESS);
  EXPECT_EQ(std::string(current.FileName), std::string(sizeof(current.FileName) - 1, 'a'));
  // Reset: the default again.
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &current), TWRC_SUCCESS);
  EXPECT_STREQ(current.FileName, TempName("TWAIN.BMP").c_str());
  EXPECT_EQ(current.Format, TWFF_BMP);
}

TEST_F(FileTransfers, DecodeJpegFileByMechanism) {
  std::vector<BYTE> jpeg = MakeJpeg(root.path(), 40, 30);
  const std::string path = (root.path() / "page.jpg").string();
  Session s;
  s.GoToState(4);
  std::string message;
  struct Case {
    TW_UINT16 mechanism;
    bool topDown;
  } cases[] = {{TWSX_NATIVE, false}, {TWSX_MEMORY, true}};
  for (const auto& c : cases) {
    s.source.SetIXferMech(c.mechanism);
    HGLOBAL dib = nullptr;
    ASSERT_TRUE(s.source.DecodeJpegFile(path, &dib, nullptr, message)) << message;
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(dib));
    Dib parsed = pelmo::test::ReadDib(data, GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    EXPECT_EQ(parsed.width, 40);
    EXPECT_EQ(parsed.height, 30);
    // The first row in memory is the top (black) of the page only for memory transfers.
    ASSERT_FALSE(parsed.pixels.empty());
    if (c.topDown)
      EXPECT_LT(parsed.Row(0)[0], 20);
    else
      EXPECT_GT(parsed.Row(0)[0], 235);
  }
  s.source.SetIXferMech(TWSX_FILE);
  const std::string bmp = TempName("decoded.bmp");
  s.source.SetSetupFileXfer(FileSetup(bmp, TWFF_BMP));
  ASSERT_TRUE(s.source.DecodeJpegFile(path, nullptr, nullptr, message)) << message;
  EXPECT_EQ(RunTool("identify -format '%w %h' '" + HostPath(bmp) + "' 2>&1"), "40 30");
  EXPECT_FALSE(s.source.DecodeJpegFile((root.path() / "missing.jpg").string(), nullptr, nullptr, message));
  EXPECT_FALSE(message.empty());
}

}  // namespace
