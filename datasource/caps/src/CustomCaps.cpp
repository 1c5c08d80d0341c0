// The hand-written operations of the device's custom capabilities: the current-unit views of the
// inch families, the readers of one camera side or printer, and the multifeed sensor lists.
#define CORVANE_TRACE_FILE kPelmoDataSourceHeader
#include "Pelmo4700DataSource.h"

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINRange;

namespace {

// Window 0's X resolution in dots per inch, whatever the current window is.
float Window0Dpi(CPelmo4700DataSource& source) { return source.GetCurrentIXResolutionDPI(0); }

float FromInches(CPelmo4700DataSource& source, float inches) {
  return ConvertUnits(inches, TWUN_INCHES, source.GetCurrentIUnits(), Window0Dpi(source));
}

float ToInches(CPelmo4700DataSource& source, float value) {
  return ConvertUnits(value, source.GetCurrentIUnits(), TWUN_INCHES, Window0Dpi(source));
}

}  // namespace

// ---- current-unit views: units and resolution are read afresh at every call ------------------------
// A range converts item by item; one that does not hold TWTY_FIX32 items is refused with the
// framework's range error.
#define PELMO_DEFINE_UNIT_VIEW(X)                                                               \
  CTWAINContainer CPelmo4700DataSource::GetAvailable##X() {                                     \
    const CTWAINContainer inches = GetAvailable##X##_inches();                                  \
    CTWAINRange view;                                                                           \
    inches.GetRange().ConvertUnits(view, TWUN_INCHES, GetCurrentIUnits(), Window0Dpi(*this));   \
    return CTWAINContainer(view);                                                               \
  }                                                                                             \
  float CPelmo4700DataSource::GetCurrent##X() {                                                 \
    return FromInches(*this, GetCurrent##X##_inches());                                        \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X(float value) {                                              \
    Set##X##_inches(ToInches(*this, value));                                                   \
  }                                                                                             \
  void CPelmo4700DataSource::Set##X(const CTWAINRange& value) {                                 \
    CTWAINRange inches;                                                                         \
    value.ConvertUnits(inches, GetCurrentIUnits(), TWUN_INCHES, Window0Dpi(*this));             \
    Set##X##_inches(inches);                                                                    \
  }                                                                                             \
  float CPelmo4700DataSource::Reset##X() {                                                      \
    return FromInches(*this, Reset##X##_inches());                                             \
  }

PELMO_DEFINE_UNIT_VIEW(Pelmo_MFDignoreBySize)
PELMO_DEFINE_UNIT_VIEW(Pelmo_DocIgnoreHole)
PELMO_DEFINE_UNIT_VIEW(Pelmo_PrnVoffset)

float CPelmo4700DataSource::GetDefaultPelmo_PrnVoffset() {
  return FromInches(*this, GetDefaultPelmo_PrnVoffset_inches());
}

// ---- one camera side or printer; an index outside the family is refused ----------------------------

CTWAINContainer CPelmo4700DataSource::GetAvailableIFilter(TW_UINT8 side) {
  return CTWAINContainer(m_CapIFilter[CheckedSide(side)].Available);
}

CTWAINContainer CPelmo4700DataSource::GetCurrentIFilter(TW_UINT8 side) {
  return CTWAINContainer(m_CapIFilter[CheckedSide(side)].Current);
}

bool CPelmo4700DataSource::GetCurrentPelmo_CamInverse(TW_UINT8 side) {
  return PelmoCaps::Item<bool>::Read(m_CapPelmo_CamInverse[CheckedSide(side)].Current.GetCurrentValue());
}

CTWAINContainer CPelmo4700DataSource::GetAvailablePelmo_CamGamma(TW_UINT8 side) {
  return CTWAINContainer(m_CapPelmo_CamGamma[CheckedSide(side)].Current);
}

float CPelmo4700DataSource::GetCurrentPelmo_CamGamma(TW_UINT8 side) {
  return m_CapPelmo_CamGamma[CheckedSide(side)].Current.GetCurrentValue().GetFloat();
}

float CPelmo4700DataSource::GetCurrentPelmo_PrnVoffset_inches(TW_UINT8 printer) {
  return m_CapPelmo_PrnVoffset_inches[CheckedPrinter(printer)].Current.GetCurrentValue().GetFloat();
}

// ---- multifeed sensors ------------------------------------------------------------------------------

CTWAINArray CPelmo4700DataSource::GetAvailablePelmo_MFDSensorEnable() { return m_CapPelmo_MFDSensorEnable.Available; }
CTWAINArray CPelmo4700DataSource::GetCurrentPelmo_MFDSensorEnable() { return m_CapPelmo_MFDSensorEnable.Current; }
CTWAINArray CPelmo4700DataSource::GetDefaultPelmo_MFDSensorEnable() { return m_CapPelmo_MFDSensorEnable.Default; }

CTWAINArray CPelmo4700DataSource::ResetPelmo_MFDSensorEnable() {
  m_CapPelmo_MFDSensorEnable.Current = m_CapPelmo_MFDSensorEnable.Default;
  return m_CapPelmo_MFDSensorEnable.Current;
}
