// The device set-up command: what Plug and Play does when the scanner is plugged in. It
// registers the driver's class (through the driver module's own DllRegisterServer), the
// firmware-update component's class (the same way, for the flash tool), and the scanner's two
// device interfaces, scan and diagnostic, under the still-image device class key, each on a port
// of the USB or the SCSI scanner class driver whose backend is the in-process scanner emulator or
// the emulator daemon. It registers the still-image service "stisvc" and runs it, puts each
// device into the device tree, and ends each device's installation as the device installer does,
// through the co-installer Pelmo4700CI, which restarts the service.
#pragma once

#include <string>

#include "win32/types.h"

namespace devsetup {

struct Options {
  bool scsi = false;       // the SCSI path; the USB path otherwise
  std::string daemonSocket;  // the emulator daemon's socket; empty for the in-process emulator
  int sheets = -1;           // sheets in the in-process emulator's feeder; -1 leaves its default (3)
};

// Parses "[--usb | --scsi] [--daemon SOCKET | --sheets N]"; false with a message on error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// Registers everything in the current system root. On failure `message` tells what failed.
HRESULT Install(const Options& options, std::string* message);

}  // namespace devsetup
