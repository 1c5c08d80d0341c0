// WIA acquisitions of both generations through the WIA service stand-in, with the real scan
// session over the scanner emulator: pages, their bitmaps, progress, cancel, skip and the
// feeder running empty.
#include <cstring>

#include "DriverStatus.h"
#include "acquisition_fixture.h"

using emulator::Fault;
using emulator::FaultKind;

namespace {

constexpr LONG kRawImageSize = 1100 * 108;  // 848 x 1100 bilevel rows of 108 bytes

uint32_t U32(const std::vector<BYTE>& b, size_t at) { return Escape::Load<uint32_t>(b.data() + at); }

// A memory bitmap (information header first) with a file header in front.
std::vector<BYTE> AsFile(const std::vector<BYTE>& memoryBitmap) {
  std::vector<BYTE> file(14, 0);
  file[0] = 'B';
  file[1] = 'M';
  Escape::Store<uint32_t>(file.data() + 2, static_cast<uint32_t>(14 + memoryBitmap.size()));
  const uint16_t bits = Escape::Load<uint16_t>(memoryBitmap.data() + 14);
  const uint32_t palette = bits == 1 ? 8 : bits == 8 ? 1024 : 0;
  Escape::Store<uint32_t>(file.data() + 10, 14 + 40 + palette);
  file.insert(file.end(), memoryBitmap.begin(), memoryBitmap.end());
  return file;
}

// The pages with data: a stream requested before the feeder ran empty stays empty.
std::vector<std::vector<BYTE>> Filled(const wia::TransferResult& r) {
  std::vector<std::vector<BYTE>> pages;
  for (const auto& p : r.pages)
    if (!p.empty()) pages.push_back(p);
  return pages;
}

// The page's image header claims this many lines.
Fault LyingLines(uint16_t lines) {
  Fault lie = ReadFault(FaultKind::LyingHeader, 0x01);
  lie.headerPixels = 848;
  lie.headerLines = lines;
  return lie;
}

Fault ScanFault(emulator::Sense sense, uint32_t skip) {
  Fault f;
  f.kind = FaultKind::CheckCondition;
  f.opcode = 0x1B;
  f.skip = skip;
  f.sense = sense;
  return f;
}

}  // namespace

class Wia2Acquisition : public AcquisitionFixture {
 protected:
  void SetUp() override {
    AcquisitionFixture::SetUp();
    Open(true);
  }
};

TEST_F(Wia2Acquisition, SimplexPagesAreBilevelBmpFiles) {
  SetJob(false, 2);
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 2u);
  EXPECT_EQ(ScanAndMode(), (std::vector<std::string>{"MODE 20", "MODE 80", "MODE 00", "SCAN 00", "SCAN 00",
                                                      "MODE 20", "MODE 80"}));
  for (size_t i = 0; i < r.pages.size(); ++i) {
    const auto& bmp = r.pages[i];
    ASSERT_EQ(bmp.size(), 62u + kRawImageSize);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(U32(bmp, 2), 118862u);
    EXPECT_EQ(U32(bmp, 10), 62u);
    EXPECT_EQ(U32(bmp, 14), 40u);
    EXPECT_EQ(U32(bmp, 14 + 20), static_cast<uint32_t>(kRawImageSize));
    EXPECT_EQ(U32(bmp, 14 + 24), 3938u);
    EXPECT_EQ(U32(bmp, 14 + 28), 3938u);
    EXPECT_EQ(U32(bmp, 54), 0u) << "black first";
    EXPECT_EQ(U32(bmp, 58), 0x00FFFFFFu) << "then white";
    EXPECT_EQ(Identify(bmp, "wia2_simplex"), "848 1100 1 100 100");
    EXPECT_TRUE(Upright(bmp, "wia2_simplex"));
  }
  // Progress after every write: the head, then the rows in pieces of 64 KB, up to 100.
  ASSERT_EQ(r.messages.size(), 2u * 3u);
  EXPECT_EQ(r.messages[0].lMessage, WIA_TRANSFER_MSG_STATUS);
  EXPECT_EQ(r.messages[0].ulTransferredBytes, 62u);
  EXPECT_EQ(r.messages[0].lPercentComplete, 0);
  EXPECT_EQ(r.messages[1].ulTransferredBytes, 62u + 65536u);
  EXPECT_EQ(r.messages[1].lPercentComplete, static_cast<LONG>((62u + 65536u) * 100u / 118862u));
  EXPECT_EQ(r.messages[2].ulTransferredBytes, 118862u);
  EXPECT_EQ(r.messages[2].lPercentComplete, 100);
  EXPECT_EQ(r.messages[3].ulTransferredBytes, 62u) << "a new record for every page";
}

