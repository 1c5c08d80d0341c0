// The settings block the data source builds from its capabilities, on a device opened through
// DS_Entry against the emulated scanner: window records compared byte for byte with records
// written by hand, the enabled and order tables of each scan mode, the header's multifeed and
// imprinter fields, the scan mode's changes, and the conversions into and out of the dialog's
// advanced-frames windows.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"
#include "quenta_fixture.h"

namespace {

// The device object with the capability values put in place as the application's negotiation
// would leave them, and the scanner's imprinter text limit reachable.
class SettingsSource : public CPelmo4700DataSource {
 public:
  // The camera streams (side, pixel type) listed are on, every other one off; combinations the
  // colour rule of CAP_CAMERAENABLED would refuse can be set too.
  void Cameras(const std::map<std::pair<TW_UINT16, TW_UINT16>, bool>& on) {
    for (TW_UINT16 side = 0; side < PelmoCaps::kCameraSides; ++side)
      for (TW_UINT16 type = 0; type < 3; ++type) {
        auto it = on.find({side, type});
        One(m_CapCameraEnabled[side * 3 + type].Current, B(it != on.end() && it->second));
      }
  }
  // A window's current frame list, in inches.
  void SetScanFrames(TW_UINT32 window, const std::vector<TW_FRAME>& frames) {
    Corvane::CTWAINEnumeration& list = m_CapIFrames.Current(window);
    list.RemoveAll();
    for (const TW_FRAME& frame : frames) list.AddValue(Corvane::CTWAINOneValue(frame));
    list.SetCurrentIndex(0);
    list.SetDefaultIndex(0);
  }
  void Size(TW_UINT32 w, TW_UINT16 size) { One(m_CapISupportedSizes.Current(w), U16(size)); }
  void SetTextLimit(BYTE limit) { m_ScannerCaps[Escape::Caps::kImprinterCapacity] = limit; }
  void SetPrinterText(TW_UINT16 printer, const std::string& text) {
    m_PrinterString[printer].RemoveAll();
    m_PrinterString[printer].AddValue(Corvane::CTWAINOneValue(text, TWTY_STR255), true, true);
  }
  void SetPrinterOn(TW_UINT16 printer) {
    m_PrinterEnabled[printer].RemoveAll();
    m_PrinterEnabled[printer].AddValue(Corvane::CTWAINOneValue(1u, TWTY_BOOL), true, true);
  }
  void SetCounterStart(TW_UINT16 printer, TW_UINT32 index) { m_PrinterIndex[printer] = index; }
  void SetCamBrightness(TW_UINT8 side, float value) {
    m_CapPelmo_CamBrightness[side].Current.ForceCurrentValue(Corvane::CTWAINOneValue(value));
  }
  float CamBrightness(TW_UINT8 side) { return m_CapPelmo_CamBrightness[side].Current.GetCurrentValue().GetFloat(); }
  void Refresh() { RefreshScanMode(); }

