// The image capabilities whose values depend on more than one index: the filter per camera side
// and the native resolution of the current window.
#include <initializer_list>

#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"

using PelmoCaps::TraceEntry;
namespace Caps = Escape::Caps;

using Corvane::CTWAINArray;
using Corvane::CTWAINOneValue;

// ---- the native resolution -------------------------------------------------------------------------

float CPelmo4700DataSource::GetIXNativeResolution() {
  TraceEntry("CPelmo4700DataSource::GetIXNativeResolution");
  const TW_UINT32 window = GetCurrentWndID();
  if (!m_CapIXResolution.Has(window) || m_CapIXResolution.Default(window).IsEmpty())
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  // The window's default list holds every resolution it offers, in ascending order.
  const Corvane::CTWAINEnumeration& offered = m_CapIXResolution.Default(window);
  return offered.GetAt(offered.GetSize() - 1).GetFloat();
}

float CPelmo4700DataSource::GetIYNativeResolution() {
  TraceEntry("CPelmo4700DataSource::GetIYNativeResolution");
  return GetIXNativeResolution();
}

// Read only: MSG_GET, MSG_GETCURRENT and MSG_GETDEFAULT.
TW_UINT32 CPelmo4700DataSource::QuerySupportIXNativeResolution() { return TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT; }

TW_UINT32 CPelmo4700DataSource::QuerySupportIYNativeResolution() { return TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT; }

// ---- the filter per camera side ---------------------------------------------------------------------

void CPelmo4700DataSource::SetIFilter(TW_UINT16 value) {
  TraceEntry("CPelmo4700DataSource::SetIFilter", value);
  SetIFilter(value, static_cast<TW_UINT8>(CurrentSide()));
}

void CPelmo4700DataSource::SetIFilter(TW_UINT16 value, TW_UINT8 side) {
  TraceEntry("CPelmo4700DataSource::SetIFilter", value, side);
  PelmoCaps::ArrayTriple& filters = m_CapIFilter[CheckedSide(side)];
  const CTWAINOneValue filter(value, TWTY_UINT16);
  if (!filters.Available.Contains(filter)) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
  filters.Current.RemoveAll();
  filters.Current.Add(filter);
}

void CPelmo4700DataSource::SetIFilter(const CTWAINArray& value) {
  TraceEntry("CPelmo4700DataSource::SetIFilter");
  if (value.IsEmpty()) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
  PelmoCaps::ArrayTriple& filters = m_CapIFilter[CurrentSide()];
  const CTWAINArray kept = filters.Current;
  if (!filters.Current.AssignIntersection(value, filters.Available)) {
    filters.Current = kept;
    CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
  }
  // Only the first requested filter stays.
  while (filters.Current.GetSize() > 1) filters.Current.RemoveAt(filters.Current.GetSize() - 1);
}

// ---- the pixel types per window -------------------------------------------------------------------

namespace {

CTWAINOneValue U16(TW_UINT16 value) { return CTWAINOneValue(value, TWTY_UINT16); }

// A list of `values` with both indexes on the first.
Corvane::CTWAINEnumeration ListOf(std::initializer_list<TW_UINT16> values) {
  Corvane::CTWAINEnumeration list;
  bool first = true;
  for (TW_UINT16 value : values) {
    list.AddValue(U16(value), first, first);
    first = false;
  }
  return list;
}

TW_UINT16 CurrentOf(const Corvane::CTWAINEnumeration& list) {
  return static_cast<TW_UINT16>(list.GetCurrentValue().GetValue() & 0xFFFF);
}

}  // namespace

TW_UINT16 CPelmo4700DataSource::CurrentXferMech() {
  return m_XferMech.IsEmpty() ? static_cast<TW_UINT16>(TWSX_NATIVE) : GetCurrentIXferMech();
}

bool CPelmo4700DataSource::IsFileTransferOf(TW_UINT16 format) {
  return CurrentXferMech() == TWSX_FILE && !m_ImageFileFormat.IsEmpty() && GetCurrentIImageFileFormat() == format;
}

