#include "coinstaller/still_image_service.h"

#include <algorithm>

#include "win32/errors.h"
#include "win32/memory.h"
#include "win32/time.h"

namespace coinstaller {

namespace {

constexpr char kServiceName[] = "stisvc";

DWORD Since(DWORD tick) { return GetTickCount() - tick; }

// A service handle's status, queried again on each Query.
class Status {
 public:
  explicit Status(SC_HANDLE service) : service_(service) {}
  bool Query() {
    DWORD needed = 0;
    return QueryServiceStatusEx(service_, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status_),
                                sizeof status_, &needed) != FALSE;
  }
  // Takes the status that a control reported.
  void Take(const SERVICE_STATUS& status) {
    status_.dwCurrentState = status.dwCurrentState;
    status_.dwCheckPoint = status.dwCheckPoint;
    status_.dwWaitHint = status.dwWaitHint;
  }
  DWORD State() const { return status_.dwCurrentState; }
  DWORD CheckPoint() const { return status_.dwCheckPoint; }
  DWORD WaitHint() const { return status_.dwWaitHint; }

 private:
  SC_HANDLE service_;
  SERVICE_STATUS_PROCESS status_{};
};

// Sends the stop control and waits until the service has stopped; false when the control or a
// query fails, or when more than the stop limit has passed since `begin`.
bool StopAndWait(SC_HANDLE service, Status& status, DWORD begin) {
  SERVICE_STATUS reported{};
  if (!ControlService(service, SERVICE_CONTROL_STOP, &reported)) return false;
  status.Take(reported);
  while (status.State() != SERVICE_STOPPED) {
    Sleep(PollingSleep(status.WaitHint()));
    if (!status.Query()) return false;
    if (status.State() == SERVICE_STOPPED) return true;
    if (Since(begin) > kStopLimitMs) return false;
  }
  return true;
}

// Waits while the service stays in the pending state, as long as its check point keeps growing
// within its wait hint and the start routine's limit since `begin` holds; false when a query
// fails or the wait is given up. A service that has left the pending state ends the wait at once.
bool WaitWhilePending(Status& status, DWORD pending, DWORD begin) {
  DWORD tick = GetTickCount();
  DWORD checkPoint = status.CheckPoint();
  while (status.State() == pending) {
    Sleep(PollingSleep(status.WaitHint()));
    if (!status.Query()) return false;
    if (status.State() != pending) return true;
    if (status.CheckPoint() > checkPoint) {
      tick = GetTickCount();
      checkPoint = status.CheckPoint();
    } else if (Since(tick) > status.WaitHint()) {
      return false;
    }
    if (Since(begin) > kStartLimitMs) return false;
  }
  return true;
}

}  // namespace

DWORD PollingSleep(DWORD waitHint) { return std::clamp<DWORD>(waitHint / 10, 1000, 10000); }

void StopStillImageService() {
  const DWORD begin = GetTickCount();
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager == nullptr) return;
  SC_HANDLE service =
      OpenServiceA(manager, kServiceName, SERVICE_STOP | SERVICE_ENUMERATE_DEPENDENTS | SERVICE_QUERY_STATUS);
  if (service == nullptr) {
    CloseServiceHandle(manager);
    return;
  }
  Status status(service);
  [&] {
    if (!status.Query() || status.State() == SERVICE_STOPPED) return;
    while (status.State() == SERVICE_STOP_PENDING) {
      Sleep(PollingSleep(status.WaitHint()));
      if (!status.Query() || status.State() == SERVICE_STOPPED || Since(begin) > kStopLimitMs) return;
    }
    StopDependentServices(service, manager);
    StopAndWait(service, status, begin);
  }();
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

bool StopDependentServices(SC_HANDLE service, SC_HANDLE manager) {
  const DWORD begin = GetTickCount();
  DWORD needed = 0, count = 0;
  if (EnumDependentServicesA(service, SERVICE_ACTIVE, nullptr, 0, &needed, &count)) return true;
  if (GetLastError() != ERROR_MORE_DATA) return false;
  auto* dependents = static_cast<LPENUM_SERVICE_STATUSA>(LocalAlloc(LPTR, needed));
  if (dependents == nullptr) return false;
  bool stopped = EnumDependentServicesA(service, SERVICE_ACTIVE, dependents, needed, &needed, &count) != FALSE;
  for (DWORD i = 0; stopped && i < count; ++i) {
    SC_HANDLE dependent = OpenServiceA(manager, dependents[i].lpServiceName, SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (dependent == nullptr) {
      stopped = false;
      break;
    }
    Status status(dependent);
    stopped = StopAndWait(dependent, status, begin);
    CloseServiceHandle(dependent);
  }
  LocalFree(dependents);
  return stopped;
}

void StartStillImageService() {
  const DWORD begin = GetTickCount();
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (manager == nullptr) return;
  SC_HANDLE service = OpenServiceA(manager, kServiceName, SERVICE_ALL_ACCESS);
  if (service == nullptr) {
    CloseServiceHandle(manager);
    return;
  }
  Status status(service);
  [&] {
    if (!status.Query() || (status.State() != SERVICE_STOPPED && status.State() != SERVICE_STOP_PENDING)) return;
    if (!WaitWhilePending(status, SERVICE_STOP_PENDING, begin)) return;
    if (!StartServiceA(service, 0, nullptr) || !status.Query()) return;
    WaitWhilePending(status, SERVICE_START_PENDING, begin);
  }();
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
}

}  // namespace coinstaller
