// A still-image driver for the service's tests: it answers from its script, echoes escape input
// into the output, and records what the service handed it.
#include "fake_driver.h"

#include <cstring>
#include <string>

#include "com/class_factory.h"
#include "com/refcounted.h"
#include "win32/registry.h"

namespace {

FakeDriverLog log;

class Driver final : public com::RefCounted<Driver, IStiUSD> {
 public:
  Driver() { ++log.liveObjects; }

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

  HRESULT Initialize(PSTIDEVICECONTROL control, DWORD stiVersion, HKEY key) override {
    ++log.initializeCalls;
    log.stiVersion = stiVersion;
    if (!control || !key) return E_INVALIDARG;
    control->GetMyDevicePortName(log.portName, MAX_PATH);
    control->GetMyDeviceOpenMode(&log.openMode);
    DWORD type = 0, size = sizeof log.matchingDeviceId - sizeof(WCHAR);
    std::memset(log.matchingDeviceId, 0, sizeof log.matchingDeviceId);
    RegQueryValueExW(key, u"MatchingDeviceId", nullptr, &type, reinterpret_cast<BYTE*>(log.matchingDeviceId), &size);
    diagnostic_ = std::u16string(log.matchingDeviceId).find(u"&mi_01") != std::u16string::npos;
    std::memset(log.smallBuffer, 0x55, sizeof log.smallBuffer);
    log.smallBufferResult = control->GetMyDevicePortName(log.smallBuffer, 4);
    return log.initializeResult;
  }
  HRESULT GetCapabilities(PSTI_USD_CAPS caps) override {
    if (!caps) return E_INVALIDARG;
    caps->dwVersion = STI_VERSION_REAL;
    caps->dwGenericCaps = diagnostic_ ? STI_GENCAP_NOTIFICATIONS : log.genericCaps;
    return S_OK;
  }
  HRESULT GetStatus(PSTI_DEVICE_STATUS status) override {
    if (!status) return E_INVALIDARG;
    if (status->StatusMask & STI_DEVSTATUS_ONLINE_STATE) status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL;
    return S_OK;
  }
  HRESULT DeviceReset() override { return S_OK; }
  HRESULT Diagnostic(LPSTI_DIAG diag) override {
    if (!diag) return E_INVALIDARG;
    std::memset(diag, 0, sizeof *diag);
    return S_OK;
  }
  HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD actual) override {
    log.escapeCode = code;
    log.escapeInSize = inSize;
    log.escapeOutSize = outSize;
    DWORD n = inSize < outSize ? inSize : outSize;
    if (in && out && n) std::memcpy(out, in, n);
    if (actual) *actual = n;
    return log.escapeResult;
  }
  HRESULT GetLastError(LPDWORD error) override {
    if (!error) return E_INVALIDARG;
    *error = 0;
    return S_OK;
  }
  HRESULT LockDevice() override {
    ++log.lockCalls;
    return log.lockResult;
  }
  HRESULT UnLockDevice() override {
    ++log.unlockCalls;
    return log.unlockResult;
  }
  HRESULT RawReadData(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteData(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawReadCommand(LPVOID, LPDWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT RawWriteCommand(LPVOID, DWORD, LPOVERLAPPED) override { return E_NOTIMPL; }
  HRESULT Subscribe(LPSTISUBSCRIBE) override { return E_NOTIMPL; }
  HRESULT UnSubscribe() override { return E_NOTIMPL; }
  HRESULT GetLastErrorInfo(STI_ERROR_INFO* info) override {
    if (!info) return E_INVALIDARG;
    std::memset(info, 0, sizeof *info);
    return S_OK;
  }

 private:
  friend class com::RefCounted<Driver, IStiUSD>;
  ~Driver() { --log.liveObjects; }
  bool diagnostic_ = false;
};

}  // namespace

extern "C" PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<Driver, IStiUSD>(kFakeDriverClass, clsid, iid, object);
}

extern "C" PELMO_EXPORT HRESULT DllCanUnloadNow() { return log.liveObjects == 0 ? S_OK : S_FALSE; }

extern "C" PELMO_EXPORT FakeDriverLog* GetFakeDriverLog() { return &log; }
