#include "scripted_driver.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "Escape/EscapeRecords.h"
#include "com/class_factory.h"
#include "com/combase.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "win32/modules.h"

namespace quenta_test {

namespace {

constexpr CLSID kDriverClass = com::Guid("{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");

class ScriptedDriver final : public IStiUSD {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == IID_IStiUSD) {
      *object = static_cast<IStiUSD*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (!n) delete this;
    return n;
  }
  HRESULT Initialize(PSTIDEVICECONTROL, DWORD, HKEY) override { return S_OK; }
  HRESULT GetCapabilities(PSTI_USD_CAPS caps) override {
    if (!caps) return E_INVALIDARG;
    caps->dwVersion = STI_VERSION_REAL;
    caps->dwGenericCaps = STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA;
    return S_OK;
  }
  HRESULT GetStatus(PSTI_DEVICE_STATUS status) override {
    if (!status) return E_INVALIDARG;
    if (status->StatusMask & STI_DEVSTATUS_ONLINE_STATE) status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL;
    return S_OK;
  }
  HRESULT DeviceReset() override { return S_OK; }
  HRESULT Diagnostic(LPSTI_DIAG) override { return E_NOTIMPL; }
  HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD actual) override {
    DriverScript& s = Script();
    s.codes.push_back(code);
    const auto* input = static_cast<const BYTE*>(in);
    s.lastInput[code] = input != nullptr ? std::vector<BYTE>(input, input + inSize) : std::vector<BYTE>();
    s.outSizes.push_back(outSize);
    const bool again = std::count(s.codes.begin(), s.codes.end(), code) > 1;
    auto reply = s.replies.find(code);
    if (again && s.later.count(code) != 0) reply = s.later.find(code);
    if (reply == s.replies.end()) return E_FAIL;
    const size_t n = out != nullptr ? std::min<size_t>(outSize, reply->second.data.size()) : 0;
    if (n > 0) std::memcpy(out, reply->second.data.data(), n);
    if (actual) *actual = reply->second.actual >= 0 ? static_cast<DWORD>(reply->second.actual) : static_cast<DWORD>(n);
    return reply->second.hr;
  }
  HRESULT GetLastError(LPDWORD error) override {
    if (error) *error = 0;
    return S_OK;
  }
  HRESULT LockDevice() override {
    ++Script().locks;
    return Script().lockResult;
  }
  HRESULT UnLockDevice() override {
    ++Script().unlocks;
    return S_OK;
  }
  HRESULT RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT Subscribe(LPSTISUBSCRIBE) override { return E_NOTIMPL; }
  HRESULT UnSubscribe() override { return E_NOTIMPL; }
  HRESULT GetLastErrorInfo(STI_ERROR_INFO* info) override {
    if (info) std::memset(info, 0, sizeof *info);
    return S_OK;
  }

 private:
  ~ScriptedDriver() = default;
  std::atomic<ULONG> refs_{1};
};

HRESULT GetScriptedClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<ScriptedDriver, IStiUSD>(kDriverClass, clsid, iid, object);
}
HRESULT CanUnloadNow() { return S_FALSE; }

}  // namespace

DriverScript& Script() {
  static DriverScript script;
  return script;
}

void InstallPlainScriptedScanner() {
  Script() = {};
  InstallScriptedScanner();
  Script().replies[Escape::GetScannerCaps] = {S_OK, CapsBlock(0x00, false, CapsStrings({u"PELMO", u"4700"})), -1};
  Script().replies[Escape::GetICC] = {S_OK, IccBlock(0, 0), -1};
  Script().replies[Escape::GetScannerSettings] = {S_OK, SettingsBlock(1, 1), -1};
  // The scanner answers a status request with no sense: it is online.
  std::vector<BYTE> status(Escape::kScannerStatusMinimumSize, 0);
  status[0] = static_cast<BYTE>(Escape::kScannerStatusMinimumSize);
  Script().replies[Escape::GetScannerStatus] = {S_OK, status, -1};
}

void InstallScriptedScanner() {
  win32::RegisterBuiltinModule(
      "PelmoScriptedDriver",
      {{"DllGetClassObject", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetScriptedClassObject))},
       {"DllCanUnloadNow", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CanUnloadNow))}});
  com::RegisterInprocServer(kDriverClass, u"PelmoScriptedDriver.dll", u"Both", u"scripted driver");
  sti::DeviceEntry entry;
  entry.subkey = u"0000";
  entry.friendlyName = u"Plexaris 4700";
  entry.usdClass = u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}";
  entry.portName = u"\\\\.\\Usbscan0";
  entry.matchingDeviceId = u"usb\\vid_1c4f&pid_4700&mi_00";
  entry.vendor = u"Selbrin Pelmo";
  entry.description = u"Plexaris 4700";
  entry.deviceType = StiDeviceTypeScanner;
  sti::RegisterDevice(entry);
}

std::vector<BYTE> CapsStrings(const std::vector<std::u16string>& strings) {
  std::vector<BYTE> bytes;
  for (const std::u16string& s : strings) {
    for (char16_t c : s) {
      bytes.push_back(static_cast<BYTE>(c & 0xFF));
      bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
  }
  return bytes;
}

std::vector<BYTE> CapsBlock(BYTE windowCounts, bool duplex, const std::vector<BYTE>& strings) {
  std::vector<BYTE> block(379, 0);
  block[0] = 381 & 0xFF;
  block[1] = 381 >> 8;
  block[32] = windowCounts;
  if (duplex) block[70] |= 0x40;
  block[107] = 0x08;  // 200 dpi
  block[377] = static_cast<BYTE>(strings.size() & 0xFF);
  block[378] = static_cast<BYTE>(strings.size() >> 8);
  block.insert(block.end(), strings.begin(), strings.end());
  return block;
}

std::vector<BYTE> SettingsBlock(BYTE claimed, size_t held) {
  std::vector<BYTE> block(678 + 136 * held, 0);
  block[677] = claimed;
  for (size_t i = 0; i < held; ++i) {
    block[678 + 136 * i] = static_cast<BYTE>(i);
    block[678 + 136 * i + 2] = 200;  // X resolution, to tell a copied window from a made one
  }
  return block;
}

std::vector<BYTE> IccBlock(uint32_t size, size_t bytes) {
  std::vector<BYTE> block(7 + bytes, 0x5A);
  block[0] = 8;
  block[1] = 0;
  block[2] = 0;
  std::memcpy(block.data() + 3, &size, 4);
  return block;
}

}  // namespace quenta_test
