// The scan windows: which window the current-window operations act on, the advanced-frames switch
// that chooses it, and the maximum frame count that follows from both.
#include <algorithm>

#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;

namespace {

void TraceEntry(const char* name) {
  if (!IsDebugTraceOn()) return;
  if (IsDebugTimingOn()) DebugTraceTime();
  DebugTrace(" %s\r\n", name);
}

void TraceEntry(const char* name, unsigned param) {
  if (!IsDebugTraceOn()) return;
  if (IsDebugTimingOn()) DebugTraceTime();
  DebugTrace(" %s Param1=0x%X\r\n", name, param);
}

}  // namespace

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

bool CPelmo4700DataSource::IsDuplexOn() { return GetCurrentDuplexEnabled(); }

TW_UINT32 CPelmo4700DataSource::FirstSubWindow() { return IsDuplexOn() ? 2 : 1; }

bool CPelmo4700DataSource::IfSimpleMultistream() { return false; }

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
