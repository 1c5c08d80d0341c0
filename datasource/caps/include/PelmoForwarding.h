#pragma once
// Operations of the device class that the custom-capability dispatch and the configuration call
// before the device class has them: each body here does what the operation does, over the
// device's members. When the device class's own operation stands, the body becomes a call of it.
#include "DataSource/CorvaneDataSource.h"

class CPelmo4700DataSource;

struct PelmoForward {
  // The multifeed sensors in use become the requested ones that the scanner has, each once:
  // none of them is a failure (condition 10, nothing changed), some of them a check status.
  static void SetPelmo_MFDSensorEnable(CPelmo4700DataSource& source, const Corvane::CTWAINArray& requested);
  // The imprinter's date-and-time word: capability block byte 182 low, byte 183 high.
  static TW_UINT16 GetPelmo_PrnTimeDate(CPelmo4700DataSource& source);
};