bool CPelmo4700DataSource::AllocateIPixelType(TW_UINT32 count) {
  TraceEntry("CPelmo4700DataSource::AllocateIPixelType", count);
  if (!m_CapIPixelType.Allocate(count) || !m_CapIPixelTypeJFIF.Allocate(count)) {
    DeallocateIPixelType();
    CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  }
  return true;
}

void CPelmo4700DataSource::DeallocateIPixelType() {
  TraceEntry("CPelmo4700DataSource::DeallocateIPixelType");
  m_CapIPixelType.Deallocate();
  m_CapIPixelTypeJFIF.Deallocate();
}

void CPelmo4700DataSource::InitIPixelType() {
  TraceEntry("CPelmo4700DataSource::InitIPixelType");
  DeallocateIPixelType();
  AllocateIPixelType(GetWindowCount());
  if (!m_CapIPixelType.Has(0)) return;
  // Black and white, grey, and colour on a colour scanner; JFIF files hold no black and white.
  const bool colour = (m_ScannerCaps[Caps::kColour] & 0x80) != 0;
  m_CapIPixelType.Default(0) = colour ? ListOf({TWPT_BW, TWPT_GRAY, TWPT_RGB}) : ListOf({TWPT_BW, TWPT_GRAY});
  m_CapIPixelTypeJFIF.Default(0) = colour ? ListOf({TWPT_GRAY, TWPT_RGB}) : ListOf({TWPT_GRAY});
  m_CapIPixelType.CopyToAll(0);
  m_CapIPixelTypeJFIF.CopyToAll(0);
}

