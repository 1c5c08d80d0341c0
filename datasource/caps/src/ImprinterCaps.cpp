// The settings of one imprinter or endorser, by printer number, whatever CAP_PRINTER is: for the
// configuration store and the printer page of the settings dialog. A printer number above 7 is
// refused.
#include "CapsTrace.h"
#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;

using PelmoCaps::TraceEntry;
using PelmoCaps::TraceNumber;

// A value of printer `printer`'s list pair: exact, the nearest member (check status), or one
// the default list lends; anything else is refused.
void CPelmo4700DataSource::SetPrinterListValue(CTWAINEnumeration& current, const CTWAINEnumeration& defaults,
                                               const CTWAINOneValue& value) {
  switch (PelmoCaps::SelectOne(current, defaults, value)) {
    case PelmoCaps::kRefused:
      CORVANE_THROW_FAILURE(TWCC_BADVALUE);
    case PelmoCaps::kAdjusted:
      CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
    default:
      break;
  }
}

#define PELMO_DEFINE_PRINTER_LIST_SETTER(X, T)                                                \
  void CPelmo4700DataSource::Set##X(T value, TW_UINT8 printer) {                              \
    TraceEntry("CPelmo4700DataSource::Set" #X, TraceNumber(value) & 0xFF, printer);           \
    auto& pair = m_Cap##X[CheckedPrinter(printer)];                                           \
    SetPrinterListValue(pair.Current, pair.Default, PelmoCaps::Item<T>::Make(value));         \
  }
PELMO_DEFINE_PRINTER_LIST_SETTER(Pelmo_PrnFont, TW_UINT8)
PELMO_DEFINE_PRINTER_LIST_SETTER(Pelmo_PrnSize, TW_UINT8)
PELMO_DEFINE_PRINTER_LIST_SETTER(Pelmo_PrnSpace, TW_UINT8)
PELMO_DEFINE_PRINTER_LIST_SETTER(Pelmo_PrnCntStep, TW_UINT8)
PELMO_DEFINE_PRINTER_LIST_SETTER(Pelmo_PrnCntMaxDig, TW_UINT8)
PELMO_DEFINE_PRINTER_LIST_SETTER(Pelmo_PrnCntEnable, bool)

void CPelmo4700DataSource::SetPelmo_PrnRot(TW_UINT16 value, TW_UINT8 printer) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_PrnRot", value, printer);
  auto& pair = m_CapPelmo_PrnRot[CheckedPrinter(printer)];
  SetPrinterListValue(pair.Current, pair.Default, PelmoCaps::Item<TW_UINT16>::Make(value));
}

void CPelmo4700DataSource::SetPrinterEnabled(bool value, TW_UINT8 printer) {
  TraceEntry("CPelmo4700DataSource::SetPrinterEnabled", value, printer);
  const TW_UINT32 p = CheckedPrinter(printer);
  SetPrinterListValue(m_PrinterEnabled[p], m_PrinterEnabledDefault[p], PelmoCaps::Item<bool>::Make(value));
}

// The text replaces the printer's strings; readers take at most 255 characters of it.
void CPelmo4700DataSource::SetPrinterString(const std::string& text, TW_UINT8 printer) {
  TraceEntry("CPelmo4700DataSource::SetPrinterString", printer);
  CTWAINEnumeration& strings = m_PrinterString[CheckedPrinter(printer)];
  strings.RemoveAll();
  strings.AddValue(CTWAINOneValue(text, TWTY_STR255), true, true);
}

void CPelmo4700DataSource::SetPrinterIndex(TW_UINT32 value, TW_UINT8 printer) {
  TraceEntry("CPelmo4700DataSource::SetPrinterIndex", value, printer);
  m_PrinterIndex[CheckedPrinter(printer)] = value;
}

// The offset in the current units, converted to inches at window 0's resolution.
void CPelmo4700DataSource::SetPelmo_PrnVoffset(float value, TW_UINT8 printer) {
  TraceEntry("CPelmo4700DataSource::SetPelmo_PrnVoffset", TraceNumber(value), printer);
  const float inches = ::ConvertUnits(value, GetCurrentIUnits(), TWUN_INCHES, GetCurrentIXResolutionDPI(0));
  switch (
      PelmoCaps::SetRangeValue(m_CapPelmo_PrnVoffset_inches[CheckedPrinter(printer)].Current, CTWAINOneValue(inches))) {
    case PelmoCaps::kAdjusted:
      CORVANE_THROW_CHECKSTATUS(TWCC_BADVALUE);
    case PelmoCaps::kAccepted:
      break;
    default:
      CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
}

#define PELMO_DEFINE_PRINTER_LIST_COPY(X)                                                     \
  Corvane::CTWAINContainer CPelmo4700DataSource::GetAvailable##X(TW_UINT8 printer) {          \
    return Corvane::CTWAINContainer(m_Cap##X[CheckedPrinter(printer)].Current);               \
  }
PELMO_DEFINE_PRINTER_LIST_COPY(Pelmo_PrnSize)
PELMO_DEFINE_PRINTER_LIST_COPY(Pelmo_PrnSpace)
PELMO_DEFINE_PRINTER_LIST_COPY(Pelmo_PrnCntStep)
PELMO_DEFINE_PRINTER_LIST_COPY(Pelmo_PrnCntMaxDig)
PELMO_DEFINE_PRINTER_LIST_COPY(Pelmo_PrnCntEnable)
PELMO_DEFINE_PRINTER_LIST_COPY(Pelmo_PrnRot)

// The printer's offset range in inches, converted item by item to the current units.
Corvane::CTWAINContainer CPelmo4700DataSource::GetAvailablePelmo_PrnVoffset(TW_UINT8 printer) {
  Corvane::CTWAINRange view;
  m_CapPelmo_PrnVoffset_inches[CheckedPrinter(printer)].Current.ConvertUnits(view, TWUN_INCHES, GetCurrentIUnits(),
                                                                            GetCurrentIXResolutionDPI(0));
  return Corvane::CTWAINContainer(view);
}

TW_UINT32 CPelmo4700DataSource::GetCurrentPrinterIndex(TW_UINT8 printer) { return m_PrinterIndex[CheckedPrinter(printer)]; }
