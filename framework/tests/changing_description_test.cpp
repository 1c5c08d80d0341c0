// A device that changes the image description while the page is read (longer, shorter, wider,
// narrower, at the end or half-way): TIFF, native and memory transfers end in bounded time, and
// what they deliver is read back by libtiff and ImageMagick.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "fake_device.h"
#include "pages.h"
#include "win32/memory.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FileBytes;
using pelmo::test::HostPath;
using pelmo::test::PageSpec;
using pelmo::test::RunTool;
using pelmo::test::ScriptPage;
using pelmo::test::Session;
using pelmo::test::TempName;

namespace {

// A transfer that never ends would hang the suite: the process is ended instead after a minute,
// which fails the test.
class Deadline {
 public:
  Deadline() { alarm(60); }
  ~Deadline() { alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

// The page the device delivers: grey, 16 wide, 4 lines, described as 16 x 4 at first.
const PageSpec kPage{TWPT_GRAY, 8, 16, 4, 4};

struct Change {
  const char* name;
  // Applied after the Transfer call `call` (-1: when the device has delivered its last data).
  int call;
  TW_INT32 width, length;  // the description's new width and length
};

const Change kChanges[] = {
    {"longer at the end", -1, 16, 8},
    {"shorter at the end", -1, 16, 2},
    {"longer half-way", 0, 16, 6},
    {"shorter half-way", 1, 16, 3},
    {"wider at the end", -1, 24, 4},
    {"narrower at the end", -1, 8, 4},
    {"wider and longer at the end", -1, 20, 9},
};

// Scripts the page with one line per Transfer call and the change.
void ScriptChange(Session& s, const Change& change) {
  ScriptPage(s.source.script, kPage);
  s.source.script.maxChunk = kPage.LineLength();
  auto apply = [change](TW_IMAGEINFO& info) {
    info.ImageWidth = change.width;
    info.ImageLength = change.length;
  };
  if (change.call < 0)
    s.source.script.describeAtEnd = apply;
  else
    s.source.script.describeAfterCall = [change, apply](int call, TW_IMAGEINFO& info) {
      if (call == change.call) apply(info);
    };
}

// The bytes of the device's page, padded with white (0xFF) or cut to `n`.
std::vector<BYTE> DeviceBytes(size_t n) {
  std::vector<BYTE> bytes;
  for (TW_UINT32 y = 0; y < kPage.lines; ++y)
    for (TW_UINT32 i = 0; i < kPage.LineLength(); ++i) bytes.push_back(pelmo::test::PatternByte(y, i));
  bytes.resize(n, 0xFF);
  return bytes;
}

// The first page of a TIFF file as libtiff reads it: width, length and the rows.
struct TiffPage {
  uint32_t width = 0, length = 0;
  std::vector<BYTE> pixels;
};

TiffPage ReadFirstPage(const std::string& path) {
  TiffPage page;
  TIFFSetWarningHandler(nullptr);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) {
    ADD_FAILURE() << "libtiff cannot open " << path;
    return page;
  }
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.length);
  std::vector<BYTE> row(static_cast<size_t>(TIFFScanlineSize(tif)));
  for (uint32_t y = 0; y < page.length; ++y) {
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0) {
      ADD_FAILURE() << "row " << y << " unreadable";
      break;
    }
    page.pixels.insert(page.pixels.end(), row.begin(), row.end());
  }
  TIFFClose(tif);
  return page;
}

// Sets the session up for a TIFF file transfer into `name` and scans: state 6.
void ScanToTiff(Session& s, const std::string& name) {
  s.GoToState(4);
  s.source.SetIXferMech(TWSX_FILE);
  TW_SETUPFILEXFER setup{};
  std::strncpy(setup.FileName, name.c_str(), sizeof(setup.FileName) - 1);
  setup.Format = TWFF_TIFF;
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
  ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
  s.source.dialog->PressScan();
  ASSERT_EQ(s.source.GetTwainState(), 6);
}

class ChangingDescription : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

TEST_F(ChangingDescription, TiffPagesFollowTheLastDescription) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    Session s;
    ScriptChange(s, change);
    const std::string name = TempName("changing.tif");
    ScanToTiff(s, name);
    {
      Deadline deadline;
      ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
    }
    // The page has the last description's size: the device's bytes as rows of its width, cut,
    // or made up with white.
    const TiffPage page = ReadFirstPage(HostPath(name));
    EXPECT_EQ(page.width, static_cast<uint32_t>(change.width));
    EXPECT_EQ(page.length, static_cast<uint32_t>(change.length));
    EXPECT_EQ(page.pixels, DeviceBytes(static_cast<size_t>(change.width) * change.length));
    EXPECT_EQ(RunTool("identify -format '%w %h' '" + HostPath(name) + "' 2>&1"),
              std::to_string(change.width) + " " + std::to_string(change.length));
  }
}