struct DuplexCase {
  LONG pages;
  size_t delivered;
  std::vector<std::string> scans;  // SCAN commands only
};

void PrintTo(const DuplexCase& c, std::ostream* os) { *os << "pages_" << c.pages; }

class Wia2Duplex : public Wia2Acquisition, public ::testing::WithParamInterface<DuplexCase> {};

TEST_P(Wia2Duplex, SidesOfASheetAreTwoPages) {
  const DuplexCase& c = GetParam();
  SetJob(true, c.pages);
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  EXPECT_EQ(Filled(r).size(), c.delivered);
  std::vector<std::string> scans, all = ScanAndMode();
  for (const auto& s : all)
    if (s.rfind("SCAN", 0) == 0) scans.push_back(s);
  EXPECT_EQ(scans, c.scans);
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "MODE 20");
  EXPECT_EQ(all.back(), "MODE 80");
  for (const auto& bmp : Filled(r)) EXPECT_EQ(Identify(bmp, "wia2_duplex"), "848 1100 1 100 100");
}

INSTANTIATE_TEST_SUITE_P(
    Pages, Wia2Duplex,
    ::testing::Values(DuplexCase{2, 2, {"SCAN 00 40"}}, DuplexCase{1, 1, {"SCAN 00 40"}},
                      // Every sheet: three sheets, six pages; the empty feeder then ends the job.
                      DuplexCase{0, 6, {"SCAN 00 40", "SCAN 00 40", "SCAN 00 40", "SCAN 00 40"}}),
    [](const auto& i) { return i.param.pages ? std::to_string(i.param.pages) + "_pages" : std::string("every_sheet"); });

TEST_F(Wia2Acquisition, AllSheetsOfASimplexJobEndWithTheFeeder) {
  SetJob(false, 0);
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  EXPECT_EQ(Filled(r).size(), 3u);
  EXPECT_EQ(r.streamRequests.size(), 4u) << "the fourth stream found the feeder empty";
}

struct ColourCase {
  LONG dataType;
  uint32_t headSize;
  const char* depth;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << "type_" << c.dataType; }

class Wia2Colour : public Wia2Acquisition, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(Wia2Colour, DecodedPagesKeepTheirHeaderAndPalette) {
  SetJob(false, 1);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, GetParam().dataType), S_OK);
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  const auto& bmp = r.pages[0];
  ASSERT_GT(bmp.size(), GetParam().headSize);
  EXPECT_EQ(U32(bmp, 10), GetParam().headSize);
  EXPECT_EQ(U32(bmp, 2), bmp.size());
  EXPECT_EQ(U32(bmp, 2), GetParam().headSize + U32(bmp, 14 + 20));
  EXPECT_TRUE(Upright(bmp, "wia2_colour"));
  const std::string id = Identify(bmp, "wia2_colour");
  EXPECT_EQ(id.substr(0, id.find(' ', id.find(' ', id.find(' ') + 1) + 1)), std::string("848 1100 ") + GetParam().depth);
}

INSTANTIATE_TEST_SUITE_P(Types, Wia2Colour,
                         ::testing::Values(ColourCase{WIA_DATA_GRAYSCALE, 1078, "8"}),
                         [](const auto& i) { return std::string(i.param.depth) + "_bits"; });

