// wiahost --out DIR [--resolution DPI] [--type bw|grey|colour] [--duplex] [--sheets N]
// Scans the sheets in the feeder of the system root's scanner through the WIA service into BMP
// files, one per page, with a line per page and a summary. A root without a scanner gets the
// emulated one first, as the device set-up command registers it.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "WiaHost.h"
#include "devsetup.h"
#include "emulator/port_backend.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "usbscan/ports.h"
#include "win32/memory.h"
#include "win32/registry.h"
#include "wia/service.h"
#include "win32/root.h"

namespace {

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

// `--sheets N` on the built-in emulated scanner: a feeder that holds fewer sheets gets the rest
// put in, as a user fills the tray. A daemon's or a real scanner's feeder is left to its owner.
void LoadEmulatedFeeder(const std::u16string& scanner, const wiahost::Options& options) {
  if (options.sheets <= 0) return;
  const std::u16string port = PortOf(scanner);
  if (port.empty() || !IsInProcessEmulator(port)) return;
  std::shared_ptr<emulator::Scanner> emulated = emulator::EmulatorFor(port);
  const uint32_t wanted = static_cast<uint32_t>(options.sheets);
  if (emulated && emulated->SheetsInFeeder() < wanted) emulated->LoadSheets(wanted - emulated->SheetsInFeeder());
}

}  // namespace

int main(int argc, char** argv) {
  wiahost::Options options;
  std::string error;
  if (!wiahost::ParseArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "wiahost: %s\n%s\n", error.c_str(), wiahost::kUsage);
    return wiahost::kExitUsage;
  }
  // The built-in emulated scanner serves in this process, so that --sheets can fill its feeder.
  emulator::RegisterPortBackends();
  std::unique_ptr<wia::Device> device;
  const std::u16string scanner = sti::InternalName(u"0000");
  HRESULT hr = wia::Device::Open(scanner, &device);
  if (FAILED(hr) || !device) {
    std::string message;
    hr = devsetup::Install(devsetup::Options{}, &message);
    if (FAILED(hr)) {
      std::fprintf(stderr, "wiahost: cannot set up the emulated scanner: %s\n", message.c_str());
      return wiahost::kExitNoDevice;
    }
    std::printf("set up the emulated scanner in %s\n", win32::SystemRoot().string().c_str());
    hr = wia::Device::Open(scanner, &device);
  }
  if (FAILED(hr) || !device) {
    std::fprintf(stderr, "wiahost: no scanner is set up in %s (%08X)\n", win32::SystemRoot().string().c_str(),
                 static_cast<unsigned>(hr));
    return wiahost::kExitNoDevice;
  }
  LoadEmulatedFeeder(scanner, options);
  return wiahost::Scan(*device, wia::GenerationOfSystem(), options, std::cout, std::cerr);
}
