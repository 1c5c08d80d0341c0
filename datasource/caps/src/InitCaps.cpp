// The initialisers of the device's standard capability families: each fills its default
// containers from fixed values and the scanner's capability block, makes the current containers
// their copies, and InitConfiguration runs them around the framework's own initialisation.
#include "Escape/EscapeRecords.h"
#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
namespace Caps = Escape::Caps;
using namespace PelmoCaps;  // the TWAIN values of the device's families

namespace {

CTWAINOneValue Bool(bool value) { return CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL); }
CTWAINOneValue U16(TW_UINT16 value) { return CTWAINOneValue(value, TWTY_UINT16); }

// A list of `items` with both indexes on item `selected`.
void Fill(CTWAINEnumeration& list, std::initializer_list<CTWAINOneValue> items, size_t selected = 0) {
  list.RemoveAll();
  size_t i = 0;
  for (const auto& item : items) {
    list.AddValue(item, i == selected, i == selected);
    ++i;
  }
}

// FALSE, TRUE with TRUE selected when `offered`, else FALSE alone.
void FillSwitch(CTWAINEnumeration& list, bool offered) {
  if (offered)
    Fill(list, {Bool(false), Bool(true)}, 1);
  else
    Fill(list, {Bool(false)});
}

// FALSE selected, with TRUE after it when `offered`.
void FillOffered(CTWAINEnumeration& list, bool offered) {
  Fill(list, {Bool(false)});
  if (offered) list.AddValue(Bool(true));
}

// The size of a colour profile block (0 when absent or too short to say).
uint32_t ProfileSize(HGLOBAL block) {
  if (block == nullptr || GlobalSize(block) < 7) return 0;
  return Escape::Load<uint32_t>(static_cast<const BYTE*>(block) + offsetof(Escape::IccProfileBlock, profileSize));
}

}  // namespace

// ---- the list-filling forms the framework also calls ----------------------------------------------

void CPelmo4700DataSource::InitIUnits(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIUnits");
  Fill(list, {U16(TWUN_INCHES), U16(TWUN_MILLIMETERS)});
}

void CPelmo4700DataSource::InitIImageFileFormat(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIImageFileFormat");
  Fill(list, {U16(TWFF_BMP), U16(TWFF_TIFF), U16(TWFF_TIFFMULTI)}, 1);
  if ((m_ScannerCaps[Caps::kJpeg] & 0x20) != 0) list.AddValue(U16(TWFF_JFIF));
}

void CPelmo4700DataSource::InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                                               float& physicalHeight) {
  TraceEntry("CPelmo4700DataSource::InitPhysicalExtents");
  minimumWidth = 1.7f;
  minimumHeight = 2.5f;
  physicalWidth = static_cast<float>(Escape::Load<uint32_t>(m_ScannerCaps.data() + Caps::kMaxWidth)) / 1200.0f;
  physicalHeight = 40.0f;
}

// The framework's generic pixel-type list, which its bit depths follow.
void CPelmo4700DataSource::InitIPixelType(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIPixelType");
  Fill(list, {U16(TWPT_BW), U16(TWPT_GRAY)});
  if ((m_ScannerCaps[Caps::kColour] & 0x80) != 0) list.AddValue(U16(TWPT_RGB));
}

void CPelmo4700DataSource::InitIBitDepth(TW_UINT16 pixelType, CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIBitDepth");
  list.RemoveAll();
  switch (pixelType) {
    case TWPT_BW:
      Fill(list, {U16(1)});
      break;
    case TWPT_GRAY:
      Fill(list, {U16(8)});
      break;
    case TWPT_RGB:
      Fill(list, {U16(24)});
      break;
    default:
      break;  // no depth for a pixel type the scanner lacks
  }
}

void CPelmo4700DataSource::InitIPlanarChunky(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIPlanarChunky");
  Fill(list, {U16(TWPC_CHUNKY)});
}

// The resolutions the scanner lists in bytes 107 (bits 0 to 7) and 106 (bits 0 to 3), in dots
// per inch; 200 alone when it lists none. Both indexes go to 200 where it is listed, else to the
// last resolution below 200 (the count of 75, 100 and 150 listed, kept inside the list).
void CPelmo4700DataSource::InitIXResolution(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIXResolution");
  static constexpr struct {
    size_t byte;
    int bit;
    float dpi;
  } kResolutions[] = {
      {Caps::kResolutionsLow, 0, 75},   {Caps::kResolutionsLow, 1, 100},  {Caps::kResolutionsLow, 2, 150},
      {Caps::kResolutionsLow, 3, 200},  {Caps::kResolutionsLow, 4, 240},  {Caps::kResolutionsLow, 5, 300},
      {Caps::kResolutionsLow, 6, 400},  {Caps::kResolutionsLow, 7, 480},  {Caps::kResolutionsHigh, 0, 500},
      {Caps::kResolutionsHigh, 1, 600}, {Caps::kResolutionsHigh, 2, 960}, {Caps::kResolutionsHigh, 3, 1200}};
  list.RemoveAll();
  TW_UINT32 below200 = 0;
  for (const auto& r : kResolutions) {
    if ((m_ScannerCaps[r.byte] & (1u << r.bit)) == 0) continue;
    list.AddValue(CTWAINOneValue(r.dpi));
    if (r.dpi < 200) ++below200;
  }
  if (list.GetSize() == 0) list.AddValue(CTWAINOneValue(200.0f));
  const TW_UINT32 index = below200 < list.GetSize() ? below200 : list.GetSize() - 1;
  list.SetCurrentIndex(index);
  list.SetDefaultIndex(index);
}

void CPelmo4700DataSource::InitIYResolution(CTWAINEnumeration& list) { InitIXResolution(list); }

