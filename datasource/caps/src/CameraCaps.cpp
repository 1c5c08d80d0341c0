// The cameras: which stream of each side and pixel type is delivered (enabling colour takes the
// grey streams away), the order of the pixel types, the per-side image settings by side, and the
// colour profile of the side a page comes from.
#include <algorithm>
#include <cstring>

#include "CapsTrace.h"
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"

using PelmoCaps::TraceEntry;
using PelmoCaps::TraceNumber;

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;

namespace {

CTWAINOneValue Bool(bool value) { return CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL); }

bool Truth(const CTWAINOneValue& item) { return PelmoCaps::Item<bool>::Read(item); }

// FALSE and TRUE, FALSE current and default.
CTWAINEnumeration Switch() {
  CTWAINEnumeration list;
  list.AddValue(Bool(false), true, true);
  list.AddValue(Bool(true));
  return list;
}

// The grey streams of the top and bottom sides, and the size of a colour profile block's header.
constexpr TW_UINT32 kTopGrey = 1 * 3 + TWPT_GRAY;
constexpr TW_UINT32 kBottomGrey = 2 * 3 + TWPT_GRAY;
constexpr size_t kIccHeader = 7;

}  // namespace

// ---- the streams of each side and pixel type ---------------------------------------------------------

void CPelmo4700DataSource::InitCameraEnabled() {
  TraceEntry("CPelmo4700DataSource::InitCameraEnabled");
  for (auto& stream : m_CapCameraEnabled) {
    stream.Default = Switch();
    stream.Current = stream.Default;
  }
}

TW_UINT32 CPelmo4700DataSource::CameraStream(TW_UINT32 side, TW_UINT32 pixelType) {
  if (side >= PelmoCaps::kCameraSides || pixelType > TWPT_RGB) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  return side * 3 + pixelType;
}

TW_UINT32 CPelmo4700DataSource::CurrentCameraStream() {
  return CameraStream(GetCurrentCameraSide(), GetCurrentIPixelType());
}

CTWAINContainer CPelmo4700DataSource::GetAvailableCameraEnabled() {
  TraceEntry("CPelmo4700DataSource::GetAvailableCameraEnabled");
  return CTWAINContainer(m_CapCameraEnabled[CurrentCameraStream()].Current);
}

bool CPelmo4700DataSource::GetCurrentCameraEnabled() {
  TraceEntry("CPelmo4700DataSource::GetCurrentCameraEnabled");
  return Truth(m_CapCameraEnabled[CurrentCameraStream()].Current.GetCurrentValue());
}

bool CPelmo4700DataSource::GetCurrentCameraEnabled(TW_UINT8 side, TW_UINT8 pixelType) {
  TraceEntry("CPelmo4700DataSource::GetCurrentCameraEnabled", side, pixelType);
  return Truth(m_CapCameraEnabled[CameraStream(side, pixelType)].Current.GetCurrentValue());
}

bool CPelmo4700DataSource::GetDefaultCameraEnabled() {
  TraceEntry("CPelmo4700DataSource::GetDefaultCameraEnabled");
  return Truth(m_CapCameraEnabled[CurrentCameraStream()].Default.GetDefaultValue());
}

void CPelmo4700DataSource::SetCameraEnabled(bool value) {
  TraceEntry("CPelmo4700DataSource::SetCameraEnabled", value);
  SetCameraEnabled(value, static_cast<TW_UINT8>(GetCurrentCameraSide()), static_cast<TW_UINT8>(GetCurrentIPixelType()));
  RefreshScanMode();
}

void CPelmo4700DataSource::SetCameraEnabled(bool value, TW_UINT8 side, TW_UINT8 pixelType) {
  if (IsDebugTraceOn()) {
    if (IsDebugTimingOn()) DebugTraceTime();
    DebugTrace(" %s Param1=0x%X, Param3=0x%X, Param3=0x%X\r\n", "CPelmo4700DataSource::SetCameraEnabled",
               value ? 1u : 0u, static_cast<unsigned>(side), static_cast<unsigned>(pixelType));
  }
  auto& stream = m_CapCameraEnabled[CameraStream(side, pixelType)];
  switch (PelmoCaps::SelectOne(stream.Current, stream.Default, Bool(value))) {
    case PelmoCaps::kRefused:
      CORVANE_THROW_FAILURE(TWCC_BADVALUE);
    case PelmoCaps::kAdjusted:
      RefreshScanMode();
      CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
    default:
      break;
  }
  if (pixelType == TWPT_RGB) ApplyColourRule(value);
  RefreshScanMode();
}

void CPelmo4700DataSource::SetCameraEnabled(const CTWAINEnumeration& value) {
  TraceEntry("CPelmo4700DataSource::SetCameraEnabled");
  const TW_UINT32 index = CurrentCameraStream();
  auto& stream = m_CapCameraEnabled[index];
  const PelmoCaps::Outcome outcome = PelmoCaps::ConstrainList(
      stream.Current, [&](CTWAINEnumeration& list) { return list.Constrain(value, stream.Default); });
  if (outcome == PelmoCaps::kRefused) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (outcome == PelmoCaps::kAdjusted) {
    RefreshScanMode();
    CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
  }
  if (index % 3 == TWPT_RGB) ApplyColourRule(Truth(value.GetCurrentValue()));
  RefreshScanMode();
}

