// Restarting the still-image service "stisvc", so that it loads a newly installed driver. Each
// routine ends quietly on any failure: nothing is reported to its caller.
#pragma once

#include "setup/winsvc.h"
#include "win32/types.h"

namespace coinstaller {

// The longest a stop waits, for the service and again for its dependents.
constexpr DWORD kStopLimitMs = 30000;
// The longest the start routine waits in all, however long the service keeps advancing its check
// point.
constexpr DWORD kStartLimitMs = 60000;

// A polling sleep while a service is pending: a tenth of its wait hint, at least 1000 ms and at
// most 10000 ms, so that a huge or zero hint neither blocks for ever nor spins.
DWORD PollingSleep(DWORD waitHint);

// Stops the service: waits out a pending stop, stops its active dependents, then stops it.
void StopStillImageService();
// Stops the active services that depend on `service`; whether all of them stopped.
bool StopDependentServices(SC_HANDLE service, SC_HANDLE manager);
// Starts the service once it is stopped, and waits while it is start-pending.
void StartStillImageService();

}  // namespace coinstaller