void CPelmo4700DataSource::InitIndicators(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIndicators");
  Fill(list, {Bool(false), Bool(true)}, 1);
}

void CPelmo4700DataSource::InitIUndefinedImageSize(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitIUndefinedImageSize");
  Fill(list, {Bool(false), Bool(true)});
}

void CPelmo4700DataSource::InitDuplexEnabled(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitDuplexEnabled");
  FillSwitch(list, (m_ScannerCaps[Caps::kDuplex] & 0x40) != 0);
}

void CPelmo4700DataSource::InitAutoFeed(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitAutoFeed");
  if ((m_ScannerCaps[Caps::kAutoFeedSwitch] & 0x28) != 0)
    Fill(list, {Bool(false), Bool(true)}, 1);
  else
    Fill(list, {Bool(true)});
}

// ---- single lists and ranges ---------------------------------------------------------------------

void CPelmo4700DataSource::InitCameraSide() {
  TraceEntry("CPelmo4700DataSource::InitCameraSide");
  if ((m_ScannerCaps[Caps::kDuplex] & 0x40) != 0)
    Fill(m_CapCameraSide.Default, {U16(TWCS_BOTH), U16(TWCS_TOP), U16(TWCS_BOTTOM)});
  else
    Fill(m_CapCameraSide.Default, {U16(TWCS_BOTH), U16(TWCS_TOP)});
  m_CapCameraSide.Current = m_CapCameraSide.Default;
}

void CPelmo4700DataSource::InitExtImageInfo() {
  TraceEntry("CPelmo4700DataSource::InitExtImageInfo");
  Fill(m_CapIExtImageInfo.Default, {Bool(false), Bool(true)});
  m_CapIExtImageInfo.Current = m_CapIExtImageInfo.Default;
}

void CPelmo4700DataSource::InitFeederEnabled() {
  TraceEntry("CPelmo4700DataSource::InitFeederEnabled");
  Fill(m_CapFeederEnabled.Default, {Bool(true)});
  m_CapFeederEnabled.Current = m_CapFeederEnabled.Default;
}

void CPelmo4700DataSource::InitIBitDepthReduction() {
  TraceEntry("CPelmo4700DataSource::InitIBitDepthReduction");
  Fill(m_CapIBitDepthReduction.Default, {U16(TWBR_THRESHOLD)});
  m_CapIBitDepthReduction.Current = m_CapIBitDepthReduction.Default;
}

void CPelmo4700DataSource::InitITiles() {
  TraceEntry("CPelmo4700DataSource::InitITiles");
  Fill(m_CapITile.Default, {Bool(false)});
  m_CapITile.Current = m_CapITile.Default;
}

void CPelmo4700DataSource::InitAutoScan() {
  TraceEntry("CPelmo4700DataSource::InitAutoScan");
  Fill(m_CapAutoScan.Default, {Bool(true)});
  m_CapAutoScan.Current = m_CapAutoScan.Default;
}

void CPelmo4700DataSource::InitOverScan() {
  TraceEntry("CPelmo4700DataSource::InitOverScan");
  Fill(m_CapOverScan.Default, {U16(TWOV_NONE), U16(TWOV_ALL)});
  m_CapOverScan.Current = m_CapOverScan.Default;
}

void CPelmo4700DataSource::InitIJPEGQuality() {
  TraceEntry("CPelmo4700DataSource::InitIJPEGQuality");
  auto i16 = [](int value) { return CTWAINOneValue::FromInteger(value, TWTY_INT16); };
  m_CapIJPEGQuality.Default.SetItemType(TWTY_INT16);
  m_CapIJPEGQuality.Default.Set(i16(0), i16(99), i16(1), i16(29), i16(29));
  m_CapIJPEGQuality.Current = m_CapIJPEGQuality.Default;
}

void CPelmo4700DataSource::InitIICCProfile() {
  TraceEntry("CPelmo4700DataSource::InitIICCProfile");
  const BYTE* caps = m_ScannerCaps.data();
  const bool embed = (caps[20] & 0x01) != 0 && (caps[18] & 0x80) != 0 && ProfileSize(m_hFrontIcc) != 0 &&
                     ((caps[70] & 0x40) == 0 || ProfileSize(m_hBackIcc) != 0);
  if (embed)
    Fill(m_CapICCProfile, {U16(TWIC_NONE), U16(TWIC_EMBED)}, 1);
  else
    Fill(m_CapICCProfile, {U16(TWIC_NONE)});
}

void CPelmo4700DataSource::InitIFilter() {
  TraceEntry("CPelmo4700DataSource::InitIFilter");
  PelmoCaps::ArrayTriple side;
  side.Available.Add(U16(TWFT_NONE));
  static constexpr struct {
    BYTE bit;
    TW_UINT16 filter;
  } kDropouts[] = {{0x80, TWFT_RED}, {0x40, TWFT_GREEN}, {0x20, TWFT_BLUE}};
  for (const auto& dropout : kDropouts)
    if ((m_ScannerCaps[Caps::kDropoutColours] & dropout.bit) != 0 && !side.Available.Contains(U16(dropout.filter)))
      side.Available.Add(U16(dropout.filter));
  side.Default.Add(U16(TWFT_NONE));
  side.Current = side.Default;
  for (auto& each : m_CapIFilter) each = side;
}

void CPelmo4700DataSource::InitCameraOrder() {
  TraceEntry("CPelmo4700DataSource::InitCameraOrder");
  m_CapCameraOrder.Available.RemoveAll();
  if ((m_ScannerCaps[Caps::kColour] & 0x80) != 0) m_CapCameraOrder.Available.Add(U16(TWPT_RGB));
  for (TW_UINT16 type : {TWPT_GRAY, TWPT_BW})
    if (!m_CapCameraOrder.Available.Contains(U16(type))) m_CapCameraOrder.Available.Add(U16(type));
  m_CapCameraOrder.Default = m_CapCameraOrder.Available;
}

