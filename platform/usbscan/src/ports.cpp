// Port names to backends: the platform's ports key, the backends registered in the process and
// the modules that register them.
#include "usbscan/ports.h"

#include <cstring>
#include <map>
#include <mutex>

#include "port_file.h"
#include "usbscan/backend.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace usbscan {

namespace {

constexpr char16_t kDevicePrefix[] = u"\\\\.\\";

std::u16string Lower(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

// "\\.\Usbscan0" and "Usbscan0" name the same port; the key is lower-case.
std::u16string PortKey(std::u16string_view name) {
  std::u16string_view prefix(kDevicePrefix);
  if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
  return Lower(name);
}

std::u16string KeyPath(std::u16string_view port) { return std::u16string(kPortsKey) + u"\\" + PortKey(port); }

struct Backends {
  std::mutex lock;
  std::map<std::u16string, std::shared_ptr<PortBackend>> byName;  // lower-case names
};
Backends& backends() {
  static Backends* b = new Backends;
  return *b;
}

std::shared_ptr<PortBackend> FindBackend(std::u16string_view name) {
  Backends& b = backends();
  std::lock_guard<std::mutex> g(b.lock);
  auto it = b.byName.find(Lower(name));
  return it == b.byName.end() ? nullptr : it->second;
}

// The key's string values; a value longer than a path or of another type is not a setting.
std::vector<std::pair<std::u16string, std::u16string>> StringValues(HKEY key) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  for (DWORD index = 0; index < 256; ++index) {
    WCHAR name[256];
    DWORD nameSize = 256, type = 0;
    BYTE data[4096];
    DWORD dataSize = sizeof data;
    LONG status = RegEnumValueW(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || dataSize % 2) continue;
    std::u16string value(dataSize / 2, u'\0');
    std::memcpy(value.data(), data, dataSize);
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    values.emplace_back(std::u16string(name, nameSize), std::move(value));
  }
  return values;
}

bool SetString(HKEY key, const std::u16string& name, const std::u16string& value) {
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>((value.size() + 1) * 2)) == ERROR_SUCCESS;
}

// Loads the module that registers a backend, once per process for each module; it stays loaded.
void LoadBackendModule(const std::u16string& module) {
  static std::mutex lock;
  static std::map<std::u16string, bool>* tried = new std::map<std::u16string, bool>;
  std::lock_guard<std::mutex> g(lock);
  if (!tried->emplace(Lower(module), true).second) return;
  HMODULE handle = LoadLibraryW(module.c_str());
  if (!handle) return;
  auto entry = win32::ProcAs<RegisterPortBackendsFunc>(GetProcAddress(handle, kRegisterBackendsEntry));
  if (!entry || !entry()) FreeLibrary(handle);
}

std::shared_ptr<win32::DeviceFile> OpenPort(const std::u16string& name, DWORD, DWORD) {
  std::u16string_view prefix(kDevicePrefix);
  if (std::u16string_view(name).substr(0, prefix.size()) != prefix) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, KeyPath(name).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  PortInfo port;
  port.name = name;
  port.key = PortKey(name);
  port.usb = IsUsbPortName(name);
  port.values = StringValues(key);
  RegCloseKey(key);
  std::u16string backendName = port.Value(u"Backend");
  if (backendName.empty()) backendName = u"emulator";
  std::shared_ptr<PortBackend> backend = FindBackend(backendName);
  if (!backend) {
    std::u16string module = port.Value(u"Module");
    if (module.empty() && (Lower(backendName) == u"emulator" || Lower(backendName) == u"daemon"))
      module = kEmulatorModule;
    if (!module.empty()) LoadBackendModule(module);
    backend = FindBackend(backendName);
  }
  std::unique_ptr<PortDevice> device = backend ? backend->Open(port) : nullptr;
  if (!device) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return std::make_shared<PortFile>(port.usb, std::move(device));
}

}  // namespace

std::u16string PortInfo::Value(std::u16string_view name) const {
  const std::u16string wanted = Lower(name);
  for (const auto& [n, v] : values)
    if (Lower(n) == wanted) return v;
  return {};
}

void InstallPortOpener() {
  static std::once_flag once;
  std::call_once(once, [] { win32::RegisterDeviceOpener(OpenPort); });
}

bool IsUsbPortName(std::u16string_view name) { return PortKey(name).find(u"usbscan") != std::u16string::npos; }

void RegisterPortBackend(std::u16string_view name, std::shared_ptr<PortBackend> backend) {
  Backends& b = backends();
  std::lock_guard<std::mutex> g(b.lock);
  b.byName[Lower(name)] = std::move(backend);
}

void UnregisterPortBackend(std::u16string_view name) {
  Backends& b = backends();
  std::lock_guard<std::mutex> g(b.lock);
  b.byName.erase(Lower(name));
}

bool RegisterPort(std::u16string_view port, std::u16string_view backend,
                  const std::vector<std::pair<std::u16string, std::u16string>>& values) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // Settings of an earlier registration go first, so that the key says only what is given now.
  for (const auto& [name, value] : StringValues(key)) {
    (void)value;
    RegDeleteValueW(key, name.c_str());
  }
  bool ok = SetString(key, u"Backend", std::u16string(backend));
  for (const auto& [name, value] : values) ok = ok && SetString(key, name, value);
  RegCloseKey(key);
  return ok;
}

bool RegisterEmulatorPort(std::u16string_view port) { return RegisterPort(port, u"emulator"); }

bool RegisterDaemonPort(std::u16string_view port, const std::string& socketPath) {
  return RegisterPort(port, u"daemon", {{u"Socket", win32::Utf8ToWide(socketPath)}});
}

bool UnregisterPort(std::u16string_view port) {
  return RegDeleteKeyW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str()) == ERROR_SUCCESS;
}

bool SetEmulatedFeeder(std::u16string_view port, uint32_t sheets) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, KeyPath(port).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD value = sheets;
  const bool ok = RegSetValueExW(key, kSheetsValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace usbscan
