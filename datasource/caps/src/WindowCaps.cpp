// The scan windows: which window the current-window operations act on, the advanced-frames switch
// that chooses it, and the maximum frame count that follows from both.
#include <algorithm>

#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"

using PelmoCaps::TraceEntry;
using PelmoCaps::TraceNumber;
namespace Caps = Escape::Caps;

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

// The window table of a duplex scanner pairs every front window with its back side.
bool CPelmo4700DataSource::IsDuplexOn() { return GetDuplex() != TWDX_NONE; }

TW_UINT32 CPelmo4700DataSource::FirstSubWindow() { return IsDuplexOn() ? 2 : 1; }

TW_UINT32 CPelmo4700DataSource::FrontOf(TW_UINT32 window) { return window == 1 && IsDuplexOn() ? 0 : window; }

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
  const BYTE counts = m_ScannerCaps[Caps::kWindowCounts];
  const TW_UINT16 windows = std::min(counts & 0x0F, counts >> 4);
  if (GetCurrentPelmo_EnableAdvancedFrames()) return 1;
  if (IfSimpleMultistream()) return static_cast<TW_UINT16>((windows + 1) / 2);
  return static_cast<TW_UINT16>(windows + 1);
}

// ---- the X resolution per window ---------------------------------------------------------------------

namespace {

// Resolutions are densities: 300 dots per inch read 11.81 in millimetres.
float ResolutionIn(float dpi, TW_UINT16 units) { return ::ResolutionInUnits(dpi, units); }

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
  window = FrontOf(window);
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return window;
}

