#include "Pelmo4700Driver.h"

#include <cstring>

#include "DriverStatus.h"
#include "Escape/ScannerStatusTable.h"
#include "gdiplus/gdiplus.h"
#include "win32/memory.h"
#include "win32/time.h"

CPelmo4700_STIWIA_Driver::CPelmo4700_STIWIA_Driver() { std::memset(&m_ImageHeader, 0, sizeof m_ImageHeader); }

CPelmo4700_STIWIA_Driver::~CPelmo4700_STIWIA_Driver() {
  if (m_GdiplusToken) GdiplusShutdown(m_GdiplusToken);
  if (m_Identity.frontProfile) GlobalFree(m_Identity.frontProfile);
  if (m_Identity.backProfile) GlobalFree(m_Identity.backProfile);
  DropHeldPage();
  m_Device.ClosePort();
}

HRESULT CPelmo4700_STIWIA_Driver::Escape(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                         LPDWORD actual) {
  CEscapeDispatcher dispatcher(m_Device, m_Settings, *this, m_Module);
  return dispatcher.Escape(code, static_cast<const BYTE*>(in), inSize, static_cast<BYTE*>(out), outSize, actual);
}

HRESULT CPelmo4700_STIWIA_Driver::StatusToHResult(DeviceResult result, BYTE* sense) {
  if (result == kDeviceGood) return S_OK;
  if (result == kDeviceBusy) return DriverStatus::kBusy;
  if (result != kDeviceCheckCondition) return DriverStatus::kDeviceCommunication;
  BYTE local[kSenseSize] = {};
  if (!sense) sense = local;
  if (!m_Device.IsOpen() || m_Device.RequestSense(sense) != kDeviceGood) return DriverStatus::kDeviceCommunication;
  return DriverStatus::FromStatusCode(Escape::LookupScannerStatus(sense[2] & 0x0F, sense[12], sense[13]));
}

DeviceResult CPelmo4700_STIWIA_Driver::SetScannerClock() {
  if (!m_Device.IsOpen()) return kDeviceTransportFailure;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  BYTE clock[kClockBlockSize];
  BuildClockBlock(now, clock);
  return m_Device.SendClock(clock);
}
