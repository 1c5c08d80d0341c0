// The Still Image service object: the device list and the creation of devices.
#include <cstring>
#include <new>

#include "com/combase.h"
#include "com/refcounted.h"
#include "devices.h"
#include "sti/service.h"
#include "win32/memory.h"

namespace {

// The generic capabilities the device's driver reports; the registered value when the driver
// cannot be loaded or asked.
DWORD genericCapabilities(const sti::detail::Device& d) {
  IStiDevice* device = nullptr;
  if (FAILED(sti::CreateDeviceWithDriver(d.internalName, STI_DEVICE_CREATE_STATUS, &device, nullptr)))
    return d.registeredCapabilities;
  STI_DEV_CAPS caps{};
  HRESULT hr = device->GetCapabilities(&caps);
  device->Release();
  return SUCCEEDED(hr) ? caps.dwGeneric : d.registeredCapabilities;
}

size_t textBytes(const std::u16string& s) { return (s.size() + 1) * sizeof(WCHAR); }

// The records of `devices` followed by their texts, in one LocalAlloc block.
HRESULT buildBlock(const std::vector<sti::detail::Device>& devices, LPVOID* buffer) {
  size_t bytes = devices.size() * sizeof(STI_DEVICE_INFORMATIONW);
  for (auto& d : devices)
    bytes += textBytes(d.vendor) + textBytes(d.description) + textBytes(d.portName) + textBytes(d.propertyPages) +
             textBytes(d.localName);
  auto* block = static_cast<BYTE*>(LocalAlloc(LPTR, bytes));
  if (!block) return E_OUTOFMEMORY;
  auto* records = reinterpret_cast<STI_DEVICE_INFORMATIONW*>(block);
  BYTE* texts = block + devices.size() * sizeof(STI_DEVICE_INFORMATIONW);
  auto place = [&](const std::u16string& s) {
    auto* out = reinterpret_cast<LPWSTR>(texts);
    std::memcpy(out, s.c_str(), textBytes(s));
    texts += textBytes(s);
    return out;
  };
  for (size_t i = 0; i < devices.size(); ++i) {
    const auto& d = devices[i];
    STI_DEVICE_INFORMATIONW& r = records[i];
    r.dwSize = sizeof r;
    r.DeviceType = d.deviceType;
    std::memcpy(r.szDeviceInternalName, d.internalName.c_str(), textBytes(d.internalName));
    r.DeviceCapabilities.dwGeneric = genericCapabilities(d);
    r.dwHardwareConfiguration = d.hardwareConfig;
    r.pszVendorDescription = place(d.vendor);
    r.pszDeviceDescription = place(d.description);
    r.pszPortName = place(d.portName);
    r.pszPropProvider = place(d.propertyPages);
    r.pszLocalName = place(d.localName);
  }
  *buffer = block;
  return S_OK;
}

class StillImage final : public com::RefCounted<StillImage, IStillImageW> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IStillImageW) {
      *object = static_cast<IStillImageW*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT Initialize(HINSTANCE, DWORD) override { return S_OK; }

  HRESULT GetDeviceList(DWORD type, DWORD, DWORD* count, LPVOID* buffer) override {
    if (!count || !buffer) return E_INVALIDARG;
    *count = 0;
    *buffer = nullptr;
    std::vector<sti::detail::Device> devices;
    for (auto& d : sti::detail::ListDevices())
      if (type == StiDeviceTypeDefault || GET_STIDEVICE_TYPE(d.deviceType) == type) devices.push_back(d);
    if (devices.empty()) return S_OK;
    HRESULT hr = buildBlock(devices, buffer);
    if (SUCCEEDED(hr)) *count = static_cast<DWORD>(devices.size());
    return hr;
  }

  HRESULT GetDeviceInfo(LPWSTR deviceName, LPVOID* buffer) override {
    if (!deviceName || !buffer) return E_INVALIDARG;
    *buffer = nullptr;
    sti::detail::Device d;
    if (!sti::detail::FindDevice(deviceName, &d)) return STIERR_INVALID_DEVICE_NAME;
    return buildBlock({d}, buffer);
  }

  HRESULT CreateDevice(LPWSTR deviceName, DWORD mode, PSTIDEVICE* device, LPUNKNOWN outer) override {
    if (!device) return E_INVALIDARG;
    *device = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (!deviceName) return STIERR_INVALID_DEVICE_NAME;
    return sti::CreateDeviceWithDriver(deviceName, mode, device, nullptr);
  }
};

}  // namespace

HRESULT StiCreateInstanceW(HINSTANCE instance, DWORD version, PSTIW* sti, LPUNKNOWN outer) {
  if (!sti) return E_INVALIDARG;
  *sti = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* made = new (std::nothrow) StillImage;
  if (!made) return E_OUTOFMEMORY;
  made->Initialize(instance, version);
  *sti = made;
  return S_OK;
}