TEST_F(ChangingDescription, TiffPagesBeyondAFileFail) {
  // Lengths and widths whose page a classic TIFF file cannot hold: the transfer fails at once and
  // the file named stays as it was.
  struct Case {
    const char* name;
    TW_INT32 width, length;
  } cases[] = {{"longest length", 16, 0x7FFFFFFF}, {"widest width", 0x7FFFFFFF, 4}, {"both", 0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    ScriptChange(s, Change{c.name, -1, c.width, c.length});
    const std::string name = TempName("huge.tif");
    std::ofstream(HostPath(name), std::ios::binary) << "earlier";
    ScanToTiff(s, name);
    {
      Deadline deadline;
      EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_FAILURE);
    }
    EXPECT_EQ(s.Condition(), TWCC_BUMMER);
    EXPECT_EQ(FileBytes(HostPath(name)), (std::vector<BYTE>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  }
}

TEST_F(ChangingDescription, NativeBitmapsKeepTheirGeometry) {
  // The bitmap is laid out as the page was described when it began; its header always says
  // what the block holds.
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    Session s;
    ScriptChange(s, change);
    s.GoToState(6);
    TW_HANDLE handle = nullptr;
    {
      Deadline deadline;
      ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    }
    ASSERT_TRUE(s.dsm.Owns(handle));
    const size_t size = s.dsm.SizeOf(handle);
    const BYTE* data = static_cast<const BYTE*>(GlobalLock(handle));
    const pelmo::test::Dib dib = pelmo::test::ReadDib(data, size);
    const std::string path = (root.path() / "native.bmp").string();
    pelmo::test::WriteBmpFile(path, data, size);
    GlobalUnlock(handle);
    s.dsm.Free(handle);
    EXPECT_EQ(dib.width, kPage.width);
    EXPECT_EQ(dib.height, kPage.length);
    EXPECT_EQ(size, 40 + 4 * 256 + static_cast<size_t>(dib.stride) * kPage.length);
    for (int32_t y = 0; y < dib.height; ++y) {
      const BYTE* row = dib.Row(dib.height - 1 - y);
      EXPECT_EQ(std::vector<BYTE>(row, row + dib.stride), pelmo::test::ExpectedRow(kPage, y, dib.stride)) << y;
    }
    EXPECT_EQ(RunTool("identify -format '%w %h' '" + path + "' 2>&1"), "16 4");
  }
}

TEST_F(ChangingDescription, MemoryStripsEndWithTheDescription) {
  // Strips follow the description read at the start of every strip: rows of a page described
  // longer are made up with white, a page described shorter before its rows went out ends there;
  // a change told with the last rows comes after the strip that ended the page.
  struct Expected {
    const char* change;
    TW_UINT32 rows;
  } expected[] = {{"longer at the end", 4},        {"shorter at the end", 4},  {"longer half-way", 6},
                  {"shorter half-way", 3},         {"wider at the end", 4},    {"narrower at the end", 4},
                  {"wider and longer at the end", 4}};
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    TW_UINT32 rowsWanted = 0;
    for (const auto& e : expected)
      if (std::string(e.change) == change.name) rowsWanted = e.rows;
    Session s;
    ScriptChange(s, change);
    s.GoToState(6);
    s.source.SetIXferMech(TWSX_MEMORY);
    std::vector<BYTE> rows;
    TW_UINT16 rc = TWRC_SUCCESS;
    std::vector<BYTE> buffer(65536);
    {
      Deadline deadline;
      for (int strips = 0; rc == TWRC_SUCCESS && strips < 100; ++strips) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        strip.Memory.TheMem = buffer.data();
        rc = s.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
        EXPECT_EQ(+strip.BytesPerRow, 16u);
        EXPECT_EQ(+strip.YOffset, rows.size() / 16);
        rows.insert(rows.end(), buffer.begin(), buffer.begin() + strip.BytesWritten);
      }
    }
    ASSERT_EQ(rc, TWRC_XFERDONE);
    EXPECT_EQ(rows, DeviceBytes(16u * rowsWanted));
    // The rows make a grey picture ImageMagick reads.
    const std::string path = (root.path() / "strips.pgm").string();
    std::ofstream out(path, std::ios::binary);
    out << "P5\n16 " << rows.size() / 16 << "\n255\n";
    out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    out.close();
    EXPECT_EQ(RunTool("identify -format '%w %h' '" + path + "' 2>&1"), "16 " + std::to_string(rowsWanted));
  }
}

}  // namespace