// ---- per window, and per window and pixel type --------------------------------------------------

// Window 0's default list, copied into its current list and into every other window's lists.
#define PELMO_INIT_PER_WINDOW(X, A, fill)                     \
  Deallocate##A();                                            \
  Allocate##A(GetWindowCount());                              \
  if (m_Cap##X.Count() == 0) return;                          \
  fill(m_Cap##X.Default(0));                                  \
  m_Cap##X.CopyToAll(0);

void CPelmo4700DataSource::InitIAutomaticBorderDetection() {
  TraceEntry("CPelmo4700DataSource::InitIAutomaticBorderDetection");
  PELMO_INIT_PER_WINDOW(IAutomaticBorderDetection, IAutomaticBorderDetection,
                        [](CTWAINEnumeration& list) { Fill(list, {Bool(false), Bool(true)}, 1); })
}

void CPelmo4700DataSource::InitIAutomaticDeskew() {
  TraceEntry("CPelmo4700DataSource::InitIAutomaticDeskew");
  const bool offered = (m_ScannerCaps[Caps::kAutoDeskew] & 0x80) != 0;
  PELMO_INIT_PER_WINDOW(IAutomaticDeskew, IAutoDeskew, [offered](CTWAINEnumeration& list) { FillSwitch(list, offered); })
}

void CPelmo4700DataSource::InitIAutoBright() {
  TraceEntry("CPelmo4700DataSource::InitIAutoBright");
  PELMO_INIT_PER_WINDOW(IAutoBright, IAutoBright, [](CTWAINEnumeration& list) { Fill(list, {Bool(false), Bool(true)}, 1); })
}

void CPelmo4700DataSource::InitIRotation() {
  TraceEntry("CPelmo4700DataSource::InitIRotation");
  const BYTE rotations = m_ScannerCaps[Caps::kRotations];
  PELMO_INIT_PER_WINDOW(IRotation, IRotation, [rotations](CTWAINEnumeration& list) {
    Fill(list, {CTWAINOneValue(0.0f)});
    if ((rotations & 0x04) != 0) list.AddValue(CTWAINOneValue(90.0f));
    if ((rotations & 0x02) != 0) list.AddValue(CTWAINOneValue(180.0f));
    if ((rotations & 0x01) != 0) list.AddValue(CTWAINOneValue(270.0f));
  })
}

// Per window: portrait unless the page is longer than window 0's frame reaches, landscape when the
// window has a paper size whose frame is at most 12.25 inches long and, for the windows after the
// first, fits window 0's length lying down. Portrait stays whenever landscape goes, so no list is
// ever empty.
void CPelmo4700DataSource::InitIOrientation() {
  TraceEntry("CPelmo4700DataSource::InitIOrientation");
  DeallocateIOrientation();
  AllocateIOrientation(GetWindowCount());
  if (m_CapIOrientation.Count() == 0) return;
  const float b0 = FIX32ToFloat(m_CapIFrames.Current(0).GetCurrentValue().GetFrame().Bottom);
  for (TW_UINT32 window = 0; window < m_CapIOrientation.Count(); ++window) {
    bool portrait = true, landscape = true;
    const TW_UINT16 size = GetCurrentISupportedSizes(window);
    if (size == TWSS_NONE) {
      landscape = false;
    } else {
      TW_FRAME frame;
      SupportedSizesToFrame(frame, size, TWOR_PORTRAIT);
      const float bottom = FIX32ToFloat(frame.Bottom), right = FIX32ToFloat(frame.Right);
      if (bottom > 12.25f) landscape = false;
      if (window > 0) {
        if (bottom > b0) portrait = false;
        if (right > b0) landscape = false;
      }
    }
    CTWAINEnumeration& list = m_CapIOrientation.Default(window);
    list.RemoveAll();
    if (portrait || !landscape) list.AddValue(U16(TWOR_PORTRAIT), true, true);
    if (landscape) list.AddValue(U16(TWOR_LANDSCAPE), !portrait, !portrait);
    m_CapIOrientation.Current(window) = list;
  }
}

// The three ranges of window 0 (black and white, grey, colour), copied to every window.
#define PELMO_INIT_PER_PIXEL_TYPE(X, fill)                    \
  Deallocate##X();                                            \
  Allocate##X(3u * GetWindowCount());                         \
  if (m_Cap##X.Count() < 3) return;                           \
  for (TW_UINT32 type = 0; type < 3; ++type) {                \
    fill(m_Cap##X.Default(type), type);                       \
    m_Cap##X.CopyToAll(type, 3);                              \
  }

void CPelmo4700DataSource::InitIBrightness() {
  TraceEntry("CPelmo4700DataSource::InitIBrightness");
  PELMO_INIT_PER_PIXEL_TYPE(IBrightness, [](CTWAINRange& range, TW_UINT32) { range.Set(-1000, 1000, 1, 0, 0); })
}

void CPelmo4700DataSource::InitIContrast() {
  TraceEntry("CPelmo4700DataSource::InitIContrast");
  PELMO_INIT_PER_PIXEL_TYPE(IContrast, [](CTWAINRange& range, TW_UINT32 type) {
    const float initial = type == 0 ? 400.0f : 0.0f;
    range.Set(-1000, 1000, 1, initial, initial);
  })
}

void CPelmo4700DataSource::InitIGamma() {
  TraceEntry("CPelmo4700DataSource::InitIGamma");
  DeallocateIGamma();
  AllocateIGamma(3u * GetWindowCount());
  for (TW_UINT32 i = 0; i < m_CapIGamma.Count(); ++i) m_CapIGamma[i] = GetDefaultIGamma();
}

// ---- the imprinters ---------------------------------------------------------------------------------

namespace {

constexpr TW_UINT16 kTWPM_SINGLESTRING = 0;
constexpr TW_UINT16 kFrontImprinter = TWPR_IMPRINTERTOPBEFORE;
constexpr TW_UINT16 kBackImprinter = TWPR_IMPRINTERBOTTOMAFTER;

}  // namespace

// The front and the back imprinter; the front one is current when the scanner has it.
void CPelmo4700DataSource::InitPrinters() {
  TraceEntry("CPelmo4700DataSource::InitPrinters");
  Fill(m_PrinterDefault, {U16(kFrontImprinter), U16(kBackImprinter)},
       (m_ScannerCaps[Caps::kImprinters] & 0x80) != 0 ? 0 : 1);
  m_Printer = m_PrinterDefault;
}

// An imprinter can be switched on only when the scanner has it: bit 7 of byte 126 the front one,
// bit 4 the back one.
void CPelmo4700DataSource::InitPrinterEnabled() {
  TraceEntry("CPelmo4700DataSource::InitPrinterEnabled");
  FillOffered(m_PrinterEnabledDefault[kFrontImprinter], (m_ScannerCaps[Caps::kImprinters] & 0x80) != 0);
  FillOffered(m_PrinterEnabledDefault[kBackImprinter], (m_ScannerCaps[Caps::kImprinters] & 0x10) != 0);
  for (TW_UINT16 printer : {kFrontImprinter, kBackImprinter})
    m_PrinterEnabled[printer] = m_PrinterEnabledDefault[printer];
}

void CPelmo4700DataSource::InitPrinterIndex() {
  TraceEntry("CPelmo4700DataSource::InitPrinterIndex");
  m_PrinterIndex[kFrontImprinter] = GetDefaultPrinterIndex();
  m_PrinterIndex[kBackImprinter] = GetDefaultPrinterIndex();
}

void CPelmo4700DataSource::InitPrinterMode() {
  TraceEntry("CPelmo4700DataSource::InitPrinterMode");
  Fill(m_PrinterModeDefault[kFrontImprinter], {U16(kTWPM_SINGLESTRING)});
  m_PrinterModeDefault[kBackImprinter] = m_PrinterModeDefault[kFrontImprinter];
  for (TW_UINT16 printer : {kFrontImprinter, kBackImprinter}) m_PrinterMode[printer] = m_PrinterModeDefault[printer];
}

void CPelmo4700DataSource::InitPrinterString() {
  TraceEntry("CPelmo4700DataSource::InitPrinterString");
  Fill(m_PrinterStringDefault[kFrontImprinter], {CTWAINOneValue(std::string(), TWTY_STR255)});
  m_PrinterStringDefault[kBackImprinter] = m_PrinterStringDefault[kFrontImprinter];
  const CTWAINEnumeration initial = GetDefaultPrinterString();
  for (TW_UINT16 printer : {kFrontImprinter, kBackImprinter}) m_PrinterString[printer] = initial;
}

// ---- the supported capabilities ------------------------------------------------------------------

// The same list for every scanner: the framework's, the device's standard capabilities and its
// custom ones, without the author and the time and date.
void CPelmo4700DataSource::InitSupportedCaps(Corvane::CTWAINArray& list) {
  TraceEntry("CPelmo4700DataSource::InitSupportedCaps");
  list.RemoveAll();
  Corvane::CTWAINDataSource::InitSupportedCaps(list);
  // clang-format off
  static constexpr TW_UINT16 kStandard[] = {
      CAP_AUTOFEED, CAP_AUTOSCAN, CAP_CAMERASIDE, CAP_CAMERAENABLED,
      CAP_CUSTOMDSDATA, CAP_DUPLEX, CAP_DUPLEXENABLED, CAP_ENABLEDSUIONLY,
      CAP_FEEDERENABLED, CAP_FEEDERLOADED, CAP_INDICATORS, CAP_PAPERDETECTABLE,
      CAP_PRINTER, CAP_PRINTERENABLED, CAP_PRINTERINDEX, CAP_PRINTERMODE,
      CAP_PRINTERSTRING, ICAP_AUTOMATICBORDERDETECTION, ICAP_AUTOBRIGHT, ICAP_AUTOMATICDESKEW,
      ICAP_BITDEPTHREDUCTION, ICAP_BRIGHTNESS, ICAP_CONTRAST, ICAP_EXTIMAGEINFO,
      ICAP_GAMMA, ICAP_ICCPROFILE, ICAP_JPEGQUALITY, ICAP_FILTER,
      ICAP_OVERSCAN, ICAP_ROTATION, ICAP_TILES, ICAP_UNDEFINEDIMAGESIZE,
      ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION};
  // clang-format on
  const auto add = [&list](TW_UINT16 id) {
    const CTWAINOneValue item = U16(id);
    if (!list.Contains(item)) list.Add(item);
  };
  for (TW_UINT16 id : kStandard) add(id);
  // The custom capabilities; 0x8815 is no capability of this device.
  for (TW_UINT16 id = 0x8801; id <= 0x882D; ++id)
    if (id != 0x8815) add(id);
  list.RemoveAt(list.IndexOf(U16(CAP_TIMEDATE)));
  list.RemoveAt(list.IndexOf(U16(CAP_AUTHOR)));
}

// ---- the whole configuration ------------------------------------------------------------------

// Every capability from its constants and the scanner's block, sized for the window table; the
// framework's own initialisation runs in the middle and reaches the device's overrides.
bool CPelmo4700DataSource::InitConfiguration() {
  TraceEntry("CPelmo4700DataSource::InitConfiguration");
  InitIUnits(m_UnitsDefault);  // 1
  m_Units = m_UnitsDefault;
  ResetIUnits();
  InitPhysicalExtents(m_MinimumWidth, m_MinimumHeight, m_PhysicalWidth, m_PhysicalHeight);  // 2
  InitPelmo_EnableAdvancedFrames();                                                         // 3
  m_CapPelmo_EnableAdvancedFrames.Current = m_CapPelmo_EnableAdvancedFrames.Default;
  InitCameraSide();  // 4
  ResetCameraSide();
  InitCameraEnabled();  // 5
  InitIAutomaticBorderDetection();
  InitIAutomaticDeskew();
  InitPelmo_CropHeight();
  InitPelmo_CropWidth();
  InitIUndefinedImageSize(m_CapIUndefinedImageSize.Default);  // 6
  m_CapIUndefinedImageSize.Current = m_CapIUndefinedImageSize.Default;
  ResetIUndefinedImageSize();
  InitIPixelType();  // 7
  InitIXResolution();
  InitICompression();
  InitISupportedSizes();
  InitIFrames();
  InitIOrientation();

  Corvane::CTWAINDataSource::InitConfiguration();  // 8

  InitExtImageInfo();  // 9
  ResetIExtImageInfo();
  InitIndicators(m_CapIndicators.Default);
  m_CapIndicators.Current = m_CapIndicators.Default;
  ResetIndicators();
  InitFeederEnabled();
  ResetFeederEnabled();
  InitDuplexEnabled(m_CapDuplexEnabled.Default);
  m_CapDuplexEnabled.Current = m_CapDuplexEnabled.Default;
  ResetDuplexEnabled();
  InitAutoFeed(m_CapAutoFeed.Default);
  m_CapAutoFeed.Current = m_CapAutoFeed.Default;
  ResetAutoFeed();
  InitIBitDepthReduction();
  ResetIBitDepthReduction();
  InitITiles();
  ResetITile();
  InitIRotation();  // 10
  InitAutoScan();
  ResetAutoScan();
  InitIJPEGQuality();  // 11
  InitIBrightness();
  InitIContrast();
  InitIGamma();
  InitIICCProfile();  // 12
  ResetICCProfile();
  InitIAutoBright();
  InitPrinters();  // 13
  ResetPrinter();
  InitPrinterEnabled();
  TraceEntry("CPelmo4700DataSource::InitPrinterIndex");
  m_PrinterIndex[kFrontImprinter] = GetDefaultPrinterIndex();
  m_PrinterIndex[kBackImprinter] = GetDefaultPrinterIndex();
  InitPrinterMode();
  InitPrinterString();
  InitPelmo_PrnRot();  // 14
  InitPelmo_PrnFont();
  InitPelmo_PrnSize();
  InitPelmo_PrnSpace();
  InitPelmo_PrnCntStep();
  InitPelmo_PrnCntMaxDig();
  InitPelmo_PrnCntEnable();
  InitPelmo_PrnVoffset();
  InitPelmo_CamBrightness();  // 15
  InitPelmo_CamContrast();
  InitPelmo_CamInverse();
  InitPelmo_CamGamma();
  InitIFilter();
  InitOverScan();
  // 16: the capabilities set for each camera side while both sides are current.
  for (TW_UINT16 id : {TW_UINT16{CAP_CAMERAENABLED}, TW_UINT16{ICAP_FILTER}, TW_UINT16{0x8818}, TW_UINT16{0x8819},
                       TW_UINT16{0x8817}, TW_UINT16{0x881C}})
    if (!m_PerSideCaps.Contains(U16(id))) m_PerSideCaps.Add(U16(id));
  InitPelmo_CamBrightnessEnable();  // 17
  ResetPelmo_CamBrightnessEnable();
  InitPelmo_CamContrastEnable();
  ResetPelmo_CamContrastEnable();
  InitPelmo_CamMode();
  ResetPelmo_CamMode();
  if (IsCapSupported(CAP_CAMERAORDER)) {  // 18
    InitCameraOrder();
    ResetCameraOrder();
  }
  InitPelmo_ACD_SmallObjEnable();  // 19
  InitPelmo_ACD_SuppressEnable();
  InitPelmo_BkgSnapToWhite();
  InitPelmo_Inverse();
  InitPelmo_BkgSatMode();
  InitPelmo_JpegSubSampling();
  InitPelmo_ACDcontent();
  InitPelmo_ACDsmallObj();
  InitPelmo_ACDsuppress();
  InitPelmo_BkgSat();
  InitPelmo_ACD_BWwindow();
  InitPelmo_ACD_Enable();
  InitPelmo_AdvWndEnable();
  InitPelmo_AdvWndID();
  InitPelmo_DocHighSkew();  // 20
  ResetPelmo_DocHighSkew();
  InitPelmo_HandleScannerErrors();
  ResetPelmo_HandleScannerErrors();
  InitPelmo_HandleOutOfPaper();
  for (auto& pair : m_CapPelmo_HandleOutOfPaper) pair.Current = pair.Default;
  InitPelmo_DocVeryLong();  // 21
  ResetPelmo_DocVeryLong();
  InitPelmo_DarkDocDetEnable();
  ResetPelmo_DarkDocDetEnable();
  InitPelmo_MFDaction();
  ResetPelmo_MFDaction();
  InitPelmo_DocMode();
  ResetPelmo_DocMode();
  InitPelmo_DocIgnoreHole();  // 22
  ResetPelmo_DocIgnoreHole();
  InitPelmo_DarkDocDetSens();  // 23
  ResetPelmo_DarkDocDetSens();
  InitPelmo_MFDSensorEnable();  // 24
  ResetPelmo_MFDSensorEnable();
  InitPelmo_MFDignoreBySize();  // 25
  ResetPelmo_MFDignoreBySize();
  ResetIMaxFrames();  // 26
  return true;
}

// ---- the custom capabilities ----------------------------------------------------------------------

namespace {

CTWAINOneValue U8(TW_UINT8 value) { return CTWAINOneValue(value, TWTY_UINT8); }

// first, first + 1, ..., last as UINT8 items; first alone when the block gives a last below it,
// so that the list is never empty.
void FillCount(CTWAINEnumeration& list, unsigned first, unsigned last, size_t selected = 0) {
  list.RemoveAll();
  if (last < first) last = first;
  if (selected > last - first) selected = 0;
  for (unsigned v = first, i = 0; v <= last && v <= 0xFF; ++v, ++i)
    list.AddValue(U8(static_cast<TW_UINT8>(v)), i == selected, i == selected);
}

void SetRange(CTWAINRange& range, TW_UINT32 type, int64_t low, int64_t high, int64_t step, int64_t initial) {
  range.Set(CTWAINOneValue::FromInteger(low, type), CTWAINOneValue::FromInteger(high, type),
            CTWAINOneValue::FromInteger(step, type), CTWAINOneValue::FromInteger(initial, type),
            CTWAINOneValue::FromInteger(initial, type));
  range.SetItemType(type);
}

}  // namespace

// Every element of a pair array starts as the same default, current its copy.
template <class C, size_t N, class Fill>
static void FillPairs(PelmoCaps::Pair<C> (&pairs)[N], Fill fill) {
  fill(pairs[0].Default);
  for (auto& pair : pairs) {
    pair.Default = pairs[0].Default;
    pair.Current = pair.Default;
  }
}

void CPelmo4700DataSource::InitPelmo_EnableAdvancedFrames() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_EnableAdvancedFrames");
  Fill(m_CapPelmo_EnableAdvancedFrames.Default, {Bool(false), Bool(true)});
}

#define PELMO_INIT_SWITCH_PER_WINDOW(X, selected)                                              \
  void CPelmo4700DataSource::Init##X() {                                                       \
    TraceEntry("CPelmo4700DataSource::Init" #X);                                               \
    PELMO_INIT_PER_WINDOW(X, X, [](CTWAINEnumeration& list) { Fill(list, {Bool(false), Bool(true)}, selected); }) \
  }
PELMO_INIT_SWITCH_PER_WINDOW(Pelmo_CropHeight, 1)
PELMO_INIT_SWITCH_PER_WINDOW(Pelmo_CropWidth, 1)
PELMO_INIT_SWITCH_PER_WINDOW(Pelmo_BkgSnapToWhite, 0)
PELMO_INIT_SWITCH_PER_WINDOW(Pelmo_Inverse, 0)
PELMO_INIT_SWITCH_PER_WINDOW(Pelmo_ACD_Enable, 0)

void CPelmo4700DataSource::InitPelmo_AdvWndEnable() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_AdvWndEnable");
  PELMO_INIT_PER_WINDOW(Pelmo_AdvWndEnable, Pelmo_AdvWndEnable,
                        [](CTWAINEnumeration& list) { Fill(list, {Bool(false), Bool(true)}); })
  // Window 0 is on by default.
  Fill(m_CapPelmo_AdvWndEnable.Default(0), {Bool(false), Bool(true)}, 1);
  m_CapPelmo_AdvWndEnable.Current(0) = m_CapPelmo_AdvWndEnable.Default(0);
}

void CPelmo4700DataSource::InitPelmo_ACD_SmallObjEnable() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_ACD_SmallObjEnable");
  const bool offered = (m_ScannerCaps[Caps::kColourDetection] & 0x80) != 0;
  PELMO_INIT_PER_WINDOW(Pelmo_ACD_SmallObjEnable, Pelmo_ACD_SmallObjEnable,
                        [offered](CTWAINEnumeration& list) { FillOffered(list, offered); })
}

void CPelmo4700DataSource::InitPelmo_ACD_SuppressEnable() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_ACD_SuppressEnable");
  const bool offered = (m_ScannerCaps[Caps::kColourDetection] & 0x90) == 0x90;
  PELMO_INIT_PER_WINDOW(Pelmo_ACD_SuppressEnable, Pelmo_ACD_SuppressEnable,
                        [offered](CTWAINEnumeration& list) { FillOffered(list, offered); })
}

