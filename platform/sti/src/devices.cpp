#include "devices.h"

#include "com/guid.h"
#include "registry_values.h"
#include "sti/service.h"
#include "win32/registry.h"

namespace sti::detail {

namespace {

bool ReadDevice(HKEY classKey, const std::u16string& subkey, Device* device) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(classKey, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  Device d;
  d.subkey = subkey;
  d.internalName = InternalName(subkey);
  bool isDevice = ReadText(key, u"USDClass", &d.usdClass) && d.internalName.size() < STI_MAX_INTERNAL_NAME_LENGTH;
  if (isDevice) {
    ReadText(key, u"FriendlyName", &d.localName);
    if (!ReadText(key, u"CreateFileName", &d.portName)) ReadText(key, u"PortName", &d.portName);
    ReadText(key, u"Vendor", &d.vendor);
    ReadText(key, u"DriverDesc", &d.description);
    ReadText(key, u"PropertyPages", &d.propertyPages);
    DWORD type = 0, subType = 0;
    ReadDword(key, u"DeviceType", &type);
    ReadDword(key, u"DeviceSubType", &subType);
    d.deviceType = (type << 16) | (subType & 0xFFFFu);
    ReadDword(key, u"HardwareConfig", &d.hardwareConfig);
    ReadDword(key, u"Capabilities", &d.registeredCapabilities);
    *device = std::move(d);
  }
  RegCloseKey(key);
  return isDevice;
}

}  // namespace

std::vector<Device> ListDevices() {
  std::vector<Device> devices;
  HKEY classKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStiClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return devices;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256];
    DWORD size = 256;
    LONG e = RegEnumKeyExW(classKey, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (e == ERROR_NO_MORE_ITEMS) break;
    if (e != ERROR_SUCCESS) continue;  // a name too long for a device key is passed over
    Device d;
    if (ReadDevice(classKey, std::u16string(name, size), &d)) devices.push_back(std::move(d));
  }
  RegCloseKey(classKey);
  return devices;
}

bool FindDevice(const std::u16string& internalName, Device* device) {
  std::u16string prefix = InternalName(u"");
  if (internalName.size() <= prefix.size()) return false;
  // The class part compares without regard to case, as registry names do.
  for (size_t i = 0; i < prefix.size(); ++i) {
    char16_t a = internalName[i], b = prefix[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (a != b) return false;
  }
  std::u16string subkey = internalName.substr(prefix.size());
  if (subkey.find(u'\\') != std::u16string::npos) return false;
  HKEY classKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStiClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return false;
  bool found = ReadDevice(classKey, subkey, device);
  RegCloseKey(classKey);
  return found;
}

LONG OpenDeviceKey(const Device& device, HKEY* key) {
  std::u16string path = std::u16string(kStiClassKey) + u"\\" + device.subkey;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key);
}

}  // namespace sti::detail

namespace sti {

std::u16string InternalName(const std::u16string& subkey) {
  return com::FormatGuid(GUID_DEVCLASS_IMAGE) + u"\\" + subkey;
}

HRESULT RegisterDevice(const DeviceEntry& e) {
  if (e.subkey.empty() || e.subkey.find(u'\\') != std::u16string::npos) return E_INVALIDARG;
  std::u16string path = std::u16string(kStiClassKey) + u"\\" + e.subkey;
  HKEY key = nullptr;
  LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                           nullptr, &key, nullptr);
  if (r != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<DWORD>(r));
  const std::pair<const char16_t*, const std::u16string*> texts[] = {
      {u"FriendlyName", &e.friendlyName}, {u"USDClass", &e.usdClass},       {u"CreateFileName", &e.portName},
      {u"MatchingDeviceId", &e.matchingDeviceId}, {u"Vendor", &e.vendor}, {u"DriverDesc", &e.description},
      {u"PropertyPages", &e.propertyPages}};
  for (auto& [name, text] : texts)
    if (r == ERROR_SUCCESS && !text->empty()) r = detail::WriteText(key, name, *text);
  const std::pair<const char16_t*, DWORD> numbers[] = {{u"DeviceType", e.deviceType},
                                                       {u"DeviceSubType", e.deviceSubType},
                                                       {u"HardwareConfig", e.hardwareConfig},
                                                       {u"Capabilities", e.capabilities}};
  for (auto& [name, value] : numbers)
    if (r == ERROR_SUCCESS) r = detail::WriteDword(key, name, value);
  RegCloseKey(key);
  return r == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(r));
}

HRESULT UnregisterDevice(const std::u16string& subkey) {
  if (subkey.empty() || subkey.find(u'\\') != std::u16string::npos) return E_INVALIDARG;
  std::u16string path = std::u16string(kStiClassKey) + u"\\" + subkey;
  LONG r = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(r));
}

}  // namespace sti
