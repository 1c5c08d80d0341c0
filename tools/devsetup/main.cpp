// devsetup [--usb | --scsi] [--daemon SOCKET | --sheets N] [--toolkit]
// Registers the Plexaris 4700 driver, the firmware-update component and one emulated scanner in
// the system root ($PELMO_SYSTEM_ROOT, or the default root), as Plug and Play does when the
// scanner is plugged in: on the USB path (the default) or the SCSI path, with the in-process
// scanner emulator or the emulator daemon at SOCKET behind its ports; --sheets N puts N sheets
// into the in-process emulator's feeder (3 without it); --toolkit installs the imaging toolkit's
// controls and info object as the toolkit's installer does (the scan demo's run-time).
#include <cstdio>

#include "devsetup.h"
#include "win32/errors.h"
#include "win32/root.h"

int main(int argc, char** argv) {
  devsetup::Options options;
  std::string message;
  if (!devsetup::ParseOptions(argc, argv, &options, &message)) {
    std::fprintf(stderr, "devsetup: %s\nusage: devsetup [--usb | --scsi] [--daemon SOCKET | --sheets N] [--toolkit]\n",
                 message.c_str());
    return 2;
  }
  if (FAILED(devsetup::Install(options, &message))) {
    std::fprintf(stderr, "devsetup: %s\n", message.c_str());
    return 1;
  }
  std::printf("Plexaris 4700 (%s path)%s registered in %s\n", options.scsi ? "SCSI" : "USB",
              options.toolkit ? " and the imaging toolkit" : "", win32::SystemRoot().string().c_str());
  return 0;
}