  // Capability values put in place as the application's negotiation would leave them.
  static void One(Corvane::CTWAINEnumeration& list, const Corvane::CTWAINOneValue& value) {
    list.RemoveAll();
    list.AddValue(value, true, true);
  }
  static Corvane::CTWAINOneValue B(bool on) { return Corvane::CTWAINOneValue(on ? 1u : 0u, TWTY_BOOL); }
  static Corvane::CTWAINOneValue U16(TW_UINT32 v) { return Corvane::CTWAINOneValue(v, TWTY_UINT16); }
  static Corvane::CTWAINOneValue U8(TW_UINT32 v) { return Corvane::CTWAINOneValue(v, TWTY_UINT8); }
  static Corvane::CTWAINOneValue F(float v) { return Corvane::CTWAINOneValue(v); }
  void Dpi(TW_UINT32 w, float dpi) { One(m_CapIXResolution.Current(w), F(dpi)); }
  void Type(TW_UINT32 w, TW_UINT16 type) { One(m_CapIPixelType.Current(w), U16(type)); }
  void Rotation(TW_UINT32 w, float degrees) { One(m_CapIRotation.Current(w), F(degrees)); }
  void AutoBright(TW_UINT32 w, bool on) { One(m_CapIAutoBright.Current(w), B(on)); }
  void Acd(TW_UINT32 w, bool on) { One(m_CapPelmo_ACD_Enable.Current(w), B(on)); }
  void Brightness(TW_UINT32 index, float value) { m_CapIBrightness.Current(index).ForceCurrentValue(F(value)); }
  void Contrast(TW_UINT32 index, float value) { m_CapIContrast.Current(index).ForceCurrentValue(F(value)); }
  void Overscan(bool on) { One(m_CapOverScan.Current, U16(on ? PelmoCaps::TWOV_ALL : PelmoCaps::TWOV_NONE)); }
  void VeryLong(bool on) { One(m_CapPelmo_DocVeryLong.Current, B(on)); }
  void DarkDocument(bool on, TW_UINT32 sensitivity) {
    One(m_CapPelmo_DarkDocDetEnable.Current, B(on));
    m_CapPelmo_DarkDocDetSens.Current.ForceCurrentValue(U8(sensitivity));
  }
  void Duplex(bool on) { One(m_CapDuplexEnabled.Current, B(on)); }
  void AdvancedFrames(bool on) { One(m_CapPelmo_EnableAdvancedFrames.Current, B(on)); }
  void Mech(TW_UINT16 mech) { One(m_XferMech, U16(mech)); }
  void BWCompression(TW_UINT16 mech, TW_UINT16 compression) { One(m_CapICompressionBW.Current(mech), U16(compression)); }
  void Multifeed(TW_UINT32 action, float ignoreInches) {
    One(m_CapPelmo_MFDaction.Current, U8(action));
    m_CapPelmo_MFDignoreBySize_inches.Current.ForceCurrentValue(F(ignoreInches));
  }
  void XferCount(TW_INT16 count) { m_XferCount = count; }
  void MaxFrames(TW_UINT16 frames) { m_MaxFrames = frames; }
};

using Record = std::array<BYTE, kScanWindowSize>;
using Fields = Escape::ScanWindowRecord;
// A record's bytes read and written through the field names.
Fields& Of(Record& r) { return *reinterpret_cast<Fields*>(r.data()); }
const Fields& Of(const Record& r) { return *reinterpret_cast<const Fields*>(r.data()); }

TW_FRAME Inches(float left, float top, float right, float bottom) {
  TW_FRAME frame;
  MakeFrame(frame, left, top, right, bottom);
  return frame;
}

class ScanSettings : public quenta_test::SourceFixture<SettingsSource> {
 protected:
  void Open(const emulator::ScannerConfig& config = {}) {
    Make(config);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS) << Condition();
    n_ = source_->GetWindowCount();
  }
  // Builds the block; the enabled table and the order table as vectors.
  bool Build() {
    enabled_.assign(n_, 0xEE);
    const bool ok = source_->CapsToScannerSettings(enabled_.data());
    order_.assign(source_->GetOrderTable(), source_->GetOrderTable() + n_);
    return ok;
  }
  Record Window(int index) {
    Record r;
    std::memcpy(r.data(), source_->WindowRecord(index), r.size());
    return r;
  }
  const Escape::ScannerSettingsBlock& Header() {
    return *reinterpret_cast<const Escape::ScannerSettingsBlock*>(source_->GetWindowTable());
  }
  // One frame of window 0, in inches.
  void Frame(float width, float length) { source_->SetScanFrames(0, {Inches(0, 0, width, length)}); }

  TW_UINT32 n_ = 0;
  std::vector<BYTE> enabled_, order_;
};