void CPelmo4700DataSource::InitPelmo_BkgSatMode() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_BkgSatMode");
  const bool offered = (m_ScannerCaps[Caps::kColourDetection] & 0x40) != 0;
  PELMO_INIT_PER_WINDOW(Pelmo_BkgSatMode, Pelmo_BkgSatMode, [offered](CTWAINEnumeration& list) {
    if (offered)
      Fill(list, {U8(0), U8(1), U8(2), U8(3)});
    else
      Fill(list, {U8(0)});
  })
}

// 255 (no window), then the id of every window of the window table.
void CPelmo4700DataSource::InitPelmo_ACD_BWwindow() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_ACD_BWwindow");
  const BYTE* table = GetWindowTable();
  const BYTE count = GetWindowCount();
  PELMO_INIT_PER_WINDOW(Pelmo_ACD_BWwindow, Pelmo_ACD_BWwindow, [=](CTWAINEnumeration& list) {
    Fill(list, {U8(255)});
    for (BYTE i = 0; i < count; ++i) list.AddValue(U8(table[kSettingsHeaderSize + kScanWindowSize * i]));
  })
}

#define PELMO_INIT_BYTE_RANGE_PER_WINDOW(X, initial)                                           \
  void CPelmo4700DataSource::Init##X() {                                                       \
    TraceEntry("CPelmo4700DataSource::Init" #X);                                               \
    PELMO_INIT_PER_WINDOW(X, X, [](CTWAINRange& range) { SetRange(range, TWTY_UINT8, 0, 255, 1, initial); }) \
  }
