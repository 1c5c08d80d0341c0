// The still-image device client: device search, lock and the escape wrappers.
#include "STIdevice.h"

#include <algorithm>
#include <cstring>

#include "DataSource/CorvaneTrace.h"
#include "Escape/EscapeRecords.h"
#include "Escape/ScannerStatusTable.h"
#include "LoadResString.h"
#include "com/combase.h"
#include "com/guid.h"
#include "core_internal.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/system.h"

using quenta_detail::TraceEntry;

namespace {

constexpr DWORD kLockTimeout = 10000;
constexpr DWORD kCapsProbeSize = Escape::kScannerCapsFixedSize;  // 381
constexpr DWORD kCapsStringsOffset = 379;
constexpr DWORD kSettingsHeaderSize = 678;
constexpr DWORD kWindowSize = sizeof(Escape::ScanWindowRecord);
constexpr size_t kWindowCountByte = offsetof(Escape::ScannerSettingsBlock, windowCount);
constexpr DWORD kSettingsProbeSize = kSettingsHeaderSize + kWindowSize;  // 814
constexpr DWORD kIccHeaderSize = 7;
constexpr DWORD kIccProbeSize = 8;
constexpr DWORD kStatusReplySize = 523;
constexpr DWORD kImageHeaderSize = 241;
constexpr UINT kUnknownErrorText = 377;
constexpr char kStiClassKeyA[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
// {7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}
constexpr GUID kDriverClassId = com::Guid("{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");

constexpr HRESULT kWiaErrorOffline = MAKE_HRESULT_VALUE(0x80210005u);
constexpr HRESULT kWiaErrorBusy = MAKE_HRESULT_VALUE(0x80210006u);
constexpr HRESULT kWiaErrorDeviceCommunication = MAKE_HRESULT_VALUE(0x8021000Au);

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A REG_SZ value of at most `limit` bytes, as text; empty when it cannot be read.
std::string ReadText(HKEY key, const char* name, DWORD limit) {
  std::string buffer(limit, '\0');
  DWORD size = limit, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS)
    return {};
  buffer.resize(std::min<DWORD>(size, limit));
  size_t nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
  return buffer;
}

std::string Narrow(const WCHAR* text, size_t limit) {
  if (text == nullptr) return {};
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return win32::WideToAnsi(std::u16string_view(text, n));
}

}  // namespace

CSTIdevice::CSTIdevice() { TraceEntry("CSTIdevice::CSTIdevice"); }

CSTIdevice::~CSTIdevice() {
  TraceEntry("CSTIdevice::~CSTIdevice");
  Close();
}

HRESULT CSTIdevice::Escape(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* actual) {
  DWORD ignored = 0;
  HRESULT hr = m_pDevice->Escape(code, in, inSize, out, outSize, actual != nullptr ? actual : &ignored);
  if (IsDebugTraceOn()) DebugTrace("Escape returned hRes=0x%X\r\n", static_cast<unsigned>(hr));
  return hr;
}