// The fields of a window record that the data source writes, by hand: a 1 x 2 inch window at
// `dpi` of pixel type `type` with every other capability at its default.
void WriteDefaults(Fields& r, uint16_t dpi, int type, int32_t width) {
  r.fixed52 = 2;
  r.composition = type == 0 ? 0 : type == 1 ? 2 : 5;
  r.bitsPerPixel = type == 0 ? 1 : 8;
  Escape::Store<uint16_t>(&r.xResolution, dpi);
  Escape::Store<uint16_t>(&r.yResolution, dpi);
  Escape::Store<int32_t>(&r.upperLeftX, 0);
  Escape::Store<int32_t>(&r.upperLeftY, 0);
  Escape::Store<int32_t>(&r.width, width);
  Escape::Store<int32_t>(&r.length, 2400);
  // Brightness 0 is 128; the black-and-white contrast's default gives 179, the others' 128.
  r.brightness = 128;
  r.contrast = 179;
  r.imageBrightness = 128;
  r.imageContrast = type == 0 ? 179 : 128;
  r.reverseAndPadding = type == 0 ? 0x80 : 0;  // no negative; grey and colour without colour detection: 0
  r.autoBrightness = 0;
}

TEST_F(ScanSettings, WindowRecordsMatchRecordsWrittenByHand) {
  struct Case {
    const char* name;
    std::function<void(SettingsSource&)> set;
    std::function<void(Fields&)> expect;
    uint16_t dpi;
    int type;
    int32_t width;
  };
  const Case cases[] = {
      {"black and white, 300 dpi: 300 pixels are 40 line bytes, 320 pixels", [](SettingsSource&) {}, [](Fields&) {},
       300, 0, 1280},
      {"grey: 300 bytes, 304 pixels", [](SettingsSource& s) { s.Type(0, TWPT_GRAY); }, [](Fields&) {}, 300, 1, 1216},
      {"colour: 900 bytes, 300 pixels, 304 on the colour grid", [](SettingsSource& s) { s.Type(0, TWPT_RGB); },
       [](Fields&) {}, 300, 2, 1216},
      {"overscan adds an inch each way; crop bits keep only the overscan bits",
       [](SettingsSource& s) { s.Overscan(true); },
       [](Fields& r) {
         Escape::Store<int32_t>(&r.length, 3600);
         r.cropping = 3;
       },
       300, 0, 2432},
      {"rotation 90 at 300 dpi: a quarter turn in the scanner", [](SettingsSource& s) { s.Rotation(0, 90.0f); },
       [](Fields& r) { r.deskewRotation = 1; }, 300, 0, 1280},
      {"rotation 90 at 600 dpi: no turn in the scanner",
       [](SettingsSource& s) {
         s.Dpi(0, 600.0f);
         s.Rotation(0, 90.0f);
       },
       [](Fields&) {}, 600, 0, 1216},
      {"automatic brightness on grey: brightness and contrast neutral",
       [](SettingsSource& s) {
         s.Type(0, TWPT_GRAY);
         s.Brightness(1, 500.0f);
         s.AutoBright(0, true);
       },
       [](Fields& r) {
         r.autoBrightness = 0x80;
         r.imageBrightness = r.imageContrast = 128;
       },
       300, 1, 1216},
      {"brightness without automatic brightness: level 500 is 192",
       [](SettingsSource& s) {
         s.Type(0, TWPT_GRAY);
         s.Brightness(1, 500.0f);
       },
       [](Fields& r) { r.imageBrightness = 192; }, 300, 1, 1216},
      {"contrast -1000 of black and white is 0",
       [](SettingsSource& s) {
         s.Brightness(0, 0.0f);
         s.Contrast(0, -1000.0f);
       },
       [](Fields& r) { r.contrast = r.imageContrast = 0; }, 300, 0, 1280},
      {"dark-document detection on black and white: its sensitivity, threshold neutral",
       [](SettingsSource& s) {
         s.Brightness(0, -1000.0f);
         s.DarkDocument(true, 3);
       },
       [](Fields& r) {
         r.autoBrightness = 3;
         r.brightness = 128;
         r.imageBrightness = 0;
       },
       300, 0, 1280},
      {"colour detection with G4 for the black-and-white image",
       [](SettingsSource& s) {
         s.Mech(TWSX_MEMORY);
         s.BWCompression(TWSX_MEMORY, TWCP_GROUP4);
         s.Type(0, TWPT_RGB);
         s.Acd(0, true);
       },
       [](Fields& r) {
         r.clientCompression = 3;
         r.colourDetection = 0x80;
         r.reverseAndPadding = 0x80;
       },
       300, 2, 1216},
      {"very long documents: crop, deskew, brightness and detection bytes cleared",
       [](SettingsSource& s) {
         s.AutoBright(0, true);
         s.VeryLong(true);
       },
       [](Fields& r) { r.documentFlags |= 8; }, 300, 0, 1280},
  };
  // The record of the defaults, checked by hand once.
  Open();
  source_->Dpi(0, 300.0f);
  source_->Duplex(false);
  source_->AutoBright(0, false);
  Frame(1, 2);
  ASSERT_TRUE(Build());
  const Record base = Window(0);
  {
    Record hand = base;
    WriteDefaults(Of(hand), 300, 0, 1280);
    EXPECT_EQ(hand, base);
    EXPECT_EQ(Of(base).fixed116, 0x80);
    EXPECT_EQ(Of(base).zero84, 0);
    EXPECT_EQ(Of(base).reverseAndPadding, 0x80) << "no negative";
    EXPECT_EQ(Of(base).brightness, 128) << "brightness 0 is 128";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(CloseDS(), TWRC_SUCCESS);
    ASSERT_EQ(OpenDS(), TWRC_SUCCESS);
    source_->Dpi(0, 300.0f);
    source_->Duplex(false);
    source_->AutoBright(0, false);
    Frame(1, 2);
    c.set(*source_);
    ASSERT_TRUE(Build());
    Record hand = base;
    WriteDefaults(Of(hand), c.dpi, c.type, c.width);
    c.expect(Of(hand));
    const Record built = Window(0);
    for (size_t i = 0; i < hand.size(); ++i) EXPECT_EQ(int(built[i]), int(hand[i])) << "byte " << i;
  }
}