PELMO_INIT_BYTE_RANGE_PER_WINDOW(Pelmo_ACDcontent, 128)
PELMO_INIT_BYTE_RANGE_PER_WINDOW(Pelmo_ACDsmallObj, 128)
PELMO_INIT_BYTE_RANGE_PER_WINDOW(Pelmo_ACDsuppress, 128)
PELMO_INIT_BYTE_RANGE_PER_WINDOW(Pelmo_BkgSat, 128)

// The id of every window in table order, window 0 current and default.
void CPelmo4700DataSource::InitPelmo_AdvWndID() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_AdvWndID");
  m_CapPelmo_AdvWndID.RemoveAll();
  const BYTE* table = GetWindowTable();
  for (BYTE i = 0; table != nullptr && i < GetWindowCount(); ++i)
    m_CapPelmo_AdvWndID.AddValue(U8(table[kSettingsHeaderSize + kScanWindowSize * i]), i == 0, i == 0);
}

void CPelmo4700DataSource::InitPelmo_JpegSubSampling() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_JpegSubSampling");
  if ((m_ScannerCaps[Caps::kProfileOptions] & 0x80) != 0)
    Fill(m_CapPelmo_JpegSubSampling.Default, {U8(0), U8(1)}, 1);
  else
    Fill(m_CapPelmo_JpegSubSampling.Default, {U8(0)});
  m_CapPelmo_JpegSubSampling.Current = m_CapPelmo_JpegSubSampling.Default;
}