bool CSTIdevice::MatchesDriverClass(const char* name) {
  if (name == nullptr) return false;
  HKEY classKey = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStiClassKeyA, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return false;
  DWORD subKeys = 0;
  RegQueryInfoKeyA(classKey, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr);
  LPOLESTR clsidText = nullptr;
  std::string driverClass;
  if (SUCCEEDED(StringFromCLSID(kDriverClassId, &clsidText)) && clsidText != nullptr) {
    driverClass = win32::WideToAnsi(std::u16string_view(clsidText));
    CoTaskMemFree(clsidText);
  }
  for (DWORD index = 0; index < subKeys; ++index) {
    char subName[256] = {};
    DWORD subSize = sizeof subName - 1;
    if (RegEnumKeyExA(classKey, index, subName, &subSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      continue;
    HKEY device = nullptr;
    if (RegOpenKeyExA(classKey, subName, 0, KEY_READ, &device) != ERROR_SUCCESS) continue;
    bool match = EqualNoCase(ReadText(device, "FriendlyName", 128), name) &&
                 EqualNoCase(ReadText(device, "USDClass", 128), driverClass);
    RegCloseKey(device);
    if (match) {
      RegCloseKey(classKey);
      return true;
    }
  }
  RegCloseKey(classKey);
  return false;
}

HRESULT CSTIdevice::Open() {
  TraceEntry("CSTIdevice::Open");
  if (m_pDevice != nullptr) return S_OK;
  HRESULT hr = S_OK;
  if (m_pStillImage == nullptr) {
    hr = StiCreateInstanceW(GetModuleHandleA(nullptr), STI_VERSION_REAL, &m_pStillImage, nullptr);
    if (FAILED(hr)) {
      if (IsDebugTraceOn()) DebugTrace("StiCreateInstance failed hRes=0x%X\r\n", static_cast<unsigned>(hr));
      m_pStillImage = nullptr;
      return hr;
    }
  }
  DWORD count = 0;
  void* list = nullptr;
  hr = m_pStillImage->GetDeviceList(0, 0, &count, &list);
  if (FAILED(hr)) {
    if (IsDebugTraceOn()) DebugTrace("GetDeviceList failed hRes=0x%X\r\n", static_cast<unsigned>(hr));
    return hr;
  }
  HRESULT result = E_FAIL;
  auto* info = static_cast<STI_DEVICE_INFORMATIONW*>(list);
  for (DWORD i = 0; info != nullptr && i < count; ++i) {
    const STI_DEVICE_INFORMATIONW& device = info[i];
    if (IsDebugTraceOn()) {
      DebugTrace("pStiInfoPtr:\r\n");
      DebugTrace("     szDeviceInternalName- %s\r\n", Narrow(device.szDeviceInternalName, STI_MAX_INTERNAL_NAME_LENGTH).c_str());
      DebugTrace("     pszVendorDescription- %s\r\n", Narrow(device.pszVendorDescription, 1024).c_str());
      DebugTrace("     pszLocalName- %s\r\n", Narrow(device.pszLocalName, 1024).c_str());
      DebugTrace("     pszPortName- %s\r\n", Narrow(device.pszPortName, 1024).c_str());
      DebugTrace("     pszPropProvider- %s\r\n", Narrow(device.pszPropProvider, 1024).c_str());
      DebugTrace("     pszDeviceDescription- %s\r\n", Narrow(device.pszDeviceDescription, 1024).c_str());
      DebugTrace("     dwHardwareConfiguration- %d\r\n", static_cast<int>(device.dwHardwareConfiguration));
      DebugTrace("     DeviceType- %d\r\n", static_cast<int>(device.DeviceType));
      DebugTrace("     DeviceCapabilities- %d\r\n", static_cast<int>(device.DeviceCapabilities.dwGeneric));
    }
    if (device.DeviceCapabilities.dwGeneric != (STI_GENCAP_WIA | STI_GENCAP_NOTIFICATIONS)) continue;
    if (!MatchesDriverClass(Narrow(device.pszLocalName, 1024).c_str())) continue;
    WCHAR internalName[STI_MAX_INTERNAL_NAME_LENGTH + 1] = {};
    std::memcpy(internalName, device.szDeviceInternalName, sizeof(WCHAR) * STI_MAX_INTERNAL_NAME_LENGTH);
    result = m_pStillImage->CreateDevice(internalName, STI_DEVICE_CREATE_BOTH, &m_pDevice, nullptr);
    if (IsDebugTraceOn()) DebugTrace("CreateDevice returned hRes=0x%X\r\n", static_cast<unsigned>(result));
    break;
  }
  if (list != nullptr) LocalFree(list);
  if (FAILED(result)) m_pDevice = nullptr;
  m_LockState = SUCCEEDED(result) ? 1 : 0;
  return result;
}

HRESULT CSTIdevice::Close() {
  TraceEntry("CSTIdevice::Close");
  UnLock();
  if (m_pDevice != nullptr) {
    m_pDevice->Release();
    m_pDevice = nullptr;
  }
  if (m_pStillImage != nullptr) {
    m_pStillImage->Release();
    m_pStillImage = nullptr;
  }
  return S_OK;
}

HRESULT CSTIdevice::Lock() {
  TraceEntry("CSTIdevice::Lock");
  if (m_pDevice == nullptr) return E_FAIL;
  HRESULT hr = m_pDevice->LockDevice(kLockTimeout);
  if (hr == S_OK) m_LockState = 2;
  if (IsDebugTraceOn()) DebugTrace("LockDevice returned hRes=0x%X\r\n", static_cast<unsigned>(hr));
  return hr;
}

HRESULT CSTIdevice::UnLock() {
  TraceEntry("CSTIdevice::UnLock");
  if (m_pDevice == nullptr) return E_FAIL;
  HRESULT hr = m_pDevice->UnLockDevice();
  if (hr == S_OK) m_LockState = 1;
  if (IsDebugTraceOn()) DebugTrace("UnLockDevice returned hRes=0x%X\r\n", static_cast<unsigned>(hr));
  return hr;
}

HRESULT CSTIdevice::GetScannerCaps(BYTE* caps, ScannerCapsStrings& strings) {
  TraceEntry("CSTIdevice::GetScannerCaps");
  return Framed([&]() -> HRESULT {
    BYTE probe[kCapsProbeSize] = {};
    HRESULT hr = Escape(Escape::GetScannerCaps, nullptr, 0, probe, sizeof probe, nullptr);
    if (FAILED(hr)) return hr;
    // The block holds the fixed part at least, however small a strings area the scanner reports.
    const DWORD stringBytes = Escape::Load<uint16_t>(probe + 377);
    const DWORD size = std::max<DWORD>(kCapsProbeSize, kCapsStringsOffset + stringBytes);
    HGLOBAL block = GlobalAlloc(GPTR, size);
    if (block == nullptr) return E_OUTOFMEMORY;
    auto* data = static_cast<BYTE*>(block);
    DWORD actual = 0;
    hr = Escape(Escape::GetScannerCaps, nullptr, 0, data, size, &actual);
    if (SUCCEEDED(hr)) {
      std::memcpy(caps, data, kCapsProbeSize);
      // Nine NUL-terminated UTF-16 strings, read only inside the block: a string without its NUL
      // ends at the block's end, and strings the block does not reach are empty.
      size_t offset = kCapsStringsOffset;
      for (std::string& text : strings.text) {
        std::u16string wide;
        while (offset + 1 < size) {
          char16_t c = static_cast<char16_t>(data[offset] | (data[offset + 1] << 8));
          offset += 2;
          if (c == 0) break;
          wide.push_back(c);
        }
        text = win32::WideToAnsi(wide);
      }
    }
    GlobalFree(block);
    return hr;
  });
}

HRESULT CSTIdevice::GetScannerSettings(HGLOBAL* settings) {
  TraceEntry("CSTIdevice::GetScannerSettings");
  return Framed([&]() -> HRESULT {
    BYTE probe[kSettingsProbeSize] = {};
    HRESULT hr = Escape(Escape::GetScannerSettings, nullptr, 0, probe, sizeof probe, nullptr);
    if (FAILED(hr)) return hr;
    const DWORD size = kSettingsHeaderSize + kWindowSize * probe[kWindowCountByte];
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, size);
    if (settings != nullptr) *settings = block;
    if (block == nullptr) return E_OUTOFMEMORY;
    return Escape(Escape::GetScannerSettings, nullptr, 0, block, size, nullptr);
  });
}

HRESULT CSTIdevice::SetScannerSettings(const BYTE* windowTable, const BYTE* enabled) {
  TraceEntry("CSTIdevice::SetScannerSettings");
  return Framed([&]() -> HRESULT {
    const DWORD n = windowTable[kWindowCountByte];
    HGLOBAL chosenBlock = GlobalAlloc(GMEM_FIXED, n > 0 ? n : 1);
    if (chosenBlock == nullptr) return E_OUTOFMEMORY;
    auto* chosen = static_cast<BYTE*>(chosenBlock);
    std::memcpy(chosen, enabled, n);
    DWORD count = 0;
    bool front = false, back = false;
    for (DWORD i = 0; i < n; ++i) {
      if (chosen[i] == 0) continue;
      ++count;
      const BYTE number =
          windowTable[kSettingsHeaderSize + kWindowSize * i + offsetof(Escape::ScanWindowRecord, number)];
      if ((number & 0x40) != 0)
        back = true;
      else
        front = true;
    }
    // The first window of each side that takes part goes out with it.
    if (front && n > 0 && chosen[0] == 0) {
      chosen[0] = 1;
      ++count;
    }
    if (back && n > 1 && chosen[1] == 0) {
      chosen[1] = 1;
      ++count;
    }
    const DWORD size = kSettingsHeaderSize + kWindowSize * count;
    HGLOBAL sendBlock = GlobalAlloc(GMEM_FIXED, size);
    if (sendBlock == nullptr) {
      GlobalFree(chosenBlock);
      return E_OUTOFMEMORY;
    }
    auto* send = static_cast<BYTE*>(sendBlock);
    std::memcpy(send, windowTable, kSettingsHeaderSize);
    send[kWindowCountByte] = static_cast<BYTE>(count);
    BYTE* next = send + kSettingsHeaderSize;
    for (DWORD i = 0; i < n; ++i) {
      if (chosen[i] == 0) continue;
      std::memcpy(next, windowTable + kSettingsHeaderSize + kWindowSize * i, kWindowSize);
      next += kWindowSize;
    }
    HRESULT hr = Escape(Escape::SetScannerSettings, send, size, nullptr, 0, nullptr);
    GlobalFree(sendBlock);
    GlobalFree(chosenBlock);
    return hr;
  });
}

HRESULT CSTIdevice::Scan(BYTE code) {
  if (IsDebugTraceOn()) DebugTrace(" %s Param1=0x%X\r\n", "CSTIdevice::Scan", static_cast<unsigned>(code));
  return Framed([&]() -> HRESULT {
    Escape::EscapeParamBlock param{0, code};
    return Escape(Escape::Scan, &param, sizeof param, nullptr, 0, nullptr);
  });
}

HRESULT CSTIdevice::GetImage(BYTE windowId, BYTE* buffer, DWORD* count) {
  if (IsDebugTraceOn())
    DebugTrace(" %s Param1=0x%X, Param3=0x%X, Param3=0x%X\r\n", "CSTIdevice::GetImage", static_cast<unsigned>(windowId),
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)), count != nullptr ? static_cast<unsigned>(*count) : 0u);
  return Framed([&]() -> HRESULT {
    if (count == nullptr) return E_INVALIDARG;
    Escape::EscapeParamBlock param{0, windowId};
    DWORD actual = 0;
    HRESULT hr = Escape(Escape::GetImage, &param, sizeof param, buffer, *count, &actual);
    *count = actual;
    return hr;
  });
}

