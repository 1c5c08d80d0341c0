// The services of the system root as tests and set-up tools script and watch them: how each
// service behaves when it is started and stopped, its run state, and the record of what was done
// to the services.
#pragma once

#include <string>
#include <vector>

#include "setup/winsvc.h"
#include "win32/types.h"

namespace setup {

// How a service behaves. Times are milliseconds on the clock of the process that looks.
struct ServiceScript {
  DWORD startPendingMs = 0;     // how long a start stays pending; INFINITE: for ever; 0: runs at once
  DWORD stopPendingMs = 0;      // how long a stop stays pending; INFINITE: for ever; 0: stops at once
  bool stopEndsRunning = false;  // a pending stop ends with the service running again
  DWORD waitHint = 0;           // reported while pending
  DWORD checkPointEveryMs = 0;  // while pending the check point grows by one this often; 0: stays at 1
  DWORD startError = 0;         // non-zero: StartServiceA fails with it
  DWORD controlError = 0;       // non-zero: ControlService fails with it
  DWORD openError = 0;          // non-zero: OpenServiceA fails with it
  DWORD enumError = 0;          // non-zero: EnumDependentServicesA fails with it
  DWORD queryError = 0;         // non-zero: QueryServiceStatusEx fails with it...
  DWORD queriesBeforeError = 0;  // ...after this many successful queries
  DWORD createError = 0;        // non-zero: CreateServiceA of the service fails with it
};

// The service's script (its run state stays); the service need not be configured yet.
// A kernel driver service (SERVICE_KERNEL_DRIVER) runs its driver image (setup/driver.h).
void ScriptService(const std::string& name, const ServiceScript& script);
// Puts the service into a state now: a pending state begins now, with the script's duration.
void SetServiceState(const std::string& name, DWORD state);
// The service's state now (SERVICE_STOPPED for a configured service never started); 0 when the
// service is not configured.
DWORD ServiceState(const std::string& name);
// Non-zero: OpenSCManagerA fails with it.
void SetServiceManagerError(DWORD error);

// What was done to the services, in order: "create", "start", "stop", "delete".
struct ServiceEvent {
  std::string service;  // as the caller named it
  std::string action;
  ULONGLONG tick = 0;   // GetTickCount64 of the process that acted
};
std::vector<ServiceEvent> ServiceRecord();

}  // namespace setup
