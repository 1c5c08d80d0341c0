// The capability rules that wrap a generated family with a value mapping, a limit or a side
// effect: JPEG quality names, the transfer count, the multifeed sensors, border detection with the
// two crop flags, the orientation that rebuilds a window's frame, the tone values by window and
// pixel type, the duplex switch; and the reset of every capability.
#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"

using PelmoCaps::TraceEntry;
using PelmoCaps::TraceNumber;

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;

// ---- ICAP_JPEGQUALITY ----------------------------------------------------------------------------

namespace {

constexpr TW_INT16 kTWJQ_LOW = -3, kTWJQ_MEDIUM = -2, kTWJQ_HIGH = -1;

// The quality names as numbers of the scanner's range; any other value is a number already.
TW_INT16 QualityOf(TW_INT16 value) {
  switch (value) {
    case kTWJQ_LOW:
      return 0;
    case kTWJQ_MEDIUM:
      return 50;
    case kTWJQ_HIGH:
      return 99;
    default:
      return value;
  }
}

}  // namespace

void CPelmo4700DataSource::SetIJPEGQuality(TW_INT16 value) {
  TraceEntry("CPelmo4700DataSource::SetIJPEGQuality", static_cast<TW_UINT16>(value));
  SetIJPEGQuality_base(QualityOf(value));
}

void CPelmo4700DataSource::SetIJPEGQuality(const CTWAINRange& value) {
  TraceEntry("CPelmo4700DataSource::SetIJPEGQuality");
  const TW_INT16 current = static_cast<TW_INT16>(value.GetCurrentValue().GetValue() & 0xFFFF);
  SetIJPEGQuality_base(value);
  SetIJPEGQuality(current);
}

// ---- CAP_XFERCOUNT -------------------------------------------------------------------------------

