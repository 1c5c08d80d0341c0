// The feeder of the built-in emulated scanner as the hosts fill it.
#include "feeder.h"

#include <memory>
#include <string_view>

#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "usbscan/ports.h"
#include "win32/memory.h"
#include "win32/registry.h"

namespace devsetup {

// The port of a still-image device, as its key names it; empty when it cannot be read.
std::u16string PortOf(const std::u16string& internalName) {
  IStillImageW* sti = nullptr;
  std::u16string port;
  if (FAILED(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr)) || !sti) return port;
  void* info = nullptr;
  std::u16string name = internalName;
  if (SUCCEEDED(sti->GetDeviceInfo(name.data(), &info)) && info) {
    const auto* record = static_cast<const STI_DEVICE_INFORMATIONW*>(info);
    if (record->pszPortName) port = record->pszPortName;
    LocalFree(info);
  }
  sti->Release();
  return port;
}

// Whether a port's backend is the in-process scanner emulator (the default of a port whose key
// names none).
bool IsInProcessEmulator(const std::u16string& port) {
  constexpr std::u16string_view prefix = u"\\\\.\\";
  const std::u16string name = port.rfind(prefix, 0) == 0 ? port.substr(prefix.size()) : port;
  const std::u16string key = std::u16string(usbscan::kPortsKey) + u"\\" + name;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  char16_t backend[64] = {};
  DWORD size = sizeof backend - sizeof(char16_t), type = 0;
  const LONG e = RegQueryValueExW(handle, u"Backend", nullptr, &type, reinterpret_cast<BYTE*>(backend), &size);
  RegCloseKey(handle);
  return e != ERROR_SUCCESS || (type == REG_SZ && std::u16string_view(backend) == u"emulator");
}

namespace {
std::shared_ptr<emulator::Scanner> InProcessScanner(const std::u16string& internalName) {
  const std::u16string port = PortOf(internalName);
  if (port.empty() || !IsInProcessEmulator(port)) return nullptr;
  return emulator::EmulatorFor(port);
}
}  // namespace

void LoadEmulatedFeeder(const std::u16string& internalName, int sheets) {
  if (sheets <= 0) return;
  std::shared_ptr<emulator::Scanner> emulated = InProcessScanner(internalName);
  if (emulated) emulated->SetSheetsInFeeder(static_cast<uint32_t>(sheets));
}

int EmulatedSheets(const std::u16string& internalName) {
  std::shared_ptr<emulator::Scanner> emulated = InProcessScanner(internalName);
  return emulated ? static_cast<int>(emulated->SheetsInFeeder()) : -1;
}

}  // namespace devsetup