// ---- per printer ----

void CPelmo4700DataSource::InitPelmo_PrnRot() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_PrnRot");
  const BYTE turns = m_ScannerCaps[Caps::kImprintRotations];
  FillPairs(m_CapPelmo_PrnRot, [turns](CTWAINEnumeration& list) {
    Fill(list, {U16(0)});
    if ((turns & 0x02) != 0) list.AddValue(U16(90), true, true);
    if ((turns & 0x04) != 0) list.AddValue(U16(180));
    if ((turns & 0x08) != 0) list.AddValue(U16(270));
  });
}

#define PELMO_INIT_COUNT_PER_PRINTER(X, byte)                                                  \
  void CPelmo4700DataSource::Init##X() {                                                       \
    TraceEntry("CPelmo4700DataSource::Init" #X);                                               \
    const unsigned last = m_ScannerCaps[byte];                                                 \
    FillPairs(m_Cap##X, [last](CTWAINEnumeration& list) { FillCount(list, 1, last); });        \
  }
PELMO_INIT_COUNT_PER_PRINTER(Pelmo_PrnFont, Caps::kImprinterFonts)
PELMO_INIT_COUNT_PER_PRINTER(Pelmo_PrnSize, Caps::kImprinterSizes)
PELMO_INIT_COUNT_PER_PRINTER(Pelmo_PrnSpace, Caps::kImprinterSpacings)

void CPelmo4700DataSource::InitPelmo_PrnCntStep() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_PrnCntStep");
  const unsigned last = Escape::Load<uint16_t>(m_ScannerCaps.data() + Caps::kCounterSteps);
  FillPairs(m_CapPelmo_PrnCntStep, [last](CTWAINEnumeration& list) { FillCount(list, 1, last, last >= 5 ? 4 : 0); });
}