CTWAINContainer CPelmo4700DataSource::GetAvailableIXResolution() {
  TraceEntry("CPelmo4700DataSource::GetAvailableIXResolution");
  const TW_UINT32 window = GetCurrentWndID();
  if (!m_CapIXResolution.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return CTWAINContainer(::ResolutionsInUnits(m_CapIXResolution.Current(window), GetCurrentIUnits()));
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
  TraceEntry("CPelmo4700DataSource::SetIXResolution", TraceNumber(value));
  SetIXResolutionDPI(::ResolutionInDPI(value, GetCurrentIUnits()), GetCurrentWndID());
}

void CPelmo4700DataSource::SetIXResolutionDPI(float value, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetIXResolutionDPI", TraceNumber(value), window);
  window = ResolutionWindow(window);
  FinishResolutionSet(window, PelmoCaps::SelectOne(m_CapIXResolution.Current(window), m_CapIXResolution.Default(window),
                                                   Corvane::CTWAINOneValue(value)));
}

void CPelmo4700DataSource::SetIXResolution(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetIXResolution");
  const TW_UINT32 window = ResolutionWindow(GetCurrentWndID());
  const CTWAINEnumeration dpi = ::ResolutionsInDPI(value, GetCurrentIUnits());
  FinishResolutionSet(window, PelmoCaps::ConstrainList(m_CapIXResolution.Current(window), [&](CTWAINEnumeration& list) {
                        return list.Constrain(dpi, m_CapIXResolution.Default(window));
                      }));
}

void CPelmo4700DataSource::SetIXResolution(const CTWAINRange& value) {
  TraceEntry("CPelmo4700DataSource::SetIXResolution");
  const TW_UINT32 window = ResolutionWindow(GetCurrentWndID());
  const CTWAINRange dpi = ::ResolutionRangeInDPI(value, GetCurrentIUnits());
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

// ---- the frames per window ---------------------------------------------------------------------------
// Every window keeps its frames in inches; they are shown and taken in the current units, converted
// with the dots per inch of the current window on both axes.

namespace {

bool SameFrame(const TW_FRAME& a, const TW_FRAME& b) {
  auto same = [](const TW_FIX32& x, const TW_FIX32& y) { return x.Whole == y.Whole && x.Frac == y.Frac; };
  return same(a.Left, b.Left) && same(a.Top, b.Top) && same(a.Right, b.Right) && same(a.Bottom, b.Bottom);
}

// An index of the application's list that may lie past the frames kept: the last frame kept.
TW_UINT32 IndexInside(TW_UINT32 index, TW_UINT32 size) { return size == 0 ? 0 : std::min(index, size - 1); }

}  // namespace

bool CPelmo4700DataSource::AllocateIFrames(TW_UINT32 count) {
  TraceEntry("CPelmo4700DataSource::AllocateIFrames", count);
  if (!m_CapIFrames.Allocate(count)) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  return true;
}

void CPelmo4700DataSource::DeallocateIFrames() {
  TraceEntry("CPelmo4700DataSource::DeallocateIFrames");
  m_CapIFrames.Deallocate();
}

// Each window starts with the frame of its page size, or the whole scan area without one.
void CPelmo4700DataSource::InitIFrames() {
  TraceEntry("CPelmo4700DataSource::InitIFrames");
  DeallocateIFrames();
  AllocateIFrames(GetWindowCount());
  for (TW_UINT32 window = 0; window < m_CapIFrames.Count(); ++window) {
    CTWAINEnumeration& defaults = m_CapIFrames.Default(window);
    defaults.RemoveAll();
    const TW_UINT16 size = GetCurrentISupportedSizes(window);
    TW_FRAME frame{};
    if (size != TWSS_NONE) {
      SupportedSizesToFrame(frame, size, TWOR_PORTRAIT);
    } else {
      ::MakeFrame(frame, 0, 0, m_PhysicalWidth, m_PhysicalHeight);  // the extents are kept in inches
    }
    defaults.AddValue(Corvane::CTWAINOneValue(frame), true, true);
    m_CapIFrames.Current(window) = defaults;
  }
}

TW_UINT32 CPelmo4700DataSource::FramesWindow(TW_UINT32 window) {
  if (!m_CapIFrames.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return window;
}

TW_FRAME CPelmo4700DataSource::FrameInUnits(const TW_FRAME& inches, float dpi) {
  TW_FRAME converted{};
  return ::ConvertFrameUnits(inches, converted, TWUN_INCHES, GetCurrentIUnits(), dpi, dpi);
}

TW_FRAME CPelmo4700DataSource::FrameInInches(const TW_FRAME& frame) {
  const float dpi = GetCurrentIXResolutionDPI(GetCurrentWndID());
  TW_FRAME inches{};
  return ::ConvertFrameUnits(frame, inches, GetCurrentIUnits(), TWUN_INCHES, dpi, dpi);
}

CTWAINContainer CPelmo4700DataSource::GetAvailableIFrames() {
  TraceEntry("CPelmo4700DataSource::GetAvailableIFrames");
  const TW_UINT32 window = FramesWindow(GetCurrentWndID());
  const float dpi = GetCurrentIXResolutionDPI(window);
  const CTWAINEnumeration& frames = m_CapIFrames.Current(window);
  CTWAINEnumeration list;
  for (TW_UINT32 i = 0; i < frames.GetSize(); ++i)
    list.Add(Corvane::CTWAINOneValue(FrameInUnits(frames.GetAt(i).GetFrame(), dpi)));
  list.SetCurrentIndex(frames.GetCurrentIndex());
  list.SetDefaultIndex(frames.GetDefaultIndex());
  return CTWAINContainer(list);
}

CTWAINContainer CPelmo4700DataSource::GetAvailableIFramesInches(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetAvailableIFramesInches", window);
  return CTWAINContainer(m_CapIFrames.Current(FramesWindow(window)));
}

TW_FRAME CPelmo4700DataSource::GetCurrentIFrame() {
  TraceEntry("CPelmo4700DataSource::GetCurrentIFrame");
  return GetCurrentIFrame(GetCurrentWndID());
}

TW_FRAME CPelmo4700DataSource::GetCurrentIFrame(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetCurrentIFrame", window);
  window = FramesWindow(window);
  return FrameInUnits(m_CapIFrames.Current(window).GetCurrentValue().GetFrame(), GetCurrentIXResolutionDPI(window));
}

TW_FRAME CPelmo4700DataSource::GetDefaultIFrame() {
  TraceEntry("CPelmo4700DataSource::GetDefaultIFrame");
  const TW_UINT32 window = FramesWindow(GetCurrentWndID());
  return FrameInUnits(m_CapIFrames.Default(window).GetDefaultValue().GetFrame(), GetCurrentIXResolutionDPI(window));
}

void CPelmo4700DataSource::SetIFrames(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetIFrames");
  if (value.IsEmpty()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  for (TW_UINT32 i = 0; i < value.GetSize(); ++i)
    if (value.GetAt(i).GetItemType() != TWTY_FRAME) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  // The current window itself, window 1 included: a list is not passed on to the front side.
  const TW_UINT32 window = FramesWindow(GetCurrentWndID());
  SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE), window);
  SetIOrientation(static_cast<TW_UINT16>(TWOR_PORTRAIT), window);
  CTWAINEnumeration& frames = m_CapIFrames.Current(window);
  frames.RemoveAll();
  const TW_UINT32 count = std::min<TW_UINT32>(value.GetSize(), GetCurrentIMaxFrames());
  bool adjusted = false;
  for (TW_UINT32 i = 0; i < count; ++i) {
    const TW_FRAME inches = FrameInInches(value.GetAt(i).GetFrame());
    const TW_FRAME clamped = ClampFrame(inches);
    if (!SameFrame(clamped, inches)) adjusted = true;
    frames.Add(Corvane::CTWAINOneValue(clamped));
  }
  // The application's indexes, kept inside the frames stored: one past them names the last frame.
  frames.SetCurrentIndex(IndexInside(value.GetCurrentIndex(), frames.GetSize()));
  frames.SetDefaultIndex(IndexInside(value.GetDefaultIndex(), frames.GetSize()));
  if (window == 0) FollowWindowZeroFrames();
  if (adjusted || count < value.GetSize()) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

void CPelmo4700DataSource::SetIFrames(const TW_FRAME& value) {
  TraceEntry("CPelmo4700DataSource::SetIFrames");
  SetIFrames(value, GetCurrentWndID());
}

void CPelmo4700DataSource::SetIFrames(const TW_FRAME& value, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetIFrames", window);
  window = FramesWindow(FrontOf(window));
  // Converted at the current window's resolution, whichever window it is for.
  const TW_FRAME inches = FrameInInches(value);
  SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE), window);
  SetIOrientation(static_cast<TW_UINT16>(TWOR_PORTRAIT), window);
  CTWAINEnumeration& frames = m_CapIFrames.Current(window);
  frames.RemoveAll();
  frames.AddValue(Corvane::CTWAINOneValue(ClampFrame(inches)), true, true);
  if (window == 0) FollowWindowZeroFrames();
}

TW_FRAME CPelmo4700DataSource::ResetIFrames() {
  TraceEntry("CPelmo4700DataSource::ResetIFrames");
  const TW_UINT32 window = FramesWindow(FrontOf(GetCurrentWndID()));
  SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE), window);
  SetIOrientation(static_cast<TW_UINT16>(TWOR_PORTRAIT), window);
  m_CapIFrames.Current(window) = m_CapIFrames.Default(window);
  if (window == 0) {
    if (IsDuplexOn() && m_CapIFrames.Has(1)) m_CapIFrames.Current(1) = m_CapIFrames.Default(1);
    UpdateSubWindowsPaperSize();
  }
  return GetCurrentIFrame();
}

