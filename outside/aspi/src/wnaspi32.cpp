// The ASPI layer's library: it reaches the layer only through the driver's device, so it answers
// only while the driver runs. The stand-in knows no host adapters.
#include "aspi/wnaspi32.h"
#include "win32/files.h"
#include "win32/sync.h"

namespace {

// Whether the driver's device opens and answers its version.
bool DriverAnswers() {
  HANDLE device = CreateFileA("\\\\.\\DaZuze32", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (device == INVALID_HANDLE_VALUE) return false;
  DWORD version = 0, returned = 0;
  const BOOL ok = DeviceIoControl(device, aspi::kIoctlDriverVersion, nullptr, 0, &version, sizeof version, &returned,
                                  nullptr);
  CloseHandle(device);
  return ok && returned == sizeof version;
}

}  // namespace

extern "C" PELMO_EXPORT DWORD GetASPI32SupportInfo() {
  return (DriverAnswers() ? SS_NO_ADAPTERS : SS_FAILED_INIT) << 8;
}

extern "C" PELMO_EXPORT DWORD SendASPI32Command(LPVOID requestBlock) {
  if (requestBlock == nullptr) return SS_INVALID_CMD;
  return DriverAnswers() ? SS_INVALID_HA : SS_FAILED_INIT;
}
