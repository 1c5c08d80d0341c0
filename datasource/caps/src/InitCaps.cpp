// The initialisers of the device's standard capability families: each fills its default
// containers from fixed values and the scanner's capability block, makes the current containers
// their copies, and InitConfiguration runs them around the framework's own initialisation.
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;
using namespace PelmoCaps;  // the TWAIN values of the device's families

namespace {

void TraceEntry(const char* name) {
  if (IsDebugTraceOn()) DebugTrace(" %s\r\n", name);
}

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

}  // namespace

// ---- the list-filling forms the framework also calls ----------------------------------------------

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
  FillSwitch(list, (m_ScannerCaps[70] & 0x40) != 0);
}

void CPelmo4700DataSource::InitAutoFeed(CTWAINEnumeration& list) {
  TraceEntry("CPelmo4700DataSource::InitAutoFeed");
  if ((m_ScannerCaps[77] & 0x28) != 0)
    Fill(list, {Bool(false), Bool(true)}, 1);
  else
    Fill(list, {Bool(true)});
}

// ---- single lists and ranges ---------------------------------------------------------------------

void CPelmo4700DataSource::InitCameraSide() {
  TraceEntry("CPelmo4700DataSource::InitCameraSide");
  if ((m_ScannerCaps[70] & 0x40) != 0)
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
  auto profileSize = [](HGLOBAL block) {
    return block != nullptr && GlobalSize(block) >= 7 ? Escape::Load<uint32_t>(static_cast<const BYTE*>(block) + 3) : 0u;
  };
  const bool embed = (caps[20] & 0x01) != 0 && (caps[18] & 0x80) != 0 && profileSize(m_hFrontIcc) != 0 &&
                     ((caps[70] & 0x40) == 0 || profileSize(m_hBackIcc) != 0);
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
    if ((m_ScannerCaps[23] & dropout.bit) != 0 && !side.Available.Contains(U16(dropout.filter)))
      side.Available.Add(U16(dropout.filter));
  side.Default.Add(U16(TWFT_NONE));
  side.Current = side.Default;
  for (auto& each : m_CapIFilter) each = side;
}

void CPelmo4700DataSource::InitCameraOrder() {
  TraceEntry("CPelmo4700DataSource::InitCameraOrder");
  m_CapCameraOrder.Available.RemoveAll();
  if ((m_ScannerCaps[18] & 0x80) != 0) m_CapCameraOrder.Available.Add(U16(TWPT_RGB));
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
  const bool offered = (m_ScannerCaps[7] & 0x80) != 0;
  PELMO_INIT_PER_WINDOW(IAutomaticDeskew, IAutoDeskew, [offered](CTWAINEnumeration& list) { FillSwitch(list, offered); })
}

void CPelmo4700DataSource::InitIAutoBright() {
  TraceEntry("CPelmo4700DataSource::InitIAutoBright");
  PELMO_INIT_PER_WINDOW(IAutoBright, IAutoBright, [](CTWAINEnumeration& list) { Fill(list, {Bool(false), Bool(true)}, 1); })
}

void CPelmo4700DataSource::InitIRotation() {
  TraceEntry("CPelmo4700DataSource::InitIRotation");
  const BYTE rotations = m_ScannerCaps[14];
  PELMO_INIT_PER_WINDOW(IRotation, IRotation, [rotations](CTWAINEnumeration& list) {
    Fill(list, {CTWAINOneValue(0.0f)});
    if ((rotations & 0x04) != 0) list.AddValue(CTWAINOneValue(90.0f));
    if ((rotations & 0x02) != 0) list.AddValue(CTWAINOneValue(180.0f));
    if ((rotations & 0x01) != 0) list.AddValue(CTWAINOneValue(270.0f));
  })
}

// Portrait and landscape for every window; the frames and page sizes narrow it where they come
// with their own rules.
void CPelmo4700DataSource::InitIOrientation() {
  TraceEntry("CPelmo4700DataSource::InitIOrientation");
  PELMO_INIT_PER_WINDOW(IOrientation, IOrientation,
                        [](CTWAINEnumeration& list) { Fill(list, {U16(TWOR_PORTRAIT), U16(TWOR_LANDSCAPE)}); })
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

// ---- the whole configuration ------------------------------------------------------------------

// The device's families around the framework's initialisation; the rest of the device's
// capabilities join this sequence as their families come.
bool CPelmo4700DataSource::InitConfiguration() {
  TraceEntry("CPelmo4700DataSource::InitConfiguration");
  InitCameraSide();
  ResetCameraSide();
  InitIAutomaticBorderDetection();
  InitIAutomaticDeskew();
  InitIUndefinedImageSize(m_CapIUndefinedImageSize.Default);
  m_CapIUndefinedImageSize.Current = m_CapIUndefinedImageSize.Default;
  ResetIUndefinedImageSize();
  InitIOrientation();

  Corvane::CTWAINDataSource::InitConfiguration();

  InitExtImageInfo();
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
  InitIRotation();
  InitAutoScan();
  ResetAutoScan();
  InitIJPEGQuality();
  InitIBrightness();
  InitIContrast();
  InitIGamma();
  InitIICCProfile();
  ResetICCProfile();
  InitIAutoBright();
  TraceEntry("CPelmo4700DataSource::InitPrinterIndex");
  m_PrinterIndex[TWPR_IMPRINTERTOPBEFORE] = GetDefaultPrinterIndex();
  m_PrinterIndex[TWPR_IMPRINTERBOTTOMAFTER] = GetDefaultPrinterIndex();
  InitIFilter();
  InitOverScan();
  if (IsCapSupported(CAP_CAMERAORDER)) {
    InitCameraOrder();
    ResetCameraOrder();
  }
  return true;
}