HRESULT CSTIdevice::GetImageHeader(BYTE* buffer, BOOL* valid) {
  TraceEntry("CSTIdevice::GetImageHeader");
  if (valid != nullptr) *valid = FALSE;
  return Framed([&]() -> HRESULT {
    HRESULT hr = Escape(Escape::GetImageHeader, nullptr, 0, buffer, kImageHeaderSize, nullptr);
    if (SUCCEEDED(hr) && valid != nullptr && std::memcmp(buffer, "QXNI", 4) == 0) *valid = TRUE;
    return hr;
  });
}

HRESULT CSTIdevice::GetICC(HGLOBAL* profile, BYTE side) {
  if (IsDebugTraceOn()) DebugTrace(" %s Param1=0x%X\r\n", "CSTIdevice::GetICC", static_cast<unsigned>(side));
  return Framed([&]() -> HRESULT {
    Escape::EscapeParamBlock param{0, static_cast<uint8_t>(side != 0 ? 1 : 0)};
    BYTE probe[kIccProbeSize] = {};
    HRESULT hr = Escape(Escape::GetICC, &param, sizeof param, probe, sizeof probe, nullptr);
    if (FAILED(hr)) return hr;
    // A size that would wrap, or a profile beyond any real one, is not taken.
    const uint32_t size = Escape::Load<uint32_t>(probe + 3);
    if (size > kMaxIccProfileSize) return E_OUTOFMEMORY;
    HGLOBAL block = GlobalAlloc(GPTR, size + kIccHeaderSize);
    if (block == nullptr) return E_OUTOFMEMORY;
    if (profile != nullptr)
      *profile = block;
    else
      GlobalFree(block);
    if (profile == nullptr) return E_POINTER;
    return Escape(Escape::GetICC, &param, sizeof param, block, size + kIccHeaderSize, nullptr);
  });
}