// Colour pages of both generations show the document's colour patches where they lie on the
// paper: red where the red patch is, not blue.
struct TrueColourCase {
  const char* name;
  bool wia2;
  LONG dpi;
};

void PrintTo(const TrueColourCase& c, std::ostream* os) { *os << c.name; }

class TrueColour : public AcquisitionFixture, public ::testing::WithParamInterface<TrueColourCase> {};

TEST_P(TrueColour, PatchesKeepTheirColours) {
  Open(GetParam().wia2);
  if (!GetParam().wia2) {
    ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
  }
  SetJob(false, 1);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_COLOR), S_OK);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPS_XRES, GetParam().dpi), S_OK);
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  const std::vector<BYTE> bmp = GetParam().wia2 ? r.pages[0] : AsFile(r.pages[0]);
  const uint32_t width = static_cast<uint32_t>(GetParam().dpi) * 848 / 100;
  const uint32_t height = static_cast<uint32_t>(GetParam().dpi) * 1100 / 100;
  ASSERT_EQ(bmp.size(), 54u + height * width * 3);
  EXPECT_EQ(PatchesMismatch(bmp, static_cast<uint32_t>(GetParam().dpi)), "");
  // The paper's white around the patches, as a sanity check of the places read.
  const std::array<int, 3> paper = BmpRgbAt(bmp, width / 2, height - 2);
  EXPECT_GT(paper[0], 200);
  EXPECT_GT(paper[2], 200);
}

INSTANTIATE_TEST_SUITE_P(Generations, TrueColour,
                         ::testing::Values(TrueColourCase{"Wia1At100", false, 100},
                                           TrueColourCase{"Wia1At300", false, 300},
                                           TrueColourCase{"Wia2At100", true, 100},
                                           TrueColourCase{"Wia2At300", true, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Wia2Acquisition, ADecodedColourPageHasThe54ByteHead) {
  SetJob(false, 1);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_COLOR), S_OK);
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  const auto& bmp = r.pages[0];
  constexpr uint32_t kImage = 848 * 3 * 1100;
  ASSERT_EQ(bmp.size(), 54u + kImage);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(U32(bmp, 2), 54u + kImage);  // file size
  EXPECT_EQ(U32(bmp, 6), 0u);
  EXPECT_EQ(U32(bmp, 10), 54u);  // no palette
  EXPECT_EQ(U32(bmp, 14), 40u);
  EXPECT_EQ(U32(bmp, 18), 848u);
  EXPECT_EQ(U32(bmp, 22), 1100u);  // bottom-up
  EXPECT_EQ(Escape::Load<uint16_t>(bmp.data() + 26), 1);
  EXPECT_EQ(Escape::Load<uint16_t>(bmp.data() + 28), 24);
  EXPECT_EQ(U32(bmp, 30), 0u);  // no compression
  EXPECT_EQ(U32(bmp, 34), kImage);
  // The decoder's pixels per metre for the scanner's 100 dpi, within its rounding.
  EXPECT_NEAR(U32(bmp, 38), 3937, 40);
  EXPECT_NEAR(U32(bmp, 42), 3937, 40);
  EXPECT_TRUE(Upright(bmp, "wia2_colour24"));
  const std::string id = Identify(bmp, "wia2_colour24");
  EXPECT_EQ(id.substr(0, 10), "848 1100 8") << id;
}

TEST_F(Wia2Acquisition, SkippedStreamsScanNoPage) {
  SetJob(false, 2);
  wia::TransferOptions options;
  options.skipStreams = {1};
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire(options);
  EXPECT_EQ(r.result, S_OK);
  EXPECT_EQ(r.streamRequests.size(), 2u);
  EXPECT_EQ(r.pages.size(), 1u) << "the second request got the first page";
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SCAN 00"), 1);

  // Skipping the last page ends the acquisition as a success.
  options.skipStreams = {2};
  r = Acquire(options);
  EXPECT_EQ(r.result, S_OK);
  EXPECT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.streamRequests.size(), 2u);
}

