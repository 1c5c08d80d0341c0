// The scan windows: which window the current-window operations act on, the advanced-frames switch
// that chooses it, and the maximum frame count that follows from both.
#include <algorithm>

#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"

using PelmoCaps::TraceEntry;

using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINRange;

// ---- the current window --------------------------------------------------------------------------

TW_UINT32 CPelmo4700DataSource::GetCurrentWndID() {
  TraceEntry("CPelmo4700DataSource::GetCurrentWndID");
  if (!GetCurrentPelmo_EnableAdvancedFrames()) return 0;
  // The window-id list holds the table's windows in order: its current index is a window index.
  return m_CapPelmo_AdvWndID.GetCurrentIndex() & 0xFF;
}

TW_UINT32 CPelmo4700DataSource::GetCurrentWndIDbyPixType() {
  TraceEntry("CPelmo4700DataSource::GetCurrentWndIDbyPixType");
  // A pixel type beyond colour gives an index past the window's three, which the families refuse.
  return GetCurrentWndID() * 3 + GetCurrentIPixelType();
}

bool CPelmo4700DataSource::IsDuplexOn() {
  // Before the duplex switch has its list (early in the initialisation) there is no back side.
  return !m_CapDuplexEnabled.Current.IsEmpty() && GetCurrentDuplexEnabled();
}

TW_UINT32 CPelmo4700DataSource::FirstSubWindow() { return IsDuplexOn() ? 2 : 1; }

// ---- the advanced-frames switch --------------------------------------------------------------------

int CPelmo4700DataSource::ChangeEnableAdvancedFrames(bool enable) {
  TraceEntry("CPelmo4700DataSource::ChangeEnableAdvancedFrames", enable);
  if (enable) {
    TrnasferAPItoUImode();
  } else {
    for (TW_UINT32 window = FirstSubWindow(); window < GetWindowCount(); ++window)
      SetPelmo_AdvWndEnable(false, window);
    // Window 0 carries id 0: it is current again.
    SetPelmo_AdvWndID(0);
  }
  SetIMaxFrames(GetDefaultIMaxFrames());
  RefreshScanMode();
  return GetScanMode();
}

void CPelmo4700DataSource::SetPelmo_EnableAdvancedFrames(bool value) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_EnableAdvancedFrames", value);
  const bool old = GetCurrentPelmo_EnableAdvancedFrames();
  SetPelmo_EnableAdvancedFrames_base(value);
  if (value != old) ChangeEnableAdvancedFrames(value);
}

void CPelmo4700DataSource::SetPelmo_EnableAdvancedFrames(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_EnableAdvancedFrames");
  const bool old = GetCurrentPelmo_EnableAdvancedFrames();
  try {
    SetPelmo_EnableAdvancedFrames_base(value);
  } catch (...) {
    // A list taken only in part still changes the switch: its consequences follow it before the
    // check status goes out. A refused list changed nothing.
    if (GetCurrentPelmo_EnableAdvancedFrames() != old) ChangeEnableAdvancedFrames(!old);
    throw;
  }
  if (GetCurrentPelmo_EnableAdvancedFrames() != old) ChangeEnableAdvancedFrames(!old);
}

bool CPelmo4700DataSource::ResetPelmo_EnableAdvancedFrames() {
  TraceEntry("CPelmo4700DataSource::ResetPelmo_EnableAdvancedFrames");
  const bool old = GetCurrentPelmo_EnableAdvancedFrames();
  ResetPelmo_EnableAdvancedFrames_base();
  if (old) ChangeEnableAdvancedFrames(false);
  return GetCurrentPelmo_EnableAdvancedFrames();
}

void CPelmo4700DataSource::SetPelmo_EnableAdvancedFramesUI(bool value) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_EnableAdvancedFramesUI", value);
  const bool old = GetCurrentPelmo_EnableAdvancedFrames();
  SetPelmo_EnableAdvancedFrames_base(value);
  if (GetCurrentPelmo_EnableAdvancedFrames() == old) return;
  SetIMaxFrames(GetDefaultIMaxFrames());
  RefreshScanMode();
}

// ---- the maximum frame count -----------------------------------------------------------------------

TW_UINT16 CPelmo4700DataSource::GetDefaultIMaxFrames() {
  TraceEntry("CPelmo4700DataSource::GetDefaultIMaxFrames");
  // Byte 32 carries two window counts, one per nibble; the smaller one bounds the frames.
  const BYTE counts = m_ScannerCaps[32];
  const TW_UINT16 windows = std::min(counts & 0x0F, counts >> 4);
  if (GetCurrentPelmo_EnableAdvancedFrames()) return 1;
  if (IfSimpleMultistream()) return static_cast<TW_UINT16>((windows + 1) / 2);
  return static_cast<TW_UINT16>(windows + 1);
}