HRESULT CSTIdevice::GetScannerStatus(BYTE request, DWORD* status, std::string* message) {
  TraceEntry("CSTIdevice::GetScannerStatus");
  DWORD code = 0;
  HRESULT hr = Framed([&]() -> HRESULT {
    Escape::EscapeParamBlock param{3, request};
    BYTE reply[kStatusReplySize] = {};
    HRESULT result = Escape(Escape::GetScannerStatus, &param, sizeof param, reply, sizeof reply, nullptr);
    if (result == S_OK) {
      DWORD found = Escape::kStatusUnknownError;
      for (const Escape::ScannerStatusEntry& row : Escape::ScannerStatusTable) {
        if (row.code == -1) break;
        using Escape::ScannerStatusBlock;
        if (row.senseKey == reply[offsetof(ScannerStatusBlock, senseKey)] &&
            row.asc == reply[offsetof(ScannerStatusBlock, asc)] &&
            row.ascq == reply[offsetof(ScannerStatusBlock, ascq)]) {
          found = static_cast<DWORD>(row.code);
          break;
        }
      }
      code = found + (Escape::Load<uint32_t>(reply + 2) & 0x7F00u);
    } else if (result == kWiaErrorBusy) {
      code = 1;
    } else if (result == kWiaErrorOffline || result == kWiaErrorDeviceCommunication) {
      code = 0x8001;
    }
    return result;
  });
  if (status != nullptr) *status = code;
  if (message != nullptr) *message = GetStatusText(code & 0x80FFu);
  return hr;
}

std::string CSTIdevice::GetStatusText(DWORD code) {
  for (const Escape::ScannerStatusEntry& row : Escape::ScannerStatusTable) {
    if (row.code == -1) break;
    if (static_cast<DWORD>(row.code) == code) return LoadResString(row.messageId);
  }
  return LoadResString(kUnknownErrorText);
}
