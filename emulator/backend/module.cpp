// The module PelmoScannerEmulator: the ports load it for a port whose backend is "emulator" or
// "daemon" when the process has not registered those itself.
#include "emulator/port_backend.h"
#include "usbscan/backend.h"

extern "C" __attribute__((visibility("default"))) BOOL PelmoRegisterPortBackends() {
  emulator::RegisterPortBackends();
  return TRUE;
}
