// The module Tolvane ("Tolvane.mpd"): its one export, the entry the port driver calls.
#include "fastscsi.h"

extern "C" __attribute__((visibility("default"))) ULONG DriverEntry(PVOID DriverObject, PVOID RegistryPath) {
  return FastDriverEntry(DriverObject, RegistryPath);
}