void CPelmo4700DataSource::InitPelmo_PrnCntMaxDig() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_PrnCntMaxDig");
  const unsigned first = m_ScannerCaps[Caps::kCounterDigitsMin], last = m_ScannerCaps[Caps::kCounterDigitsMax];
  FillPairs(m_CapPelmo_PrnCntMaxDig, [first, last](CTWAINEnumeration& list) { FillCount(list, first, last); });
}

void CPelmo4700DataSource::InitPelmo_PrnCntEnable() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_PrnCntEnable");
  const bool offered = (m_ScannerCaps[Caps::kImprinterCounter] & 0x80) != 0;
  FillPairs(m_CapPelmo_PrnCntEnable, [offered](CTWAINEnumeration& list) { FillOffered(list, offered); });
}

// 0 up to the imprinter's reach on the grid through the default 32778/65536 inch. An imprinter
// that reaches less far than the default starts at its reach, so the offset lies in its range.
void CPelmo4700DataSource::InitPelmo_PrnVoffset() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_PrnVoffset");
  constexpr int64_t kStep = 54, kDefault = 32778;
  const float reach = (m_ScannerCaps[Caps::kImprintOffset] & 0x80) != 0
                          ? Escape::Load<uint16_t>(m_ScannerCaps.data() + Caps::kImprintOffsetMax) / 1200.0f
                          : 0.0f;
  const int64_t x16 = CTWAINOneValue(reach).GetInteger();
  const int64_t high = x16 == 0 ? 0 : (x16 - kDefault) / kStep * kStep + kDefault;
  const int64_t initial = high < kDefault ? high : kDefault;
  FillPairs(m_CapPelmo_PrnVoffset_inches,
            [high, initial](CTWAINRange& range) { SetRange(range, TWTY_FIX32, 0, high, kStep, initial); });
}

// ---- per camera side ----

void CPelmo4700DataSource::InitPelmo_CamBrightness() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_CamBrightness");
  FillPairs(m_CapPelmo_CamBrightness, [](CTWAINRange& range) { SetRange(range, TWTY_UINT8, 0, 255, 1, 144); });
}

void CPelmo4700DataSource::InitPelmo_CamContrast() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_CamContrast");
  FillPairs(m_CapPelmo_CamContrast, [](CTWAINRange& range) { SetRange(range, TWTY_UINT8, 0, 255, 1, 133); });
}

