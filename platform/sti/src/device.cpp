// A client's device: the driver object of the device with its device control and parameters
// key, behind IStiDevice.
#include <new>

#include "com/combase.h"
#include "com/refcounted.h"
#include "devices.h"
#include "sti/service.h"
#include "win32/registry.h"

namespace {

template <class Interface>
HRESULT answerQuery(Interface* self, REFIID iid, const IID& own, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == own) {
    *object = self;
    self->AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

class DeviceControl final : public com::RefCounted<DeviceControl, IStiDeviceControl> {
 public:
  DeviceControl(std::u16string port, DWORD mode) : port_(std::move(port)), mode_(mode) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return answerQuery<IStiDeviceControl>(this, iid, IID_IStiDeviceControl, object);
  }

  HRESULT GetMyDevicePortName(LPWSTR path, DWORD size) override {
    if (!path || size == 0) return E_INVALIDARG;
    if (port_.size() + 1 > size) {
      path[0] = 0;
      return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    port_.copy(path, port_.size());
    path[port_.size()] = 0;
    return S_OK;
  }

  HRESULT GetMyDeviceOpenMode(LPDWORD mode) override {
    if (!mode) return E_INVALIDARG;
    *mode = mode_;
    return S_OK;
  }

 private:
  std::u16string port_;
  DWORD mode_;
};

class StiDevice final : public com::RefCounted<StiDevice, IStiDevice> {
 public:
  StiDevice(IStiUSD* driver, IStiDeviceControl* control, HKEY key) : driver_(driver), control_(control), key_(key) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    return answerQuery<IStiDevice>(this, iid, IID_IStiDevice, object);
  }

  HRESULT Initialize(HINSTANCE, LPCWSTR, DWORD, DWORD) override { return S_OK; }

  HRESULT GetCapabilities(PSTI_DEV_CAPS caps) override {
    if (!caps) return E_INVALIDARG;
    STI_USD_CAPS usd{};
    HRESULT hr = driver_->GetCapabilities(&usd);
    if (SUCCEEDED(hr)) caps->dwGeneric = usd.dwGenericCaps;
    return hr;
  }
  HRESULT GetStatus(PSTI_DEVICE_STATUS status) override { return driver_->GetStatus(status); }
  HRESULT DeviceReset() override { return driver_->DeviceReset(); }
  HRESULT Diagnostic(LPSTI_DIAG diag) override { return driver_->Diagnostic(diag); }
  HRESULT Escape(STI_RAW_CONTROL_CODE code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                 LPDWORD actual) override {
    return driver_->Escape(code, in, inSize, out, outSize, actual);
  }
  HRESULT GetLastError(LPDWORD lastDeviceError) override { return driver_->GetLastError(lastDeviceError); }

  HRESULT LockDevice(DWORD) override {
    HRESULT hr = driver_->LockDevice();
    if (SUCCEEDED(hr)) locked_ = true;
    return hr;
  }
  HRESULT UnLockDevice() override {
    locked_ = false;
    return driver_->UnLockDevice();
  }

  HRESULT RawReadData(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) override {
    return driver_->RawReadData(buffer, bytes, overlapped);
  }
  HRESULT RawWriteData(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) override {
    return driver_->RawWriteData(buffer, bytes, overlapped);
  }
  HRESULT RawReadCommand(LPVOID buffer, LPDWORD bytes, LPOVERLAPPED overlapped) override {
    return driver_->RawReadCommand(buffer, bytes, overlapped);
  }
  HRESULT RawWriteCommand(LPVOID buffer, DWORD bytes, LPOVERLAPPED overlapped) override {
    return driver_->RawWriteCommand(buffer, bytes, overlapped);
  }
  HRESULT GetLastErrorInfo(STI_ERROR_INFO* info) override { return driver_->GetLastErrorInfo(info); }

 private:
  friend class com::RefCounted<StiDevice, IStiDevice>;
  ~StiDevice() {
    // A client that goes away with the lock held gives it back, so that others can lock.
    if (locked_) driver_->UnLockDevice();
    driver_->Release();
    control_->Release();
    RegCloseKey(key_);
  }

  IStiUSD* driver_;
  IStiDeviceControl* control_;
  HKEY key_;
  bool locked_ = false;
};

}  // namespace

namespace sti {

HRESULT CreateDeviceWithDriver(const std::u16string& internalName, DWORD mode, IStiDevice** device,
                               IStiUSD** driverOut) {
  if (!device) return E_INVALIDARG;
  *device = nullptr;
  if (driverOut) *driverOut = nullptr;
  detail::Device d;
  if (!detail::FindDevice(internalName, &d)) return STIERR_INVALID_DEVICE_NAME;
  CLSID clsid{};
  if (FAILED(CLSIDFromString(d.usdClass.c_str(), &clsid))) return REGDB_E_CLASSNOTREG;

  IStiUSD* driver = nullptr;
  HRESULT hr = com::CreateInstanceFromRegistry(clsid, nullptr, IID_IStiUSD, reinterpret_cast<void**>(&driver));
  if (FAILED(hr)) return hr;
  if (!driver) return E_NOINTERFACE;

  HKEY key = nullptr;
  LONG e = detail::OpenDeviceKey(d, &key);
  if (e != ERROR_SUCCESS) {
    driver->Release();
    return HRESULT_FROM_WIN32(static_cast<DWORD>(e));
  }
  auto* control = new (std::nothrow) DeviceControl(d.portName, mode);
  if (!control) {
    RegCloseKey(key);
    driver->Release();
    return E_OUTOFMEMORY;
  }
  hr = driver->Initialize(control, STI_VERSION, key);
  if (FAILED(hr)) {
    driver->Release();
    control->Release();
    RegCloseKey(key);
    return hr;
  }
  auto* made = new (std::nothrow) StiDevice(driver, control, key);
  if (!made) {
    driver->Release();
    control->Release();
    RegCloseKey(key);
    return E_OUTOFMEMORY;
  }
  if (driverOut) {
    driver->AddRef();
    *driverOut = driver;
  }
  *device = made;
  return S_OK;
}

}  // namespace sti