TEST_F(Wia2Acquisition, CancelThroughTheStreamRequest) {
  SetJob(false, 3);
  wia::TransferOptions options;
  options.cancelAtStream = 2;
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire(options);
  EXPECT_EQ(r.result, S_FALSE);
  EXPECT_EQ(r.pages.size(), 1u);
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SCAN 00"), 1);
  EXPECT_EQ(all[all.size() - 2], "MODE 20");
  EXPECT_EQ(all.back(), "MODE 80");
}

TEST_F(Wia2Acquisition, AFailedStatusMessageEndsTheAcquisition) {
  SetJob(false, 2);
  wia::TransferOptions options;
  options.messageAnswer = E_ABORT;
  wia::TransferResult r = Acquire(options);
  EXPECT_EQ(r.result, E_ABORT);
  EXPECT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.streamRequests.size(), 1u);
}

TEST_F(Wia2Acquisition, PaperEmptyAtALaterSheetIsTheEndOfMedia) {
  SetJob(false, 3);
  f_.scanner().AddFault(ScanFault(emulator::sense::PaperEmpty(), 1));
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  EXPECT_EQ(Filled(r).size(), 1u);
}

TEST_F(Wia2Acquisition, PaperJamFailsTheAcquisition) {
  SetJob(false, 3);
  f_.scanner().AddFault(ScanFault(emulator::sense::PaperJam(), 1));
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, DriverStatus::kPaperJam);
  EXPECT_EQ(Filled(r).size(), 1u);
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(all.back(), "MODE 80");
}

TEST_F(Wia2Acquisition, AHeaderClaimingMoreRowsThanThePageHoldsIsCut) {
  SetJob(false, 1);
  f_.scanner().AddFault(LyingLines(40000));
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(r.pages[0].size(), 62u + kRawImageSize);
  EXPECT_EQ(Identify(r.pages[0], "wia2_lying"), "848 1100 1 100 100");
}

class EmptyFeederAcquisition : public AcquisitionFixture {
 protected:
  EmptyFeederAcquisition() : AcquisitionFixture(WithSheets(0)) {}
};

TEST_F(EmptyFeederAcquisition, PaperEmptyAtTheFirstPageIsAnError) {
  for (bool wia2 : {true, false}) {
    device_.reset();
    Open(wia2);
    SetJob(false, 1);
    if (!wia2) {
      ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
    }
    wia::TransferResult r = Acquire();
    EXPECT_EQ(r.result, DriverStatus::kPaperEmpty) << wia2;
    EXPECT_TRUE(Filled(r).empty());
    EXPECT_EQ(r.deviceError, 0);
  }
}

class Wia1Acquisition : public AcquisitionFixture {
 protected:
  void SetUp() override {
    AcquisitionFixture::SetUp();
    Open(false);
  }
  void SetTymed(LONG tymed) { ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, tymed), S_OK); }
};

TEST_F(Wia1Acquisition, CallbackPagesAreMemoryBitmaps) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 2);
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  EXPECT_EQ(r.deviceError, 0);
  ASSERT_EQ(r.pages.size(), 2u);
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SCAN 00"), 2);
  EXPECT_EQ(all.back(), "MODE 20") << "a normal end stops the feeder only";
  for (const auto& page : r.pages) {
    ASSERT_EQ(page.size(), 48u + kRawImageSize);
    EXPECT_EQ(U32(page, 24), 3938u);
    EXPECT_EQ(U32(page, 28), 3938u);
    EXPECT_EQ(Identify(AsFile(page), "wia1_callback"), "848 1100 1 100 100");
    EXPECT_TRUE(Upright(AsFile(page), "wia1_callback"));
  }
  // Each page: the header at percent 0, the data in pieces with a rising percent below 96, and
  // the service's end of page with the page count.
  LONG previous = 0;
  int newPages = 0;
  for (const auto& c : r.callbacks) {
    if (c.reason == IT_MSG_NEW_PAGE) {
      EXPECT_EQ(c.reserved, ++newPages);
      previous = 0;
      continue;
    }
    EXPECT_EQ(c.reason, IT_MSG_DATA);
    EXPECT_EQ(c.status, IT_STATUS_TRANSFER_TO_CLIENT);
    EXPECT_GE(c.percent, previous);
    EXPECT_LE(c.percent, 95);
    EXPECT_LE(c.length, 65536);
    previous = c.percent;
  }
  EXPECT_EQ(newPages, 2);
  EXPECT_EQ(previous, 0);
}