// Window 0's new frames: its back side takes them with no page size of its own, and the
// sub-windows' page sizes are cut to their length.
void CPelmo4700DataSource::FollowWindowZeroFrames() {
  if (IsDuplexOn() && m_CapIFrames.Has(1)) {
    SetISupportedSizes(static_cast<TW_UINT16>(TWSS_NONE), 1);
    SetIOrientation(static_cast<TW_UINT16>(TWOR_PORTRAIT), 1);
    m_CapIFrames.Current(1) = m_CapIFrames.Current(0);
  }
  UpdateSubWindowsPaperSize();
}

// A window never holds more frames than the maximum: a lower maximum cuts every window's list.
void CPelmo4700DataSource::SetIMaxFrames(TW_UINT16 value) {
  Corvane::CTWAINDataSource::SetIMaxFrames(value);
  for (TW_UINT32 window = 0; window < m_CapIFrames.Count(); ++window) {
    CTWAINEnumeration& frames = m_CapIFrames.Current(window);
    while (frames.GetSize() > value) frames.RemoveAt(frames.GetSize() - 1);
    frames.SetCurrentIndex(IndexInside(frames.GetCurrentIndex(), frames.GetSize()));
    frames.SetDefaultIndex(IndexInside(frames.GetDefaultIndex(), frames.GetSize()));
  }
}