TEST_F(ScanSettings, ModesGiveTheirEnabledAndOrderTables) {
  // A duplex scanner with two windows a side: n = 4.
  emulator::ScannerConfig config;
  config.windowCounts = 0x11;
  Open(config);
  ASSERT_EQ(n_, 4u);
  source_->Duplex(false);
  Frame(8, 10);
  ASSERT_TRUE(Build());
  EXPECT_EQ(source_->GetScanMode(), 0);
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 0, 0, 0}));
  EXPECT_EQ(order_, (std::vector<BYTE>{0, 0xFF, 0xFF, 0xFF}));

  source_->Duplex(true);
  source_->SetScanFrames(0, {Inches(0, 0, 4, 5), Inches(4, 5, 8, 10)});
  ASSERT_TRUE(Build());
  EXPECT_EQ(source_->GetScanMode(), 2);
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 1, 1, 1}));
  EXPECT_EQ(order_, (std::vector<BYTE>{0, 2, 1, 3})) << "both front frames before both back frames";
  EXPECT_EQ(Escape::Load<int32_t>(&source_->Window(2).upperLeftX), 4800) << "the second frame's left edge";
  EXPECT_EQ(Escape::Load<int32_t>(&source_->Window(3).upperLeftY), 6000) << "the back window of the second frame";

  // Front colour and black and white, no back cameras: windows 0 and 2, in that order.
  source_->Duplex(false);
  Frame(8, 10);
  source_->Cameras({{{1, 2}, true}, {{1, 0}, true}});
  ASSERT_TRUE(Build());
  EXPECT_EQ(source_->GetScanMode(), 3);
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 0, 1, 0}));
  EXPECT_EQ(order_, (std::vector<BYTE>{0, 2, 0xFF, 0xFF}));
  EXPECT_EQ(source_->Window(0).composition, 5);
  EXPECT_EQ(source_->Window(2).composition, 0);

  // Front black and white with back colour: the front's first main window is scanned at colour
  // and not transferred; its black-and-white window is.
  source_->Cameras({{{1, 0}, true}, {{2, 2}, true}});
  ASSERT_TRUE(Build());
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 1, 1, 0}));
  EXPECT_EQ(order_, (std::vector<BYTE>{2, 1, 0xFF, 0xFF}));
  EXPECT_EQ(source_->Window(0).composition, 5);
  EXPECT_EQ(source_->Window(2).composition, 0);

  // Colour and grey together cannot be scanned.
  source_->Cameras({{{1, 2}, true}, {{2, 1}, true}});
  EXPECT_FALSE(Build());
  source_->Cameras({{{1, 2}, true}, {{1, 1}, true}});
  EXPECT_FALSE(Build());

  // Back only.
  source_->Cameras({{{2, 1}, true}});
  ASSERT_TRUE(Build());
  EXPECT_EQ(source_->GetScanMode(), 1);
  EXPECT_EQ(enabled_, (std::vector<BYTE>{0, 1, 0, 0}));
  EXPECT_EQ(order_, (std::vector<BYTE>{1, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Header().multifeedFlags & 0x06, 4) << "no front window: multifeed action 4";
}

TEST_F(ScanSettings, VeryLongDocumentsWithAdvancedFramesFollowWindowZerosFrames) {
  Open();
  Frame(8, 10);
  source_->AdvancedFrames(true);
  source_->VeryLong(true);
  source_->Duplex(true);
  ASSERT_TRUE(Build());
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 1, 0, 0}));
  EXPECT_EQ(order_, (std::vector<BYTE>{0, 1, 0xFF, 0xFF}));
  for (int i : {0, 1}) {
    const Fields& r = source_->Window(i);
    EXPECT_EQ(r.cropping | r.deskewRotation | r.autoBrightness | r.colourDetection, 0);
    EXPECT_EQ(r.fixed116, 0x80);
    EXPECT_EQ(r.documentFlags & 8, 8);
  }
}

