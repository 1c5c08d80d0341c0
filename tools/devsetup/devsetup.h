// The device set-up command: what Plug and Play does when the scanner is plugged in. It writes
// the shell's folder values and link class as an installed system has them, registers the
// driver's class (through the driver module's own DllRegisterServer), the firmware-update component's class (the same way, for the flash tool), and the scanner's two
// device interfaces, scan and diagnostic, under the still-image device class key, each on a port
// of the USB or the SCSI scanner class driver whose backend is the in-process scanner emulator or
// the emulator daemon. It registers the still-image service "stisvc" and runs it, puts each
// device into the device tree, and ends each device's installation as the device installer does,
// through the co-installer Pelmo4700CI, which restarts the service. With the imaging toolkit
// asked for, it also does what the toolkit's installer does: registers the toolkit's controls
// ("Lumicore") and info object ("ZYXInfo") through their modules, makes the toolkit's folder
// ("C:\Program Files\Orvit\Zyx" with its "bin") and writes the toolkit's settings file
// "<common application data>\Orvit\Zyx\Orvit200.ini" naming it ([Defaults] "InstallDirectory").
#pragma once

#include <string>

#include "win32/types.h"

namespace devsetup {

struct Options {
  bool scsi = false;       // the SCSI path; the USB path otherwise
  std::string daemonSocket;  // the emulator daemon's socket; empty for the in-process emulator
  int sheets = -1;           // sheets in the in-process emulator's feeder; -1 leaves its default (3)
  bool toolkit = false;      // the imaging toolkit too
};

// Parses "[--usb | --scsi] [--daemon SOCKET | --sheets N] [--toolkit]"; false with a message on error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// Registers everything in the current system root. On failure `message` tells what failed.
HRESULT Install(const Options& options, std::string* message);

// The imaging toolkit alone (what --toolkit adds).
HRESULT InstallToolkit(std::string* message);

}  // namespace devsetup
