// wiahost --out DIR [--resolution DPI] [--type bw|grey|colour] [--duplex] [--sheets N]
// Scans the sheets in the feeder of the system root's scanner through the WIA service into BMP
// files, one per page, with a line per page and a summary.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "WiaHost.h"
#include "sti/service.h"
#include "wia/service.h"
#include "win32/root.h"

int main(int argc, char** argv) {
  wiahost::Options options;
  std::string error;
  if (!wiahost::ParseArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "wiahost: %s\n%s\n", error.c_str(), wiahost::kUsage);
    return wiahost::kExitUsage;
  }
  std::unique_ptr<wia::Device> device;
  const HRESULT hr = wia::Device::Open(sti::InternalName(u"0000"), &device);
  if (FAILED(hr) || !device) {
    std::fprintf(stderr, "wiahost: no scanner is set up in %s (%08X)\n", win32::SystemRoot().string().c_str(),
                 static_cast<unsigned>(hr));
    return wiahost::kExitNoDevice;
  }
  return wiahost::Scan(*device, wia::GenerationOfSystem(), options, std::cout, std::cerr);
}