// ---- the X resolution per window ---------------------------------------------------------------------

namespace {

// Resolutions convert as lengths do, at resolution 1.0: 300 dots per inch read 7620 in millimetres.
float ResolutionIn(float dpi, TW_UINT16 units) { return ::ConvertUnits(dpi, TWUN_INCHES, units, 1.0f); }

// The position of the whole number `value` in `list`, or 0.
TW_UINT32 PositionOf(const CTWAINEnumeration& list, int value) {
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i)
    if (static_cast<int>(list.GetAt(i).GetFloat()) == value) return i;
  return 0;
}

// `source`'s items of at least `threshold` (whole numbers), with the indexes on `current` and
// `defaultValue` where they remain.
CTWAINEnumeration AtLeast(const CTWAINEnumeration& source, int threshold, int current, int defaultValue) {
  CTWAINEnumeration kept;
  for (TW_UINT32 i = 0; i < source.GetSize(); ++i)
    if (static_cast<int>(source.GetAt(i).GetFloat()) >= threshold) kept.AddValue(source.GetAt(i));
  kept.SetCurrentIndex(PositionOf(kept, current));
  kept.SetDefaultIndex(PositionOf(kept, defaultValue));
  return kept;
}

}  // namespace

bool CPelmo4700DataSource::AllocateIXResolution(TW_UINT32 count) {
  TraceEntry("CPelmo4700DataSource::AllocateIXResolution", count);
  if (!m_CapIXResolution.Allocate(count)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  return true;
}

void CPelmo4700DataSource::DeallocateIXResolution() {
  TraceEntry("CPelmo4700DataSource::DeallocateIXResolution");
  m_CapIXResolution.Deallocate();
}

void CPelmo4700DataSource::InitIXResolution() {
  TraceEntry("CPelmo4700DataSource::InitIXResolution");
  DeallocateIXResolution();
  AllocateIXResolution(GetWindowCount());
  if (!m_CapIXResolution.Has(0)) return;
  // The scanner's resolutions with 200 dots per inch current and default.
  InitIXResolution(m_CapIXResolution.Default(0));
  m_CapIXResolution.CopyToAll(0);
}

TW_UINT32 CPelmo4700DataSource::ResolutionWindow(TW_UINT32 window) {
  if (window == 1 && IsDuplexOn()) window = 0;
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return window;
}

CTWAINContainer CPelmo4700DataSource::GetAvailableIXResolution() {
  TraceEntry("CPelmo4700DataSource::GetAvailableIXResolution");
  const TW_UINT32 window = GetCurrentWndID();
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  CTWAINEnumeration list;
  ::ConvertEnumerationUnits(m_CapIXResolution.Current(window), list, TWUN_INCHES, GetCurrentIUnits(), 1.0f);
  return CTWAINContainer(list);
}

CTWAINContainer CPelmo4700DataSource::GetAvailableIXResolutionDPI(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetAvailableIXResolutionDPI", window);
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return CTWAINContainer(m_CapIXResolution.Current(window));
}

float CPelmo4700DataSource::GetCurrentIXResolution() {
  TraceEntry("CPelmo4700DataSource::GetCurrentIXResolution");
  return ResolutionIn(GetCurrentIXResolutionDPI(GetCurrentWndID()), GetCurrentIUnits());
}

float CPelmo4700DataSource::GetCurrentIXResolution(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetCurrentIXResolution", window);
  return ResolutionIn(GetCurrentIXResolutionDPI(window), GetCurrentIUnits());
}

float CPelmo4700DataSource::GetCurrentIXResolutionDPI() { return GetCurrentIXResolutionDPI(GetCurrentWndID()); }

float CPelmo4700DataSource::GetCurrentIXResolutionDPI(TW_UINT32 window) {
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return m_CapIXResolution.Current(window).GetCurrentValue().GetFloat();
}

float CPelmo4700DataSource::GetDefaultIXResolution() {
  TraceEntry("CPelmo4700DataSource::GetDefaultIXResolution");
  const TW_UINT32 window = GetCurrentWndID();
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return ResolutionIn(m_CapIXResolution.Default(window).GetDefaultValue().GetFloat(), GetCurrentIUnits());
}

void CPelmo4700DataSource::SetIXResolution(float value) {
  TraceEntry("CPelmo4700DataSource::SetIXResolution", static_cast<unsigned>(value));
  SetIXResolutionDPI(::ConvertUnits(value, GetCurrentIUnits(), TWUN_INCHES, 1.0f), GetCurrentWndID());
}

void CPelmo4700DataSource::SetIXResolutionDPI(float value, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetIXResolutionDPI", static_cast<unsigned>(value), window);
  window = ResolutionWindow(window);
  FinishResolutionSet(window, PelmoCaps::SelectOne(m_CapIXResolution.Current(window), m_CapIXResolution.Default(window),
                                                   Corvane::CTWAINOneValue(value)));
}

void CPelmo4700DataSource::SetIXResolution(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetIXResolution");
  const TW_UINT32 window = ResolutionWindow(GetCurrentWndID());
  CTWAINEnumeration dpi;
  ::ConvertEnumerationUnits(value, dpi, GetCurrentIUnits(), TWUN_INCHES, 1.0f);
  FinishResolutionSet(window, PelmoCaps::ConstrainList(m_CapIXResolution.Current(window), [&](CTWAINEnumeration& list) {
                        return list.Constrain(dpi, m_CapIXResolution.Default(window));
                      }));
}

void CPelmo4700DataSource::SetIXResolution(const CTWAINRange& value) {
  TraceEntry("CPelmo4700DataSource::SetIXResolution");
  const TW_UINT32 window = ResolutionWindow(GetCurrentWndID());
  CTWAINRange dpi;
  value.ConvertUnits(dpi, GetCurrentIUnits(), TWUN_INCHES, 1.0f);
  FinishResolutionSet(window, PelmoCaps::ConstrainList(m_CapIXResolution.Current(window), [&](CTWAINEnumeration& list) {
                        return list.ConstrainToRange(dpi, m_CapIXResolution.Default(window));
                      }));
}

void CPelmo4700DataSource::FinishResolutionSet(TW_UINT32 window, PelmoCaps::Outcome outcome) {
  if (outcome == PelmoCaps::kRefused) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (window == 0) PropagateResolution();
  if (outcome == PelmoCaps::kAdjusted) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

float CPelmo4700DataSource::ResetIXResolution() {
  TraceEntry("CPelmo4700DataSource::ResetIXResolution");
  const TW_UINT32 window = ResolutionWindow(GetCurrentWndID());
  m_CapIXResolution.Current(window) = m_CapIXResolution.Default(window);
  if (window == 0) {
    if (IsDuplexOn() && m_CapIXResolution.Has(1)) m_CapIXResolution.Current(1) = m_CapIXResolution.Default(1);
    UpdateSubWindowsResolution();
  }
  return GetCurrentIXResolution(window);
}

void CPelmo4700DataSource::PropagateResolution() {
  if (IsDuplexOn() && m_CapIXResolution.Has(1)) m_CapIXResolution.Current(1) = m_CapIXResolution.Current(0);
  UpdateSubWindowsResolution();
}

void CPelmo4700DataSource::UpdateSubWindowsResolution() {
  TraceEntry("CPelmo4700DataSource::UpdateSubWindowsResolution");
  if (!m_CapIXResolution.Has(0)) return;
  const CTWAINEnumeration& defaults0 = m_CapIXResolution.Default(0);
  const CTWAINEnumeration& current0 = m_CapIXResolution.Current(0);
  const int threshold = static_cast<int>(current0.GetCurrentValue().GetFloat()) / 2;
  const int c0 = static_cast<int>(defaults0.GetCurrentValue().GetFloat());
  const int d0 = static_cast<int>(defaults0.GetDefaultValue().GetFloat());
  for (TW_UINT32 window = FirstSubWindow(); window < m_CapIXResolution.Count(); ++window) {
    CTWAINEnumeration& current = m_CapIXResolution.Current(window);
    const int ci = static_cast<int>(current.GetCurrentValue().GetFloat());
    const int di = static_cast<int>(current.GetDefaultValue().GetFloat());
    m_CapIXResolution.Default(window) = AtLeast(defaults0, threshold, c0, d0);
    current = AtLeast(current0, threshold, ci, di);
  }
}

// ---- paper sizes as frames -------------------------------------------------------------------------

TW_FRAME CPelmo4700DataSource::SupportedSizesToFrame(TW_FRAME& frame, TW_UINT16 size, TW_UINT16 orientation) {
  TraceEntry("CPelmo4700DataSource::SupportedSizesToFrame", size, orientation);
  frame = TW_FRAME{};
  const float x = GetCurrentIXResolutionDPI(), y = GetCurrentIYResolutionDPI();
  frame = size >= 0x8000 ? GetCustomSupportedSizeFrame(size, TWUN_INCHES, x, y)
                         : GetSupportedSizeFrame(size, TWUN_INCHES, x, y);
  if (orientation == TWOR_LANDSCAPE) {
    const TW_FRAME portrait = frame;
    frame.Left = portrait.Top;
    frame.Top = portrait.Left;
    frame.Right = portrait.Bottom;
    frame.Bottom = portrait.Right;
  }
  return frame;
}
