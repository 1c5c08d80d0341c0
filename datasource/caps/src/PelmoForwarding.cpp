// Operations the dispatch and the configuration call ahead of the device class's own (see
// PelmoForwarding.h).
#define CORVANE_TRACE_FILE kPelmoDataSourceHeader
#include "PelmoForwarding.h"

#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;
using Corvane::CTWAINRange;

namespace {

void Raise(CPelmo4700DataSource& source, PelmoCaps::Outcome outcome, const char* function, int line) {
  switch (outcome) {
    case PelmoCaps::kAccepted: return;
    case PelmoCaps::kAdjusted: source.ThrowCheckStatus(TWCC_BADVALUE, CORVANE_TRACE_FILE, function, line);
    case PelmoCaps::kNoMemory: source.ThrowFailure(TWCC_LOWMEMORY, CORVANE_TRACE_FILE, function, line);
    default: source.ThrowFailure(TWCC_BADVALUE, CORVANE_TRACE_FILE, function, line);
  }
}

TW_UINT32 Printer(CPelmo4700DataSource& source, TW_UINT32 printer, const char* function) {
  if (printer >= static_cast<TW_UINT32>(Corvane::kPrinterCount))
    source.ThrowFailure(TWCC_BADVALUE, CORVANE_TRACE_FILE, function, __LINE__);
  return printer;
}

template <class T>
void ListAt(CPelmo4700DataSource& source, PelmoCaps::Pair<CTWAINEnumeration>& pair, T value) {
  Raise(source, PelmoCaps::SetListValue(pair.Current, pair.Default, PelmoCaps::Item<T>::Make(value)),
        "CPelmo4700DataSource::SetListAt", __LINE__);
}

template <class T>
void RangeAt(CPelmo4700DataSource& source, PelmoCaps::Pair<CTWAINRange>& pair, T value) {
  Raise(source, PelmoCaps::SetRangeValue(pair.Current, PelmoCaps::Item<T>::Make(value)),
        "CPelmo4700DataSource::SetRangeAt", __LINE__);
}

}  // namespace

void PelmoForward::SetPelmo_MFDSensorEnable(Source& source, const Corvane::CTWAINArray& requested) {
  PelmoCaps::ArrayTriple& sensors = source.m_CapPelmo_MFDSensorEnable;
  Corvane::CTWAINArray taken;
  taken.AssignIntersection(requested, sensors.Available);
  constexpr const char* kFunction = "CPelmo4700DataSource::SetPelmo_MFDSensorEnable";
  if (taken.IsEmpty() && !requested.IsEmpty()) Raise(source, PelmoCaps::kRefused, kFunction, __LINE__);
  sensors.Current = taken;
  if (taken.GetSize() < requested.GetSize()) Raise(source, PelmoCaps::kAdjusted, kFunction, __LINE__);
}

TW_UINT16 PelmoForward::GetPelmo_PrnTimeDate(Source& source) {
  const BYTE* caps = source.GetScannerCaps();
  return static_cast<TW_UINT16>(caps[182] | (caps[183] << 8));
}

void PelmoForward::SetIAutomaticBorderDetection(Source& source, bool value, TW_UINT32 window) {
  source.SetIAutomaticBorderDetection_base(value, window);
}

TW_UINT16 PelmoForward::GetDuplex(Source& source) { return (source.GetScannerCaps()[70] & 0x40) != 0 ? 1 : 0; }

TW_UINT16 CPelmo4700DataSource::GetDuplex() { return PelmoForward::GetDuplex(*this); }

CTWAINEnumeration& PelmoForward::IFramesInches(Source& source, TW_UINT32) { return source.m_Frames; }

void PelmoForward::InitIFrames(Source& source) { source.ResetIFrames(); }

CTWAINEnumeration& PelmoForward::CurrentISupportedSizes(Source& source, TW_UINT32) { return source.m_SupportedSizes; }

CTWAINEnumeration& PelmoForward::DefaultISupportedSizes(Source& source, TW_UINT32) {
  return source.m_SupportedSizesDefault;
}

void PelmoForward::InitISupportedSizes(Source& source) { source.m_SupportedSizes = source.m_SupportedSizesDefault; }

void PelmoForward::UpdateSubWindowsPaperSize(Source&) {}

void PelmoForward::InitPrinterString(Source& source) {
  for (int p = 0; p < Corvane::kPrinterCount; ++p) source.m_PrinterString[p] = source.m_PrinterStringDefault[p];
}

void PelmoForward::SetPrinterString(Source& source, const std::string& text, TW_UINT32 printer) {
  CTWAINEnumeration& list = source.m_PrinterString[Printer(source, printer, "CPelmo4700DataSource::SetPrinterString")];
  list.RemoveAll();
  list.AddValue(Corvane::CTWAINOneValue(CutText(text, 255), TWTY_STR255), true, true);
}

void PelmoForward::InitPrinterEnabled(Source& source) {
  for (int p = 0; p < Corvane::kPrinterCount; ++p) source.m_PrinterEnabled[p] = source.m_PrinterEnabledDefault[p];
}

void PelmoForward::SetPrinterEnabled(Source& source, bool value, TW_UINT32 printer) {
  constexpr const char* kFunction = "CPelmo4700DataSource::SetPrinterEnabled";
  const TW_UINT32 p = Printer(source, printer, kFunction);
  Raise(source,
        PelmoCaps::SetListValue(source.m_PrinterEnabled[p], source.m_PrinterEnabledDefault[p],
                                PelmoCaps::Item<bool>::Make(value)),
        kFunction, __LINE__);
}

void PelmoForward::InitPrinterIndex(Source& source) {
  for (int p = 0; p < Corvane::kPrinterCount; ++p) source.m_PrinterIndex[p] = source.GetDefaultPrinterIndex();
}

void PelmoForward::SetPrinterIndex(Source& source, TW_UINT32 value, TW_UINT32 printer) {
  source.m_PrinterIndex[Printer(source, printer, "CPelmo4700DataSource::SetPrinterIndex")] = value;
}

bool PelmoForward::GetCurrentCameraEnabled(Source&, TW_UINT32, TW_UINT32) { return true; }

void PelmoForward::SetCameraEnabled(Source&, bool, TW_UINT32, TW_UINT32) {}

void PelmoForward::SetListAt(Source& s, PelmoCaps::Pair<CTWAINEnumeration>& pair, bool value) { ListAt(s, pair, value); }
void PelmoForward::SetListAt(Source& s, PelmoCaps::Pair<CTWAINEnumeration>& pair, TW_UINT8 value) { ListAt(s, pair, value); }
void PelmoForward::SetListAt(Source& s, PelmoCaps::Pair<CTWAINEnumeration>& pair, TW_UINT16 value) { ListAt(s, pair, value); }
void PelmoForward::SetRangeAt(Source& s, PelmoCaps::Pair<CTWAINRange>& pair, TW_UINT8 value) { RangeAt(s, pair, value); }
void PelmoForward::SetRangeAt(Source& s, PelmoCaps::Pair<CTWAINRange>& pair, float value) { RangeAt(s, pair, value); }
