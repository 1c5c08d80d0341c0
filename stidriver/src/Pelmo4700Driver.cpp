// The driver object's life and its COM faces, and its class factory.
#include "Pelmo4700Driver.h"

#include <cstring>
#include <new>

#include "DriverStatus.h"
#include "Escape/ScannerStatusTable.h"
#include "gdiplus/gdiplus.h"
#include "win32/memory.h"
#include "win32/sync.h"
#include "win32/system.h"
#include "win32/time.h"

std::atomic<LONG> g_ModuleUsers{0};
std::atomic<LONG> g_ServerLocks{0};
HINSTANCE CPelmo4700_STIWIA_Driver::s_ModuleHandle = nullptr;

CPelmo4700_STIWIA_Driver::CPelmo4700_STIWIA_Driver(IUnknown* outer)
    : m_Outer(outer ? outer : &m_Inner) {
  ++g_ModuleUsers;
  std::memset(&m_ImageHeader, 0, sizeof m_ImageHeader);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExW(&version) && version.dwMajorVersion >= 6) m_Wia2 = 1;
}

CPelmo4700_STIWIA_Driver::~CPelmo4700_STIWIA_Driver() {
  if (m_GdiplusToken) GdiplusShutdown(m_GdiplusToken);
  ClearIdentity();
  DropHeldPage();
  m_Device.ClosePort();
  if (m_Mutex) CloseHandle(m_Mutex);
  m_Mutex = nullptr;
  --g_ModuleUsers;
}

HRESULT CPelmo4700_STIWIA_Driver::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  IUnknown* face = nullptr;
  if (iid == IID_IUnknown) {
    face = &m_Inner;
  } else if (iid == IID_IStiUSD) {
    face = static_cast<IStiUSD*>(this);
  } else if (iid == IID_IWiaMiniDrv) {
    face = static_cast<IWiaMiniDrv*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  face->AddRef();
  *object = face;
  return S_OK;
}

ULONG CPelmo4700_STIWIA_Driver::NonDelegatingAddRef() { return static_cast<ULONG>(++m_RefCount); }

ULONG CPelmo4700_STIWIA_Driver::NonDelegatingRelease() {
  const LONG left = --m_RefCount;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CPelmo4700_STIWIA_Driver::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (!m_Outer) return E_NOINTERFACE;
  return m_Outer->QueryInterface(iid, object);
}

ULONG CPelmo4700_STIWIA_Driver::AddRef() { return m_Outer->AddRef(); }

ULONG CPelmo4700_STIWIA_Driver::Release() { return m_Outer->Release(); }

void CPelmo4700_STIWIA_Driver::ClearIdentity() {
  if (m_Identity.frontProfile) GlobalFree(m_Identity.frontProfile);
  if (m_Identity.backProfile) GlobalFree(m_Identity.backProfile);
  m_Identity = ScannerIdentity{};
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

CStiWiaDriverClassFactory::CStiWiaDriverClassFactory() { ++g_ModuleUsers; }

CStiWiaDriverClassFactory::~CStiWiaDriverClassFactory() { --g_ModuleUsers; }

HRESULT CStiWiaDriverClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CStiWiaDriverClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (outer && !(iid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* driver = new (std::nothrow) CPelmo4700_STIWIA_Driver(outer);
  if (!driver) return E_OUTOFMEMORY;
  // The creation reference goes after the query, so a query that fails destroys the object.
  HRESULT hr = driver->NonDelegatingQueryInterface(iid, object);
  driver->NonDelegatingRelease();
  return hr;
}

HRESULT CStiWiaDriverClassFactory::LockServer(BOOL lock) {
  if (lock) {
    ++g_ServerLocks;
    return S_OK;
  }
  // An unlock without a lock changes nothing.
  LONG locks = g_ServerLocks.load();
  while (locks > 0 && !g_ServerLocks.compare_exchange_weak(locks, locks - 1)) {
  }
  return S_OK;
}