TEST_F(ScanSettings, FramesWithoutARecordAreLeftOutOfTheScan) {
  TraceOn();
  emulator::ScannerConfig config;
  config.duplex = false;
  config.windowCounts = 0x10;
  Open(config);
  ASSERT_EQ(n_, 2u);
  std::vector<TW_FRAME> frames;
  for (int i = 0; i < 40; ++i) frames.push_back(Inches(0, i * 0.25f, 4, i * 0.25f + 0.25f));
  source_->SetScanFrames(0, frames);
  ASSERT_TRUE(Build());
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 1}));
  EXPECT_EQ(order_, (std::vector<BYTE>{0, 1}));
  EXPECT_EQ(Escape::Load<int32_t>(&source_->Window(1).upperLeftY), 300);
  EXPECT_NE(quenta_test::ReadTrace().find("frame 2 has no window (2 windows)"),
            std::string::npos);
  // The dialog's conversion takes what fits as well.
  source_->TrnasferAPItoUImode();
  EXPECT_TRUE(source_->GetCurrentPelmo_AdvWndEnable(1));
  EXPECT_EQ(source_->GetScanMode(), 4);
}

TEST_F(ScanSettings, HeaderCarriesPagesMultifeedAndImprinters) {
  Open();
  source_->Duplex(false);
  Frame(8, 10);
  source_->XferCount(6);
  source_->Multifeed(2, 1.5f);
  source_->SetPrinterText(0, "ACME 0001");
  source_->SetPrinterOn(0);
  source_->SetCounterStart(0, 77);
  source_->SetPrinterText(3, std::string(300, 'x'));
  ASSERT_TRUE(Build());
  const Escape::ScannerSettingsBlock& h = Header();
  EXPECT_EQ(Escape::Load<int32_t>(&h.sheetCount), 6);
  EXPECT_EQ(h.flags, 1);
  EXPECT_EQ(h.reserved674[0] | h.reserved674[1] | h.reserved674[2], 0) << "with the flags, an int32 1";
  BYTE sensors = 0;
  const Corvane::CTWAINArray used = source_->GetCurrentPelmo_MFDSensorEnable();
  for (TW_UINT32 i = 0; i < used.GetSize(); ++i) sensors |= static_cast<BYTE>(0x20 >> used.GetAt(i).GetValue());
  EXPECT_EQ(h.multifeedFlags, 2 | sensors);
  EXPECT_EQ(Escape::Load<int16_t>(&h.multifeedIgnoreLength), 1800);
  // Front: the whole text and its zero; the scanner takes 40 characters (its capacity byte is 41).
  EXPECT_EQ(h.frontTextLength, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.frontText)), "ACME 0001");
  EXPECT_EQ(h.front.printerOn, 0x80);
  EXPECT_EQ(Escape::Load<uint32_t>(&h.front.counterStart), 77u);
  EXPECT_EQ(h.front.rotation, 1) << "no print rotation";
  // Back: cut at S - 1 = 40 bytes with the zero.
  EXPECT_EQ(h.backTextLength, 40);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.backText)), std::string(39, 'x'));
  EXPECT_EQ(h.back.printerOn, 0);

  // A limit byte of 0 counts as 256: 255 bytes.
  source_->SetTextLimit(0);
  ASSERT_TRUE(Build());
  EXPECT_EQ(Header().backTextLength, 255);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Header().backText), 254), std::string(254, 'x'));
  // An empty text leaves both bytes 0.
  source_->SetPrinterText(0, "");
  ASSERT_TRUE(Build());
  EXPECT_EQ(Header().frontTextLength, 0);
  EXPECT_EQ(Header().frontText[0], 0);

  source_->Multifeed(1, 0);
  ASSERT_TRUE(Build());
  EXPECT_EQ(Header().multifeedFlags & 0x06, 0);
}