TEST_F(Wia1Acquisition, DuplexCallbackPagesComeFromOneScan) {
  SetTymed(TYMED_CALLBACK);
  SetJob(true, 2);
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 2u);
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SCAN 00 40"), 1);
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const std::string& s) { return s.rfind("SCAN", 0) == 0; }), 1);
  for (const auto& page : r.pages) EXPECT_EQ(Identify(AsFile(page), "wia1_duplex"), "848 1100 1 100 100");
}

TEST_F(Wia1Acquisition, GreyPagesAreUpright) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 1);
  ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_GRAYSCALE), S_OK);
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(Identify(AsFile(r.pages[0]), "wia1_grey"), "848 1100 8 100 100");
  EXPECT_TRUE(Upright(AsFile(r.pages[0]), "wia1_grey"));
}

TEST_F(Wia1Acquisition, TheDriversOwnBufferIsFreedAgain) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 1);
  wia::TransferOptions options;
  options.serviceAllocatesBuffer = false;
  wia::TransferResult r = Acquire(options);
  EXPECT_EQ(r.result, S_OK);
  EXPECT_TRUE(r.driverAllocatedBufferFreed);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(Identify(AsFile(r.pages[0]), "wia1_own"), "848 1100 1 100 100");
}

TEST_F(Wia1Acquisition, AFileTransferIsOnePageWithStatusMessages) {
  SetTymed(TYMED_FILE);
  SetJob(true, 2);
  wia::TransferOptions options;
  const std::string path = ScratchPath("wia1_file_transfer");
  options.file = std::u16string(path.begin(), path.end());
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire(options);
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  EXPECT_EQ(Identify(r.pages[0], "wia1_file"), "848 1100 1 100 100");
  EXPECT_EQ(U32(r.pages[0], 14 + 24), 3938u);
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SCAN 00 40"), 1);
  ASSERT_FALSE(r.callbacks.empty());
  for (const auto& c : r.callbacks) {
    EXPECT_EQ(c.reason, IT_MSG_STATUS);
    EXPECT_EQ(c.length, 0);
    EXPECT_LE(c.percent, 95);
  }
}

TEST_F(Wia1Acquisition, CancelThroughTheDataCallback) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 3);
  wia::TransferOptions options;
  options.cancelAtCallback = 3;  // the second data piece of the first page
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire(options);
  EXPECT_EQ(r.result, S_FALSE);
  EXPECT_EQ(r.deviceError, 0);
  EXPECT_EQ(r.callbacks.size(), 3u) << "nothing more after the cancel";
  std::vector<std::string> all = ScanAndMode();
  EXPECT_EQ(std::count(all.begin(), all.end(), "SCAN 00"), 1);
  EXPECT_EQ(all.back(), "MODE 20");
}

TEST_F(Wia1Acquisition, PaperEmptyAtALaterSheetIsTheEndOfMedia) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 3);
  f_.scanner().AddFault(ScanFault(emulator::sense::PaperEmpty(), 1));
  f_.scanner().ClearCommands();
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, DriverStatus::kEndOfMedia);
  EXPECT_EQ(r.deviceError, 0);
  EXPECT_EQ(r.pages.size(), 1u);
  std::vector<std::string> all = ScanAndMode();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "MODE 20");
  EXPECT_EQ(all.back(), "MODE 80");
}

