// The capabilities the data source offers until the scanner's capability model stands: the
// framework's generic set, with resolutions, pixel types and extents taken from the scanner's
// capability block; and the online test.
#include "Escape/EscapeRecords.h"
#include "Pelmo4700DataSource.h"

using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;


void CPelmo4700DataSource::InitPhysicalExtents(float& minimumWidth, float& minimumHeight, float& physicalWidth,
                                               float& physicalHeight) {
  minimumWidth = 1.7f;
  minimumHeight = 2.5f;
  physicalWidth = static_cast<float>(Escape::Load<uint32_t>(m_ScannerCaps.data() + 78)) / 1200.0f;
  physicalHeight = 40.0f;
}

void CPelmo4700DataSource::InitIPixelType(CTWAINEnumeration& list) {
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(TWPT_BW, TWTY_UINT16), true, true);
  list.AddValue(CTWAINOneValue(TWPT_GRAY, TWTY_UINT16), false, false);
  if ((m_ScannerCaps[18] & 0x80) != 0) list.AddValue(CTWAINOneValue(TWPT_RGB, TWTY_UINT16), false, false);
}

void CPelmo4700DataSource::InitIBitDepth(TW_UINT16 pixelType, CTWAINEnumeration& list) {
  list.RemoveAll();
  TW_UINT16 depth = pixelType == TWPT_BW ? 1 : pixelType == TWPT_GRAY ? 8 : 24;
  list.AddValue(CTWAINOneValue(depth, TWTY_UINT16), true, true);
}

void CPelmo4700DataSource::InitIPlanarChunky(CTWAINEnumeration& list) {
  list.RemoveAll();
  list.AddValue(CTWAINOneValue(TWPC_CHUNKY, TWTY_UINT16), true, true);
}

void CPelmo4700DataSource::InitIXResolution(CTWAINEnumeration& list) {
  // Byte 107 bits 0 to 7 and byte 106 bits 0 to 3 tell the resolutions the scanner has.
  static constexpr struct {
    int byte, bit;
    float dpi;
  } kResolutions[] = {{107, 0, 75},  {107, 1, 100}, {107, 2, 150}, {107, 3, 200}, {107, 4, 240}, {107, 5, 300},
                      {107, 6, 400}, {107, 7, 480}, {106, 0, 500}, {106, 1, 600}, {106, 2, 960}, {106, 3, 1200}};
  list.RemoveAll();
  for (const auto& r : kResolutions)
    if ((m_ScannerCaps[r.byte] & (1u << r.bit)) != 0) list.AddValue(CTWAINOneValue(r.dpi), r.dpi == 200, r.dpi == 200);
  if (list.GetSize() == 0) list.AddValue(CTWAINOneValue(200.0f), true, true);
}

void CPelmo4700DataSource::InitIYResolution(CTWAINEnumeration& list) { InitIXResolution(list); }

bool CPelmo4700DataSource::IsDeviceOnline() { return m_Device.IsOpen(); }