TEST_F(ScanSettings, ModeChangesIntoMultistreamResetTheMaximumFrames) {
  Open();
  source_->Dpi(0, 300.0f);
  source_->Duplex(true);
  source_->Refresh();
  EXPECT_EQ(source_->GetScanMode(), 2);
  source_->MaxFrames(1);
  source_->Cameras({{{1, 2}, true}, {{1, 0}, true}});
  source_->Refresh();
  EXPECT_EQ(source_->GetScanMode(), 3);
  EXPECT_EQ(source_->GetCurrentIMaxFrames(), source_->GetDefaultIMaxFrames());

  source_->Cameras({});
  source_->Duplex(false);
  source_->Refresh();
  ASSERT_EQ(source_->GetScanMode(), 0);
  source_->MaxFrames(1);
  source_->Duplex(true);
  source_->Refresh();
  EXPECT_EQ(source_->GetScanMode(), 2);
  EXPECT_EQ(source_->GetCurrentIMaxFrames(), 1) << "0 to 2 leaves it";
}

TEST_F(ScanSettings, DialogViewAndScanStartMoveSettingsBetweenWindows) {
  Open();
  Frame(8, 10);
  // Duplex: window 1 mirrors window 0.
  source_->Duplex(true);
  source_->Refresh();
  source_->TrnasferAPItoUImode();
  EXPECT_EQ(std::vector<BYTE>(source_->GetBackMirrorTable(), source_->GetBackMirrorTable() + n_),
            (std::vector<BYTE>{0, 1, 0, 0}));
  EXPECT_TRUE(source_->GetCurrentPelmo_AdvWndEnable(0));
  EXPECT_TRUE(source_->GetCurrentPelmo_AdvWndEnable(1));
  EXPECT_EQ(source_->GetScanMode(), 2) << "one frame: advanced frames stay off";
  // The scan start hands the top camera's settings to the bottom one and window 0's to window 1.
  source_->SetCamBrightness(1, 40);
  source_->SetCamBrightness(2, 200);
  source_->Rotation(0, 180.0f);
  source_->SetPelmo_AdvWndEnable(true, 2);
  source_->TransferStarted();
  EXPECT_EQ(source_->CamBrightness(2), 40.0f);
  EXPECT_EQ(source_->GetCurrentIRotation(1), 180.0f);
  EXPECT_FALSE(source_->GetCurrentPelmo_AdvWndEnable(2)) << "sub-windows are off outside advanced frames";

  // Simplex with two frames: window 2 takes the second frame and advanced frames come on.
  source_->Duplex(false);
  source_->Refresh();
  source_->SetScanFrames(0, {Inches(0, 0, 4, 5), Inches(4, 5, 8, 10)});
  source_->TrnasferAPItoUImode();
  EXPECT_TRUE(source_->GetCurrentPelmo_AdvWndEnable(2));
  EXPECT_EQ(source_->FrameCount(0), 1u) << "window 0 keeps only the first frame";
  EXPECT_TRUE(source_->GetCurrentPelmo_EnableAdvancedFrames());
  EXPECT_EQ(source_->GetScanMode(), 4);
  // Nothing moves in advanced frames.
  source_->SetPelmo_AdvWndEnable(false, 2);
  source_->TrnasferAPItoUImode();
  EXPECT_FALSE(source_->GetCurrentPelmo_AdvWndEnable(2));

  // Multistream: the front colour window, its black-and-white window, the back mirrors.
  source_->SetPelmo_EnableAdvancedFrames(false);
  source_->Duplex(true);
  source_->Cameras({{{1, 2}, true}, {{1, 0}, true}, {{2, 2}, true}, {{2, 0}, true}});
  source_->Refresh();
  ASSERT_EQ(source_->GetScanMode(), 3);
  source_->TrnasferAPItoUImode();
  EXPECT_EQ(source_->GetCurrentIPixelType(0), TWPT_RGB);
  EXPECT_EQ(source_->GetCurrentIPixelType(2), TWPT_BW);
  EXPECT_EQ(std::vector<BYTE>(source_->GetBackMirrorTable(), source_->GetBackMirrorTable() + n_),
            (std::vector<BYTE>{0, 1, 0, 1}));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(source_->GetCurrentPelmo_AdvWndEnable(i)) << i;
  EXPECT_EQ(source_->GetScanMode(), 4);
}