TEST_F(Wia1Acquisition, AllSheetsEndWithTheEndOfTheJob) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 0);
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, DriverStatus::kEndOfMedia);
  EXPECT_EQ(r.deviceError, 0);
  EXPECT_EQ(r.pages.size(), 3u);
}

TEST_F(Wia1Acquisition, AShortPageIsPaddedWithBlankRowsBeforeItsData) {
  // The page's header claims 1000 lines; the service expects 1100.
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 1);
  f_.scanner().AddFault(LyingLines(1000));
  wia::TransferResult r = Acquire();
  EXPECT_EQ(r.result, S_OK);
  ASSERT_EQ(r.pages.size(), 1u);
  const auto& page = r.pages[0];
  ASSERT_EQ(page.size(), 48u + kRawImageSize);
  // The bottom 100 rows of the bitmap are the missing ones.
  for (size_t i = 48; i < 48 + 100 * 108; ++i) ASSERT_EQ(page[i], 0) << i;
  EXPECT_EQ(r.callbacks[1].length, 100 * 108) << "the blank rows come right after the header";
}

TEST_F(Wia1Acquisition, PercentagesAreBoundedAndDoNotOverflow) {
  EXPECT_EQ(CallbackPercent(0, 1000), 0);
  EXPECT_EQ(CallbackPercent(500, 1000), 50);
  EXPECT_EQ(CallbackPercent(2000, 1000), 95);
  EXPECT_EQ(CallbackPercent(10, 0), 0);
  EXPECT_EQ(StreamPercent(0, 0), 1);
  // 50 MB of 100 MB: in 32-bit arithmetic the product would wrap.
  EXPECT_EQ(StreamPercent(50000000, 100000000), 50);
  EXPECT_EQ(StreamPercent(4000000000ull, 4000000000ull), 100);
  EXPECT_EQ(PixelsPerMetre(100), 3938);
  EXPECT_EQ(PixelsPerMetre(300), 11812);
}

// drvAcquireItemData called directly with a transfer context the test builds.
class Wia1DirectAcquisition : public Wia1Acquisition {
 protected:
  struct Recorder final : IWiaMiniDrvCallBack {
    HRESULT QueryInterface(REFIID iid, void** object) override {
      return AnswerQuery(static_cast<IWiaMiniDrvCallBack*>(this), IID_IWiaMiniDrvCallBack, iid, object);
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT MiniDrvCallback(LONG reason, LONG, LONG, LONG, LONG length, PMINIDRV_TRANSFER_CONTEXT, LONG) override {
      calls.push_back({reason, length});
      return S_OK;
    }
    std::vector<std::pair<LONG, LONG>> calls;
  };

  // The context as the service prepares it for the feeder's current settings.
  MINIDRV_TRANSFER_CONTEXT Prepare() {
    MINIDRV_TRANSFER_CONTEXT t{};
    t.lSize = sizeof t;
    LONG error = 0;
    EXPECT_EQ(f_.driver().drvWriteItemProperties(feeder_->Context(), 0, &t, &error), S_OK);
    EXPECT_EQ(wiasGetImageInformation(feeder_->Context(), WIAS_INIT_CONTEXT, &t), S_OK);
    t.pIWiaMiniDrvCallBack = &recorder_;
    t.hFile = reinterpret_cast<LONG_PTR>(INVALID_HANDLE_VALUE);
    return t;
  }

  Recorder recorder_;
};

TEST_F(Wia1DirectAcquisition, AShortPageInAFileBufferLeavesNoStaleRows) {
  SetTymed(TYMED_FILE);
  SetJob(false, 1);
  f_.scanner().AddFault(LyingLines(1000));
  MINIDRV_TRANSFER_CONTEXT t = Prepare();
  // A buffer that still holds an earlier page.
  std::vector<BYTE> buffer(static_cast<size_t>(t.lItemSize), 0xCD);
  t.pTransferBuffer = buffer.data();
  t.lBufferSize = static_cast<LONG>(buffer.size());
  t.bClassDrvAllocBuf = TRUE;
  LONG error = -1;
  EXPECT_EQ(f_.driver().drvAcquireItemData(feeder_->Context(), 0, &t, &error), S_OK);
  EXPECT_EQ(error, 0);
  const size_t header = static_cast<size_t>(t.lHeaderSize);
  ASSERT_EQ(header, 62u);
  for (size_t i = header; i < header + 100 * 108; ++i) ASSERT_EQ(buffer[i], 0) << i;
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0xCD), 0) << "every byte is this page's";
}

