// twainhost [--list] [--source NAME] --out DIR [--xfer native|memory|file]
//           [--format tiff|multitiff|bmp|jfif] [--resolution DPI] [--type bw|grey|colour]
//           [--duplex] [--sheets N] [--indicators] [--ui | --ui-only] [--defaults]
// A TWAIN application: through the data source manager it lists the sources, or opens one, sets
// what is asked, scans without the source's dialog or through it (the dialog's user is the script
// that $PELMO_UI_SCRIPT names) and writes each page as it arrives, with a line per page and a
// summary. A system root without a scanner gets the emulated one first, as the device set-up
// command registers it.
#include <cstdio>
#include <iostream>
#include <string>

#include "TwainHost.h"
#include "devsetup.h"
#include "emulator/port_backend.h"
#include "feeder.h"
#include "sti/service.h"
#include "sti/sti.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/system.h"

namespace {

bool ScannerSetUp() {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(kStiClassKey) + u"\\0000";
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  twainhost::Options options;
  std::string error;
  if (!twainhost::ParseArguments(argc, argv, &options, &error)) {
    std::fprintf(stderr, "twainhost: %s\n%s\n", error.c_str(), twainhost::kUsage);
    return twainhost::kExitUsage;
  }
  // The built-in emulated scanner serves in this process, so that --sheets can fill its feeder.
  emulator::RegisterPortBackends();
  if (!ScannerSetUp()) {
    std::string message;
    if (SUCCEEDED(devsetup::Install(devsetup::Options{}, &message)))
      std::printf("set up the emulated scanner in %s\n", win32::SystemRoot().string().c_str());
    else
      std::fprintf(stderr, "twainhost: no scanner is set up, and the emulated one cannot be: %s\n", message.c_str());
  }
  if (!options.list) {
    devsetup::LoadEmulatedFeeder(sti::InternalName(u"0000"), options.sheets);
    options.feederSheets = [] { return devsetup::EmulatedSheets(sti::InternalName(u"0000")); };
  }
  return twainhost::Run(options, std::cout, std::cerr);
}