void CPelmo4700DataSource::InitPelmo_CamInverse() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_CamInverse");
  const bool offered = (m_ScannerCaps[Caps::kCameraOptions] & 0x01) != 0;
  FillPairs(m_CapPelmo_CamInverse, [offered](CTWAINEnumeration& list) { FillOffered(list, offered); });
}

// 1.0 to 2.5 moved inward onto the grid through the default.
void CPelmo4700DataSource::InitPelmo_CamGamma() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_CamGamma");
  constexpr int64_t kStep = 6553, kDefault = 65536 + 19659, kLow = 65536, kHigh = 2 * 65536 + 32768;
  constexpr int64_t low = kDefault - (kDefault - kLow) / kStep * kStep;
  constexpr int64_t high = kDefault + (kHigh - kDefault) / kStep * kStep;
  FillPairs(m_CapPelmo_CamGamma, [](CTWAINRange& range) { SetRange(range, TWTY_FIX32, low, high, kStep, kDefault); });
}

// ---- single ----

#define PELMO_INIT_SWITCH(X, selected)                                                         \
  void CPelmo4700DataSource::Init##X() {                                                       \
    TraceEntry("CPelmo4700DataSource::Init" #X);                                               \
    Fill(m_Cap##X.Default, {Bool(false), Bool(true)}, selected);                               \
  }
PELMO_INIT_SWITCH(Pelmo_CamBrightnessEnable, 0)
PELMO_INIT_SWITCH(Pelmo_CamContrastEnable, 0)
PELMO_INIT_SWITCH(Pelmo_HandleScannerErrors, 1)

// FALSE alone, with TRUE after it when the scanner's block offers it.
#define PELMO_INIT_OFFERED(X, byte, mask)                                                      \
  void CPelmo4700DataSource::Init##X() {                                                       \
    TraceEntry("CPelmo4700DataSource::Init" #X);                                               \
    FillOffered(m_Cap##X.Default, (m_ScannerCaps[byte] & (mask)) != 0);                        \
  }
PELMO_INIT_OFFERED(Pelmo_DocHighSkew, Caps::kHighSkew, 0x40)
PELMO_INIT_OFFERED(Pelmo_DocVeryLong, Caps::kVeryLong, 0x02)
PELMO_INIT_OFFERED(Pelmo_DarkDocDetEnable, Caps::kDarkDocument, 0x08)

void CPelmo4700DataSource::InitPelmo_HandleOutOfPaper() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_HandleOutOfPaper");
  Fill(m_CapPelmo_HandleOutOfPaper[0].Default, {Bool(false)});
  Fill(m_CapPelmo_HandleOutOfPaper[1].Default, {Bool(false), Bool(true)});
}

void CPelmo4700DataSource::InitPelmo_CamMode() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_CamMode");
  Fill(m_CapPelmo_CamMode.Default, {U8(0)});
  if ((m_ScannerCaps[Caps::kCameraModes] & 0x01) != 0) m_CapPelmo_CamMode.Default.AddValue(U8(1));
  if (ProfileSize(m_hFrontIcc) != 0 && ((m_ScannerCaps[Caps::kDuplex] & 0x40) == 0 || ProfileSize(m_hBackIcc) != 0))
    m_CapPelmo_CamMode.Default.AddValue(U8(2));
}

// The multifeed sensor count is bits 4 to 6 of its byte.
static unsigned SensorCount(const BYTE* caps) { return (caps[Caps::kMultifeedSensors] >> 4) & 0x07; }

void CPelmo4700DataSource::InitPelmo_MFDaction() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_MFDaction");
  if (SensorCount(m_ScannerCaps.data()) != 0)
    Fill(m_CapPelmo_MFDaction.Default, {U8(0), U8(1), U8(2)});
  else
    Fill(m_CapPelmo_MFDaction.Default, {U8(0)});
}

void CPelmo4700DataSource::InitPelmo_DocMode() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_DocMode");
  Fill(m_CapPelmo_DocMode.Default, {U8(0), U8(1), U8(2), U8(3)});
}

void CPelmo4700DataSource::InitPelmo_MFDSensorEnable() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_MFDSensorEnable");
  const unsigned count = SensorCount(m_ScannerCaps.data());
  Corvane::CTWAINArray& available = m_CapPelmo_MFDSensorEnable.Available;
  available.RemoveAll();
  if (count > 1) available.Add(U8(0));
  available.Add(U8(1));
  if (count > 2) available.Add(U8(2));
  m_CapPelmo_MFDSensorEnable.Default = available;
}

// 0 up to the hole size the scanner can ignore, on the grid of 6553/65536 inch.
void CPelmo4700DataSource::InitPelmo_DocIgnoreHole() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_DocIgnoreHole");
  constexpr int64_t kStep = 6553;
  const float reach =
      (m_ScannerCaps[Caps::kCameraOptions] & 0x02) != 0 ? m_ScannerCaps[Caps::kLargestHole] / 10.0f : 0.0f;
  const int64_t high = CTWAINOneValue(reach).GetInteger() / kStep * kStep;
  SetRange(m_CapPelmo_DocIgnoreHole_inches.Default, TWTY_FIX32, 0, high, kStep, 0);
}

void CPelmo4700DataSource::InitPelmo_DarkDocDetSens() {
  SetRange(m_CapPelmo_DarkDocDetSens.Default, TWTY_UINT8, 1, 5, 1, 1);
}

void CPelmo4700DataSource::InitPelmo_MFDignoreBySize() {
  TraceEntry("CPelmo4700DataSource::InitPelmo_MFDignoreBySize");
  SetRange(m_CapPelmo_MFDignoreBySize_inches.Default, TWTY_FIX32, 65536, 25 * 65536 + 0x7FCE, 54, 65536);
}