// All pages or one page; two pages only as the two sides of a duplex sheet.
void CPelmo4700DataSource::SetXferCount(TW_INT16 count) {
  TraceEntry("CPelmo4700DataSource::SetXferCount", static_cast<TW_UINT16>(count));
  if (count == -1 || count == 1 || (count == 2 && GetCurrentDuplexEnabled())) {
    m_XferCount = count;
    return;
  }
  if (count == 0 || count < -1) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

// ---- the multifeed sensors -------------------------------------------------------------------------

void CPelmo4700DataSource::SetPelmo_MFDSensorEnable(const CTWAINArray& value) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_MFDSensorEnable");
  CTWAINArray chosen;
  chosen.AssignIntersection(value, m_CapPelmo_MFDSensorEnable.Available);
  if (chosen.IsEmpty() && !value.IsEmpty()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  m_CapPelmo_MFDSensorEnable.Current = chosen;
  if (chosen.GetSize() < value.GetSize()) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

// ---- border detection and the crop flags -------------------------------------------------------------
// A change of border detection sets both crop flags to it; a change of one crop flag that makes it
// equal to the other sets border detection to it. The chain stops after one pass: the flags it
// sets no longer change.

void CPelmo4700DataSource::SetIAutomaticBorderDetection(bool value) {
  TraceEntry("CPelmo4700DataSource::SetIAutomaticBorderDetection", value);
  SetIAutomaticBorderDetection(value, GetCurrentWndID());
}

void CPelmo4700DataSource::SetIAutomaticBorderDetection(bool value, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetIAutomaticBorderDetection", value, window);
  const bool old = GetCurrentIAutomaticBorderDetection(window);
  SetIAutomaticBorderDetection_base(value, window);
  if (value == old) return;
  SetPelmo_CropWidth(!old, window);
  SetPelmo_CropHeight(!old, window);
}

void CPelmo4700DataSource::SetIAutomaticBorderDetection(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetIAutomaticBorderDetection");
  const TW_UINT32 window = GetCurrentWndID();
  const bool old = GetCurrentIAutomaticBorderDetection(window);
  SetIAutomaticBorderDetection_base(value);
  if (PelmoCaps::Item<bool>::Read(value.GetCurrentValue()) == old) return;
  SetPelmo_CropWidth(!old, window);
  SetPelmo_CropHeight(!old, window);
}

bool CPelmo4700DataSource::ResetIAutomaticBorderDetection() {
  TraceEntry("CPelmo4700DataSource::ResetIAutomaticBorderDetection");
  const bool value = ResetIAutomaticBorderDetection_base();
  const TW_UINT32 window = GetCurrentWndID();
  // A crop flag without its lists (not initialised yet) is left alone.
  if (m_CapPelmo_CropWidth.Has(window) && !m_CapPelmo_CropWidth.Current(window).IsEmpty())
    SetPelmo_CropWidth(value, window);
  if (m_CapPelmo_CropHeight.Has(window) && !m_CapPelmo_CropHeight.Current(window).IsEmpty())
    SetPelmo_CropHeight(value, window);
  return value;
}

// The value the crop flags and border detection agree on after a change of one crop flag.
#define PELMO_DEFINE_CROP_RULE(X, Other)                                                                 \
  void CPelmo4700DataSource::Set##X(bool value) {                                                        \
    TraceEntry("CPelmo4700DataSource::Set" #X, value);                                                   \
    Set##X(value, GetCurrentWndID());                                                                    \
  }                                                                                                      \
  void CPelmo4700DataSource::Set##X(bool value, TW_UINT32 window) {                                      \
    TraceEntry("CPelmo4700DataSource::Set" #X, value, window);                                           \
    const bool old = GetCurrent##X(window);                                                              \
    Set##X##_base(value, window);                                                                        \
    if (value != old && value == GetCurrent##Other(window)) SetIAutomaticBorderDetection(value, window); \
  }                                                                                                      \
  /* Only the application's current value counts; its list constrains nothing. */                        \
  void CPelmo4700DataSource::Set##X(const CTWAINEnumeration& value) {                                    \
    TraceEntry("CPelmo4700DataSource::Set" #X);                                                          \
    if (value.GetCurrentIndex() >= value.GetSize()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);                \
    Set##X(PelmoCaps::Item<bool>::Read(value.GetCurrentValue()), GetCurrentWndID());                     \
  }                                                                                                      \
  /* Resetting a flag that alone was on ends border detection. */                                        \
  bool CPelmo4700DataSource::Reset##X() {                                                                \
    TraceEntry("CPelmo4700DataSource::Reset" #X);                                                        \
    const TW_UINT32 window = GetCurrentWndID();                                                          \
    const bool self = CropFlag(m_Cap##X, window), other = CropFlag(m_Cap##Other, window);                \
    const bool result = Reset##X##_base();                                                               \
    if (self && !other) SetIAutomaticBorderDetection(false);                                             \
    return result;                                                                                       \
  }

namespace {

// A window's crop flag, FALSE while its lists are absent or empty.
bool CropFlag(PelmoCaps::IndexedPairs<CTWAINEnumeration>& family, TW_UINT32 window) {
  return family.Has(window) && !family.Current(window).IsEmpty() &&
         PelmoCaps::Item<bool>::Read(family.Current(window).GetCurrentValue());
}

}  // namespace

PELMO_DEFINE_CROP_RULE(Pelmo_CropWidth, Pelmo_CropHeight)
PELMO_DEFINE_CROP_RULE(Pelmo_CropHeight, Pelmo_CropWidth)

// ---- ICAP_ORIENTATION per window -------------------------------------------------------------------

namespace {

void CopyList(CTWAINEnumeration& to, const CTWAINEnumeration& from) {
  if (&to != &from) to = from;
}

}  // namespace

void CPelmo4700DataSource::SetIOrientation(TW_UINT16 value) {
  TraceEntry("CPelmo4700DataSource::SetIOrientation", value);
  SetIOrientation(value, GetCurrentWndID());
}

// Window 1 with duplex is window 0's back side: the change goes to window 0 and is copied.
void CPelmo4700DataSource::SetIOrientation(TW_UINT16 value, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetIOrientation", value, window);
  if (window == 1 && IsDuplexOn()) window = 0;
  SetIOrientation_base(value, window);
  OrientationChanged(window, value);
}

void CPelmo4700DataSource::SetIOrientation(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetIOrientation");
  TW_UINT32 window = GetCurrentWndID();
  SetIOrientation_base(value);
  if (window == 1 && IsDuplexOn()) {
    CopyList(m_CapIOrientation.Current(0), m_CapIOrientation.Current(1));
    window = 0;
  }
  OrientationChanged(window, GetCurrentIOrientation(window));
}

// The window's frame follows its paper size in the new orientation; a window without a paper size
// keeps its frame. Window 0's orientation and frame reach its back side and the sub-windows.
void CPelmo4700DataSource::OrientationChanged(TW_UINT32 window, TW_UINT16 orientation) {
  const TW_UINT16 size = GetCurrentISupportedSizes(window);
  if (size != TWSS_NONE) {
    TW_FRAME frame;
    SupportedSizesToFrame(frame, size, orientation);
    CTWAINEnumeration& frames = m_CapIFrames.Current(FramesWindow(window));
    frames.RemoveAll();
    frames.AddValue(CTWAINOneValue(frame), true, true);
  }
  if (window != 0) return;
  if (IsDuplexOn() && m_CapIOrientation.Has(1)) {
    CopyList(m_CapIOrientation.Current(1), m_CapIOrientation.Current(0));
    CopyList(m_CapIFrames.Current(1), m_CapIFrames.Current(0));
  }
  UpdateSubWindowsPaperSize();
}

// The frames are not rebuilt by a reset.
TW_UINT16 CPelmo4700DataSource::ResetIOrientation() {
  TraceEntry("CPelmo4700DataSource::ResetIOrientation");
  const TW_UINT32 current = GetCurrentWndID();
  const TW_UINT32 window = current == 1 && IsDuplexOn() ? 0 : current;
  if (!m_CapIOrientation.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  m_CapIOrientation.Current(window) = m_CapIOrientation.Default(window);
  if (GetCurrentWndID() == 0 && IsDuplexOn() && m_CapIOrientation.Has(1))
    m_CapIOrientation.Current(1) = m_CapIOrientation.Default(1);
  if (window == 0) UpdateSubWindowsPaperSize();
  return GetCurrentIOrientation(window);
}

// ---- brightness, contrast and gamma by window and pixel type ------------------------------------

void CPelmo4700DataSource::SetIBrightness(float value, TW_UINT32 window, TW_UINT32 pixelType) {
  TraceEntry("CPelmo4700DataSource::SetIBrightness", TraceNumber(value), window, pixelType);
  SetIBrightness(value, window * 3 + pixelType);
}

void CPelmo4700DataSource::SetIContrast(float value, TW_UINT32 window, TW_UINT32 pixelType) {
  TraceEntry("CPelmo4700DataSource::SetIContrast", TraceNumber(value), window, pixelType);
  SetIContrast(value, window * 3 + pixelType);
}

void CPelmo4700DataSource::SetIGamma(float value, TW_UINT32 window, TW_UINT32 pixelType) {
  TraceEntry("CPelmo4700DataSource::SetIGamma", TraceNumber(value), window, pixelType);
  SetIGamma(value, window * 3 + pixelType);
}

void CPelmo4700DataSource::GetAvailableIBrightness(CTWAINContainer& out, TW_UINT32 window, TW_UINT32 pixelType) {
  TraceEntry("CPelmo4700DataSource::GetAvailableIBrightness", window, pixelType);
  out = GetAvailableIBrightness(window * 3 + pixelType);
}

void CPelmo4700DataSource::GetAvailableIContrast(CTWAINContainer& out, TW_UINT32 window, TW_UINT32 pixelType) {
  TraceEntry("CPelmo4700DataSource::GetAvailableIContrast", window, pixelType);
  out = GetAvailableIContrast(window * 3 + pixelType);
}

float CPelmo4700DataSource::GetCurrentIGamma(TW_UINT32 window, TW_UINT32 pixelType) {
  TraceEntry("CPelmo4700DataSource::GetCurrentIGamma", window, pixelType);
  const TW_UINT32 index = window * 3 + pixelType;
  if (!m_CapIGamma.Has(index)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return m_CapIGamma[index];
}

// ---- CAP_DUPLEXENABLED: every change re-derives the scan mode ------------------------------------------

void CPelmo4700DataSource::SetDuplexEnabled(bool value) {
  TraceEntry("CPelmo4700DataSource::SetDuplexEnabled", value);
  SetDuplexEnabled_base(value);
  RefreshScanMode();
}

void CPelmo4700DataSource::SetDuplexEnabled(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetDuplexEnabled");
  SetDuplexEnabled_base(value);
  RefreshScanMode();
}

bool CPelmo4700DataSource::ResetDuplexEnabled() {
  TraceEntry("CPelmo4700DataSource::ResetDuplexEnabled");
  ResetDuplexEnabled_base();
  RefreshScanMode();
  return GetCurrentDuplexEnabled();
}

// ---- reset of everything, and the release of the per-window arrays ------------------------------------

// The stored configuration is not read again: every capability takes its value after open.
void CPelmo4700DataSource::ResetAllCapabilities() {
  TraceEntry("CPelmo4700DataSource::ResetAllCapabilities");
  DeallocateCaps();
  InitConfiguration();
}

void CPelmo4700DataSource::DeallocateCaps() {
  TraceEntry("CPelmo4700DataSource::DeallocateCaps");
  DeallocateIOrientation();
  DeallocateISupportedSizes();
  DeallocateIFrames();
  DeallocateIRotation();
  DeallocateIAutomaticBorderDetection();
  DeallocateIBrightness();
  DeallocateIContrast();
  DeallocateIAutoDeskew();
  DeallocateIGamma();
  DeallocateIAutoBright();
  DeallocatePelmo_ACD_SmallObjEnable();
  DeallocatePelmo_ACD_SuppressEnable();
  DeallocatePelmo_BkgSnapToWhite();
  DeallocatePelmo_Inverse();
  DeallocatePelmo_ACD_Enable();
  DeallocatePelmo_CropHeight();
  DeallocatePelmo_CropWidth();
  DeallocatePelmo_AdvWndEnable();
  DeallocatePelmo_ACD_BWwindow();
  DeallocatePelmo_BkgSatMode();
  DeallocatePelmo_ACDcontent();
  DeallocatePelmo_ACDsmallObj();
  DeallocatePelmo_ACDsuppress();
  DeallocatePelmo_BkgSat();
  DeallocateIPixelType();
  DeallocateIXResolution();
  DeallocateICompression();
}
