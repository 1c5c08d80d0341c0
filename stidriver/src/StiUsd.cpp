// IStiUSD: initialisation for the scan or the diagnostic interface, the named mutex that lets
// one client at a time use the scanner, the device lock with the scanner's identification, and
// the escape calls.
#include <cstring>
#include <string>

#include "Pelmo4700Driver.h"
#include "win32/files.h"
#include "win32/memory.h"
#include "win32/registry.h"
#include "win32/sync.h"
#include "win32/system.h"

namespace {

constexpr HRESULT kDeviceLocked = MAKE_HRESULT_VALUE(0x80070021u);  // HRESULT of ERROR_LOCK_VIOLATION
constexpr DWORD kMaxPortName = 260;
constexpr DWORD kMaxMatchingDeviceIdBytes = 520;
constexpr char16_t kScanMutex[] = u"Global\\Pelmo4700 Scan named mutex";
constexpr char16_t kDiagMutex[] = u"Global\\Pelmo4700 Diag named mutex";
constexpr int kIdentifyAttempts = 6;

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

// An INQUIRY text field: up to its first zero byte, from the ANSI code page, white space trimmed.
std::u16string InquiryText(const BYTE* field, size_t size) {
  size_t length = 0;
  while (length < size && field[length]) ++length;
  std::u16string text = win32::AnsiToWide(std::string_view(reinterpret_cast<const char*>(field), length));
  size_t first = 0, last = text.size();
  while (first < last && IsWhiteSpace(text[first])) ++first;
  while (last > first && IsWhiteSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

HRESULT CPelmo4700_STIWIA_Driver::Initialize(PSTIDEVICECONTROL control, DWORD, HKEY parametersKey) {
  if (m_Device.IsOpen()) return S_OK;
  HRESULT result = S_OK;
  if (!control || !parametersKey) {
    result = E_INVALIDARG;
  } else {
    WCHAR port[kMaxPortName + 1] = {};
    control->GetMyDevicePortName(port, kMaxPortName);
    port[kMaxPortName] = 0;
    m_Device.SetPortName(port);
    m_Module = s_ModuleHandle;
    if (!m_Module) result = E_INVALIDARG;
    HRESULT kind = ReadInterfaceKind(parametersKey);
    if (FAILED(kind)) result = kind;
  }
  // The mutex is made whatever the parameters said. On this system the lock file behind the
  // name is private to the user whose processes share the scanner.
  if (m_Mutex) CloseHandle(m_Mutex);
  const char16_t* name = m_Diagnostic ? kDiagMutex : kScanMutex;
  m_Mutex = CreateMutexW(nullptr, FALSE, name);
  if (!m_Mutex && ::GetLastError() == ERROR_ACCESS_DENIED) m_Mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
  return result;
}

HRESULT CPelmo4700_STIWIA_Driver::ReadInterfaceKind(HKEY parametersKey) {
  BYTE value[kMaxMatchingDeviceIdBytes] = {};
  DWORD size = sizeof value, type = 0;
  if (RegQueryValueExW(parametersKey, u"MatchingDeviceId", nullptr, &type, value, &size) != ERROR_SUCCESS)
    return E_INVALIDARG;
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size % sizeof(WCHAR) != 0 || size < sizeof(WCHAR) ||
      value[size - 1] != 0 || value[size - 2] != 0)
    return E_INVALIDARG;
  std::u16string id(size / sizeof(WCHAR) - 1, u'\0');
  std::memcpy(id.data(), value, id.size() * sizeof(WCHAR));
  // The device ids are compared as they stand; the diagnostic interface's is tried first.
  const char16_t* diagnostic = m_Device.IsUsb() ? u"&mi_01" : u"scsi\\scannerpelmo___d-4";
  const char16_t* scan = m_Device.IsUsb() ? u"&mi_00" : u"scsi\\scannerpelmo___4";
  if (id.find(diagnostic) != std::u16string::npos) {
    m_Diagnostic = 1;
    return S_OK;
  }
  if (id.find(scan) != std::u16string::npos) {
    m_Diagnostic = 0;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT CPelmo4700_STIWIA_Driver::GetCapabilities(PSTI_USD_CAPS caps) {
  if (!caps) return E_INVALIDARG;
  caps->dwVersion = m_Wia2 ? 0x01000003u : 2u;
  caps->dwGenericCaps = m_Diagnostic ? STI_GENCAP_NOTIFICATIONS : STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA;
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::GetStatus(PSTI_DEVICE_STATUS status) {
  if (!status) return E_INVALIDARG;
  if (status->StatusMask & STI_DEVSTATUS_ONLINE_STATE) status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL;
  if (status->StatusMask & STI_DEVSTATUS_EVENTS_STATE) status->dwEventHandlingState &= ~STI_EVENTHANDLING_PENDING;
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::DeviceReset() { return S_OK; }

HRESULT CPelmo4700_STIWIA_Driver::Diagnostic(LPSTI_DIAG diag) {
  if (!diag) return E_INVALIDARG;
  std::memset(diag, 0, sizeof *diag);
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out,
                                         DWORD outSize, LPDWORD actual) {
  CEscapeDispatcher dispatcher(m_Device, m_Settings, *this, m_Module);
  return dispatcher.Escape(code, static_cast<const BYTE*>(in), inSize, static_cast<BYTE*>(out), outSize, actual);
}

HRESULT CPelmo4700_STIWIA_Driver::GetLastError(LPDWORD lastDeviceError) {
  if (!lastDeviceError) return E_INVALIDARG;
  *lastDeviceError = 0;
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::LockDevice() {
  // Taken without waiting: a client that finds the scanner in use hears so at once. A mutex
  // whose holder ended without giving it back is taken over.
  const DWORD wait = m_Mutex ? WaitForSingleObject(m_Mutex, 0) : WAIT_FAILED;
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return kDeviceLocked;
  if (!m_Device.OpenPort()) {
    UnLockDevice();
    return kDeviceLocked;
  }
  if (m_Diagnostic || m_Identified) return S_OK;
  if (!ReadScannerIdentity()) {
    UnLockDevice();
    return kDeviceLocked;
  }
  m_Identified = 1;
  return S_OK;
}

bool CPelmo4700_STIWIA_Driver::ReadScannerIdentity() {
  ClearIdentity();
  DeviceResult r = kDeviceTransportFailure;
  for (int attempt = 0; attempt < kIdentifyAttempts && r == kDeviceTransportFailure; ++attempt) {
    m_Device.DrainPipe();
    r = m_Device.TestUnitReady();  // busy and a pending check condition are answers too
  }
  if (r == kDeviceTransportFailure) return false;
  BYTE sense[kSenseSize] = {};
  if (m_Device.RequestSense(sense) != kDeviceGood) return false;

  BYTE inquiry[96] = {};
  if (m_Device.Inquiry(inquiry) != kDeviceGood) return false;
  m_Identity.strings[0] = InquiryText(inquiry + 8, 8);
  m_Identity.strings[1] = InquiryText(inquiry + 16, 16);
  m_Identity.strings[2] = InquiryText(inquiry + 32, 4);

  BYTE pages[251] = {};
  DWORD capacity = sizeof pages;
  if (m_Device.InquirySupportedPages(pages, &capacity) != kDeviceGood) return false;
  struct Page {
    BYTE* buffer;
    DeviceResult (CScannerDevice::*read)(BYTE*);
  };
  const Page vitalPages[] = {{m_Identity.pageD0, &CScannerDevice::InquiryPageD0},
                             {m_Identity.pageF1, &CScannerDevice::InquiryPageF1},
                             {m_Identity.pageD4, &CScannerDevice::InquiryPageD4}};
  for (const Page& page : vitalPages) {
    r = (m_Device.*page.read)(page.buffer);
    if (r == kDeviceCheckCondition) r = m_Device.RequestSense(sense);
    if (r != kDeviceGood) return false;
  }
  if (SetScannerClock() != kDeviceGood) return false;
  for (BYTE qualifier = 0; qualifier < 6; ++qualifier)
    if (m_Device.ReadDeviceString(qualifier, &m_Identity.strings[3 + qualifier]) != kDeviceGood) return false;

  using ::Escape::Caps::PageByte;
  namespace Caps = ::Escape::Caps;
  m_DuplexSupport = (m_Identity.pageF1[PageByte(Caps::kDuplex)] & 0x40) ? 1 : 0;
  m_ColourSupport = (m_Identity.pageD0[PageByte(Caps::kColour)] & 0x80) ? 1 : 0;
  // A profile that cannot be read is simply not there.
  m_Device.ReadIccProfile(0, &m_Identity.frontProfile, &m_Identity.frontProfileSize);
  if (m_DuplexSupport) m_Device.ReadIccProfile(1, &m_Identity.backProfile, &m_Identity.backProfileSize);
  m_Identity.pageD4[PageByte(Caps::kImprintTimeDate)] |= 0x10;
  m_Identity.pageD4[PageByte(Caps::kImprintTimeDate) + 1] |= 0x04;
  return true;
}

HRESULT CPelmo4700_STIWIA_Driver::UnLockDevice() {
  m_Device.ClosePort();
  if (m_Mutex) ReleaseMutex(m_Mutex);
  return S_OK;
}

HRESULT CPelmo4700_STIWIA_Driver::RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::RawWriteData(LPVOID, DWORD, LPOVERLAPPED) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::Subscribe(LPSTISUBSCRIBE) { return E_NOTIMPL; }
HRESULT CPelmo4700_STIWIA_Driver::UnSubscribe() { return E_NOTIMPL; }

HRESULT CPelmo4700_STIWIA_Driver::GetLastErrorInfo(STI_ERROR_INFO* info) {
  if (!info) return E_INVALIDARG;
  std::memset(info, 0, sizeof *info);
  return S_OK;
}