TW_UINT32 CPelmo4700DataSource::PixelTypeWindow(TW_UINT32 window) {
  window = FrontOf(window);
  if (!m_CapIPixelType.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return window;
}

Corvane::CTWAINEnumeration& CPelmo4700DataSource::ConstrainedIPixelType(TW_UINT32 window) {
  if (!m_CapIPixelType.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return IsFileTransferOf(TWFF_JFIF) ? m_CapIPixelTypeJFIF.Current(window) : m_CapIPixelType.Current(window);
}

Corvane::CTWAINEnumeration& CPelmo4700DataSource::AvailableIPixelType(TW_UINT32 window) {
  if (!m_CapIPixelType.Has(window)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return IsFileTransferOf(TWFF_JFIF) ? m_CapIPixelTypeJFIF.Default(window) : m_CapIPixelType.Default(window);
}

Corvane::CTWAINContainer CPelmo4700DataSource::GetAvailableIPixelType() {
  TraceEntry("CPelmo4700DataSource::GetAvailableIPixelType");
  return GetAvailableIPixelType(GetCurrentWndID());
}

Corvane::CTWAINContainer CPelmo4700DataSource::GetAvailableIPixelType(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetAvailableIPixelType", window);
  return Corvane::CTWAINContainer(ConstrainedIPixelType(window));
}

TW_UINT16 CPelmo4700DataSource::GetCurrentIPixelType() {
  TraceEntry("CPelmo4700DataSource::GetCurrentIPixelType");
  return GetCurrentIPixelType(GetCurrentWndID());
}

TW_UINT16 CPelmo4700DataSource::GetCurrentIPixelType(TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::GetCurrentIPixelType", window);
  return CurrentOf(ConstrainedIPixelType(window));
}

TW_UINT16 CPelmo4700DataSource::GetDefaultIPixelType() {
  TraceEntry("CPelmo4700DataSource::GetDefaultIPixelType");
  return static_cast<TW_UINT16>(AvailableIPixelType(GetCurrentWndID()).GetDefaultValue().GetValue() & 0xFFFF);
}

void CPelmo4700DataSource::SetIPixelType(TW_UINT16 value) {
  TraceEntry("CPelmo4700DataSource::SetIPixelType", value);
  SetIPixelType(value, GetCurrentWndID());
}

void CPelmo4700DataSource::SetIPixelType(TW_UINT16 value, TW_UINT32 window) {
  TraceEntry("CPelmo4700DataSource::SetIPixelType", value, window);
  window = PixelTypeWindow(window);
  FinishPixelTypeSet(window, PelmoCaps::SelectOne(ConstrainedIPixelType(window), AvailableIPixelType(window), U16(value)));
}

void CPelmo4700DataSource::SetIPixelType(const Corvane::CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetIPixelType");
  const TW_UINT32 window = PixelTypeWindow(GetCurrentWndID());
  const Corvane::CTWAINEnumeration& allowed = AvailableIPixelType(window);
  FinishPixelTypeSet(window, PelmoCaps::ConstrainList(ConstrainedIPixelType(window), [&](Corvane::CTWAINEnumeration& list) {
                       return list.Constrain(value, allowed);
                     }));
}

void CPelmo4700DataSource::FinishPixelTypeSet(TW_UINT32 window, PelmoCaps::Outcome outcome) {
  if (outcome == PelmoCaps::kRefused) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (window == 0) {
    if (IsDuplexOn() && m_CapIPixelType.Has(1)) ConstrainedIPixelType(1) = ConstrainedIPixelType(0);
    UpdateSubWindowsPixelType();
  }
  if (outcome == PelmoCaps::kAdjusted) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

TW_UINT16 CPelmo4700DataSource::ResetIPixelType() {
  TraceEntry("CPelmo4700DataSource::ResetIPixelType");
  const TW_UINT32 current = GetCurrentWndID();
  const TW_UINT32 window = PixelTypeWindow(current);
  const auto reset = [&](TW_UINT32 w) {
    m_CapIPixelType.Current(w) = m_CapIPixelType.Default(w);
    m_CapIPixelTypeJFIF.Current(w) = m_CapIPixelTypeJFIF.Default(w);
  };
  reset(window);
  if (window == 0) {
    if (IsDuplexOn() && m_CapIPixelType.Has(1)) reset(1);
    UpdateSubWindowsPixelType();
  }
  return CurrentOf(ConstrainedIPixelType(current));
}

// ---- the compression per transfer mechanism and colour class ----------------------------------------

bool CPelmo4700DataSource::AllocateICompression(TW_UINT32 count) {
  TraceEntry("CPelmo4700DataSource::AllocateICompression", count);
  if (!m_CapICompressionBW.Allocate(count) || !m_CapICompressionColour.Allocate(count)) {
    DeallocateICompression();
    CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  }
  return true;
}

void CPelmo4700DataSource::DeallocateICompression() {
  TraceEntry("CPelmo4700DataSource::DeallocateICompression");
  m_CapICompressionBW.Deallocate();
  m_CapICompressionColour.Deallocate();
}

void CPelmo4700DataSource::InitICompression() {
  TraceEntry("CPelmo4700DataSource::InitICompression");
  DeallocateICompression();
  AllocateICompression(3);  // one pair per transfer mechanism: native, file, memory
  const bool jpeg = (m_ScannerCaps[Caps::kJpeg] & 0x20) != 0;
  for (TW_UINT16 mech = TWSX_NATIVE; mech <= TWSX_MEMORY; ++mech) {
    const bool compressed = mech != TWSX_NATIVE;
    m_CapICompressionBW.Default(mech) = compressed ? ListOf({TWCP_NONE, TWCP_GROUP4}) : ListOf({TWCP_NONE});
    m_CapICompressionColour.Default(mech) = compressed && jpeg ? ListOf({TWCP_NONE, TWCP_JPEG}) : ListOf({TWCP_NONE});
    m_CapICompressionBW.Current(mech) = m_CapICompressionBW.Default(mech);
    m_CapICompressionColour.Current(mech) = m_CapICompressionColour.Default(mech);
  }
  m_CapICompressionBMP.Default = ListOf({TWCP_NONE});
  m_CapICompressionBMP.Current = m_CapICompressionBMP.Default;
  m_CapICompressionJFIF.Default = ListOf({TWCP_JPEG});
  m_CapICompressionJFIF.Current = m_CapICompressionJFIF.Default;
}

Corvane::CTWAINEnumeration& CPelmo4700DataSource::ConstrainedICompression() {
  if (IsFileTransferOf(TWFF_BMP)) return m_CapICompressionBMP.Current;
  if (IsFileTransferOf(TWFF_JFIF)) return m_CapICompressionJFIF.Current;
  const TW_UINT16 mech = CurrentXferMech();
  if (!m_CapICompressionBW.Has(mech)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return GetCurrentIPixelType() == TWPT_BW ? m_CapICompressionBW.Current(mech) : m_CapICompressionColour.Current(mech);
}

Corvane::CTWAINEnumeration& CPelmo4700DataSource::AvailableICompression() {
  if (IsFileTransferOf(TWFF_BMP)) return m_CapICompressionBMP.Default;
  if (IsFileTransferOf(TWFF_JFIF)) return m_CapICompressionJFIF.Default;
  const TW_UINT16 mech = CurrentXferMech();
  if (!m_CapICompressionBW.Has(mech)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return GetCurrentIPixelType() == TWPT_BW ? m_CapICompressionBW.Default(mech) : m_CapICompressionColour.Default(mech);
}

Corvane::CTWAINContainer CPelmo4700DataSource::GetAvailableICompression() {
  TraceEntry("CPelmo4700DataSource::GetAvailableICompression");
  return Corvane::CTWAINContainer(ConstrainedICompression());
}

TW_UINT16 CPelmo4700DataSource::GetCurrentICompression() {
  TraceEntry("CPelmo4700DataSource::GetCurrentICompression");
  return CurrentOf(ConstrainedICompression());
}

TW_UINT16 CPelmo4700DataSource::GetCurrentICompression(TW_UINT16 pixelType) {
  TraceEntry("CPelmo4700DataSource::GetCurrentICompression", pixelType);
  if (IsFileTransferOf(TWFF_BMP)) return TWCP_NONE;
  if (IsFileTransferOf(TWFF_JFIF)) return pixelType == TWPT_BW ? TWCP_NONE : TWCP_JPEG;
  const TW_UINT16 mech = CurrentXferMech();
  if (!m_CapICompressionBW.Has(mech)) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return CurrentOf(pixelType == TWPT_BW ? m_CapICompressionBW.Current(mech) : m_CapICompressionColour.Current(mech));
}

TW_UINT16 CPelmo4700DataSource::GetDefaultICompression() {
  TraceEntry("CPelmo4700DataSource::GetDefaultICompression");
  return static_cast<TW_UINT16>(AvailableICompression().GetDefaultValue().GetValue() & 0xFFFF);
}

void CPelmo4700DataSource::SetICompression(TW_UINT16 value) {
  TraceEntry("CPelmo4700DataSource::SetICompression", value);
  const PelmoCaps::Outcome outcome = PelmoCaps::SelectOne(ConstrainedICompression(), AvailableICompression(), U16(value));
  if (outcome == PelmoCaps::kRefused) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (outcome == PelmoCaps::kAdjusted) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

void CPelmo4700DataSource::SetICompression(const Corvane::CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetICompression");
  const Corvane::CTWAINEnumeration& allowed = AvailableICompression();
  const PelmoCaps::Outcome outcome = PelmoCaps::ConstrainList(
      ConstrainedICompression(), [&](Corvane::CTWAINEnumeration& list) { return list.Constrain(value, allowed); });
  if (outcome == PelmoCaps::kRefused) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (outcome == PelmoCaps::kAdjusted) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

TW_UINT16 CPelmo4700DataSource::ResetICompression() {
  // The BMP and JFIF lists keep their values: only the mechanism's two classes go back.
  const TW_UINT16 mech = CurrentXferMech();
  if (m_CapICompressionBW.Has(mech)) {
    m_CapICompressionBW.Current(mech) = m_CapICompressionBW.Default(mech);
    m_CapICompressionColour.Current(mech) = m_CapICompressionColour.Default(mech);
  }
  return CurrentOf(ConstrainedICompression());
}
