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
#include "feeder.h"
#include "emulator/port_backend.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "usbscan/ports.h"
#include "win32/memory.h"
#include "win32/registry.h"
#include "wia/service.h"
#include "win32/root.h"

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
    std::fprintf(stderr, "wiahost: no scanner can be opened in %s: %s\n", win32::SystemRoot().string().c_str(),
                 wiahost::FailureText(hr).c_str());
    return wiahost::kExitNoDevice;
  }
  devsetup::LoadEmulatedFeeder(scanner, options.sheets);
  return wiahost::Scan(*device, wia::GenerationOfSystem(), options, std::cout, std::cerr);
}
