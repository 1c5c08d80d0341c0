// Operations the dispatch and the configuration call ahead of the device class's own (see
// PelmoForwarding.h).
#define CORVANE_TRACE_FILE kPelmoDataSourceHeader
#include "PelmoForwarding.h"

#include "Pelmo4700DataSource.h"

void PelmoForward::SetPelmo_MFDSensorEnable(CPelmo4700DataSource& source, const Corvane::CTWAINArray& requested) {
  PelmoCaps::ArrayTriple& sensors = source.m_CapPelmo_MFDSensorEnable;
  Corvane::CTWAINArray taken;
  taken.AssignIntersection(requested, sensors.Available);
  if (taken.IsEmpty() && !requested.IsEmpty())
    source.ThrowFailure(TWCC_BADVALUE, CORVANE_TRACE_FILE, "CPelmo4700DataSource::SetPelmo_MFDSensorEnable", __LINE__);
  sensors.Current = taken;
  if (taken.GetSize() < requested.GetSize())
    source.ThrowCheckStatus(TWCC_BADVALUE, CORVANE_TRACE_FILE, "CPelmo4700DataSource::SetPelmo_MFDSensorEnable",
                            __LINE__);
}

TW_UINT16 PelmoForward::GetPelmo_PrnTimeDate(CPelmo4700DataSource& source) {
  const BYTE* caps = source.GetScannerCaps();
  return static_cast<TW_UINT16>(caps[182] | (caps[183] << 8));
}