TEST_F(Wia1DirectAcquisition, ALongPageLosesItsFirstRows) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 1);
  MINIDRV_TRANSFER_CONTEXT t = Prepare();
  // The service expects 1000 of the window's 1100 lines.
  ASSERT_EQ(wiasWritePropLong(feeder_->Context(), WIA_IPA_NUMBER_OF_LINES, 1000), S_OK);
  std::vector<BYTE> buffer(65536, 0);
  t.pTransferBuffer = buffer.data();
  t.lBufferSize = static_cast<LONG>(buffer.size());
  t.bClassDrvAllocBuf = TRUE;
  LONG error = -1;
  EXPECT_EQ(f_.driver().drvAcquireItemData(feeder_->Context(), 0, &t, &error), S_OK);
  LONG data = 0;
  for (const auto& [reason, length] : recorder_.calls)
    if (reason == IT_MSG_DATA) data += length;
  EXPECT_EQ(data, 48 + 1000 * 108);
}

TEST_F(Wia1DirectAcquisition, AServiceBufferThatIsNotThereFailsBeforeTheScan) {
  SetTymed(TYMED_CALLBACK);
  SetJob(false, 1);
  MINIDRV_TRANSFER_CONTEXT t = Prepare();
  t.pTransferBuffer = nullptr;
  t.lBufferSize = 65536;
  t.bClassDrvAllocBuf = TRUE;
  f_.scanner().ClearCommands();
  LONG error = 0;
  EXPECT_EQ(f_.driver().drvAcquireItemData(feeder_->Context(), 0, &t, &error), E_INVALIDARG);
  EXPECT_TRUE(recorder_.calls.empty());
  EXPECT_EQ(ScanAndMode(), (std::vector<std::string>{"MODE 20", "MODE 80"}));
}

TEST_F(Wia1DirectAcquisition, MissingArgumentsAreRefused) {
  MINIDRV_TRANSFER_CONTEXT t{};
  LONG error = 0;
  EXPECT_EQ(f_.driver().drvAcquireItemData(nullptr, 0, &t, &error), E_POINTER);
  EXPECT_EQ(f_.driver().drvAcquireItemData(feeder_->Context(), 0, nullptr, &error), E_POINTER);
  EXPECT_EQ(f_.driver().drvAcquireItemData(feeder_->Context(), 0, &t, nullptr), E_POINTER);
}

TEST_F(Wia2Acquisition, AJpegPageThatDoesNotDecodeClosesTheScan) {
  for (bool wia2 : {true, false}) {
    device_.reset();
    Open(wia2);
    SetJob(false, 1);
    if (!wia2) {
      ASSERT_EQ(feeder_->WriteLong(WIA_IPA_TYMED, TYMED_CALLBACK), S_OK);
    }
    ASSERT_EQ(feeder_->WriteLong(WIA_IPA_DATATYPE, WIA_DATA_GRAYSCALE), S_OK);
    // The page's first piece loses all but its first bytes: the JPEG's tables are gone.
    Fault cut = ReadFault(FaultKind::ShortData, 0x00);
    cut.length = 10;
    f_.scanner().AddFault(cut);
    f_.scanner().ClearCommands();
    wia::TransferResult r = Acquire();
    EXPECT_EQ(r.result, E_UNEXPECTED) << wia2;
    EXPECT_TRUE(Filled(r).empty());
    std::vector<std::string> all = ScanAndMode();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], "MODE 20");
    EXPECT_EQ(all.back(), "MODE 80");
  }
}
