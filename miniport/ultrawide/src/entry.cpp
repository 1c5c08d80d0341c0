// The module's one export: the entry point the port driver calls once after loading it.
#include "sarnel.h"

extern "C" PELMO_EXPORT ULONG DriverEntry(PVOID driverObject, PVOID argument2) {
  return sarnel::SarnelDriverEntry(driverObject, argument2);
}