bool CPelmo4700DataSource::ResetCameraEnabled() {
  TraceEntry("CPelmo4700DataSource::ResetCameraEnabled");
  auto& stream = m_CapCameraEnabled[CurrentCameraStream()];
  stream.Current = stream.Default;
  RefreshScanMode();
  return Truth(stream.Current.GetCurrentValue());
}

TW_UINT32 CPelmo4700DataSource::QuerySupportCameraEnabled() { return 31; }

// The colour stream of any side enabled: the grey streams of top and bottom offer FALSE alone.
// Disabled again: they offer both values once more, FALSE current. The grey stream of both sides
// together is not touched.
void CPelmo4700DataSource::ApplyColourRule(bool colour) {
  auto& top = m_CapCameraEnabled[kTopGrey];
  if (colour) {
    top.Current.RemoveAll();
    top.Current.AddValue(Bool(false), true, true);
  } else if (top.Default.GetSize() < 2) {
    top.Current = Switch();
  } else {
    return;
  }
  top.Default = top.Current;
  m_CapCameraEnabled[kBottomGrey].Current = top.Current;
  m_CapCameraEnabled[kBottomGrey].Default = top.Current;
}

// ---- the order of the pixel types ------------------------------------------------------------------------

void CPelmo4700DataSource::SetCameraOrder(const CTWAINArray& value) {
  TraceEntry("CPelmo4700DataSource::SetCameraOrder");
  CTWAINArray order;
  order.AssignIntersection(value, m_CapCameraOrder.Available);
  if (order.IsEmpty()) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  m_CapCameraOrder.Current = order;
  // Pixel types the scanner lacks, or named twice, are left out.
  if (order.GetSize() < value.GetSize()) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
}

// ---- the per-side image settings, by side ------------------------------------------------------------------

void CPelmo4700DataSource::SetPelmo_CamInverse(bool value, TW_UINT8 side) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_CamInverse", value, side);
  auto& pair = m_CapPelmo_CamInverse[CheckedSide(side)];
  RaiseSideOutcome(PelmoCaps::SelectOne(pair.Current, pair.Default, Bool(value)));
}

void CPelmo4700DataSource::SetPelmo_CamGamma(float value, TW_UINT8 side) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_CamGamma", TraceNumber(value), side);
  RaiseSideOutcome(PelmoCaps::SetRangeValue(m_CapPelmo_CamGamma[CheckedSide(side)].Current, CTWAINOneValue(value)));
}

void CPelmo4700DataSource::SetPelmo_CamBrightness(TW_UINT8 value, TW_UINT8 side) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_CamBrightness", value, side);
  RaiseSideOutcome(PelmoCaps::SetRangeValue(m_CapPelmo_CamBrightness[CheckedSide(side)].Current,
                                            PelmoCaps::Item<TW_UINT8>::Make(value)));
}

void CPelmo4700DataSource::SetPelmo_CamContrast(TW_UINT8 value, TW_UINT8 side) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_CamContrast", value, side);
  RaiseSideOutcome(PelmoCaps::SetRangeValue(m_CapPelmo_CamContrast[CheckedSide(side)].Current,
                                            PelmoCaps::Item<TW_UINT8>::Make(value)));
}

void CPelmo4700DataSource::RaiseSideOutcome(PelmoCaps::Outcome outcome) {
  if (outcome == PelmoCaps::kAdjusted) CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
  if (outcome != PelmoCaps::kAccepted) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
}

// ---- the colour profile of the page's side --------------------------------------------------------------------

// The profile goes out in a new block of the manager's memory, which the application then owns.
// No more is copied than the block kept from the scanner holds after its header, whatever the
// block's size field says; a side without a profile answers an empty one.
void CPelmo4700DataSource::GetICCProfile(TW_MEMORY& profile) {
  TraceEntry("CPelmo4700DataSource::GetICCProfile");
  profile.Flags = TWMF_DSOWNS;
  profile.Length = 0;
  profile.TheMem = nullptr;
  HGLOBAL block = m_PageSide == TWCS_BOTTOM ? m_hBackIcc : m_hFrontIcc;
  const size_t held = block != nullptr ? GlobalSize(block) : 0;
  if (held < kIccHeader) return;
  const BYTE* bytes = static_cast<const BYTE*>(block);
  const TW_UINT32 size = std::min<size_t>(
      Escape::Load<uint32_t>(bytes + offsetof(Escape::IccProfileBlock, profileSize)), held - kIccHeader);
  profile.Length = size;
  if (size == 0) return;
  profile.TheMem = DSMAlloc(size);
  if (profile.TheMem == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  void* target = DSMLock(profile.TheMem);
  if (target == nullptr) {
    DSMFree(profile.TheMem);
    profile.TheMem = nullptr;
    CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  }
  std::memcpy(target, bytes + kIccHeader, size);
  DSMUnlock(profile.TheMem);
}