TEST_F(ScanSettings, CopySettingsTakesThePageSizeTheFirstFrameAndThePixelType) {
  Open();
  ASSERT_GE(n_, 3u);
  source_->Size(0, TWSS_USLETTER);
  source_->SetScanFrames(0, {Inches(1, 1, 5, 6), Inches(2, 2, 3, 3)});
  source_->Type(0, TWPT_GRAY);
  source_->Size(2, TWSS_A4);
  source_->CopySettings(2, 0);
  EXPECT_EQ(source_->GetCurrentISupportedSizes(2), TWSS_USLETTER);
  ASSERT_EQ(source_->FrameCount(2), 1u) << "the destination's list holds the source's first frame only";
  const TW_FRAME frame = source_->GetIFrameAt(2, 0);
  EXPECT_FLOAT_EQ(FIX32ToFloat(frame.Left), 1.0f);
  EXPECT_FLOAT_EQ(FIX32ToFloat(frame.Bottom), 6.0f);
  EXPECT_EQ(source_->GetCurrentIPixelType(2), TWPT_GRAY);
  EXPECT_EQ(source_->FrameCount(0), 2u) << "the source keeps its frames";
}

TEST_F(ScanSettings, CamerasEnabledThroughTheCapabilityChooseTheMultistreamWindows) {
  Open();
  EXPECT_TRUE(source_->GetCurrentDuplexEnabled()) << "a duplex scanner opens with duplex on";
  EXPECT_EQ(source_->GetScanMode(), 2);
  source_->Duplex(false);
  Frame(8, 10);
  source_->SetCameraEnabled(true, 1, TWPT_RGB);
  source_->SetCameraEnabled(true, 1, TWPT_BW);
  source_->Refresh();
  ASSERT_TRUE(Build());
  EXPECT_EQ(source_->GetScanMode(), 3);
  EXPECT_EQ(enabled_, (std::vector<BYTE>{1, 0, 1, 0}));
  EXPECT_EQ(order_, (std::vector<BYTE>{0, 2, 0xFF, 0xFF}));
  source_->SetCameraEnabled(false, 1, TWPT_RGB);
  source_->SetCameraEnabled(false, 1, TWPT_BW);
  source_->Refresh();
  EXPECT_EQ(source_->GetScanMode(), 0) << "no camera switched on: the simple mode";
}

}  // namespace
