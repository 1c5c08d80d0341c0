// The co-installer module loaded by name, as the device installer loads it, on the virtual clock:
// RestartWIA for each install function code and system version, and the still-image service's
// restart against scripted services: stopped, running with dependents, stops and starts that
// stay pending, polling sleeps per wait hint, and every failure ending quietly with its handles
// closed.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "setup/devinfo.h"
#include "setup/machine.h"
#include "setup/services.h"
#include "setup/winsvc.h"
#include "testsupport/tools.h"
#include "win32/errors.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/system.h"
#include "win32/time.h"

namespace {

constexpr char kScanner[] = "USB\\VID_1C4F&PID_4700&MI_00\\6&1C4F4700&0&0000";
constexpr char kService[] = "stisvc";

struct Scenario;

class CoInstaller : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("Pelmo4700CI");
    ASSERT_NE(module_, nullptr);
    restart_ = win32::ProcAs<CoInstallerFunction>(GetProcAddress(module_, "RestartWIA"));
    ASSERT_NE(restart_, nullptr);
    setup::AddDevice({kScanner, {"USB\\VID_1C4F&PID_4700&MI_00"}, "", true, true, true, "pelmo4700.inf"});
    set_ = SetupDiCreateDeviceInfoList(nullptr, nullptr);
    element_.cbSize = sizeof element_;
    ASSERT_TRUE(SetupDiOpenDeviceInfoA(set_, kScanner, nullptr, 0, &element_));
    handles_ = win32::LiveHandleCount();
  }
  void TearDown() override {
    // Every path closes what it opened.
    EXPECT_EQ(win32::LiveHandleCount(), handles_);
    SetupDiDestroyDeviceInfoList(set_);
    setup::SetInstallParamsReadError(0);
    setup::SetAdministrator(true);
    win32::SetOsVersion(win32::OsWindows10());
    FreeLibrary(module_);
  }

  // Configures a service as Windows keeps it, depending on the services named.
  static void Configure(const std::string& name, const std::vector<std::string>& dependsOn = {}) {
    std::string list;
    for (const std::string& d : dependsOn) list += d + '\0';
    list += '\0';
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = CreateServiceA(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                       SERVICE_WIN32_SHARE_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                                       "%SystemRoot%\\System32\\svchost.exe -k imgsvc", nullptr, nullptr,
                                       list.c_str(), nullptr, nullptr);
    ASSERT_NE(service, nullptr);
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
  }
  static void Configure(const std::string& name, const setup::ServiceScript& script, DWORD state) {
    Configure(name);
    setup::ScriptService(name, script);
    setup::SetServiceState(name, state);
  }

  // What was done to the services since they were configured, as "service action".
  static std::vector<std::string> Actions() {
    std::vector<std::string> actions;
    for (const setup::ServiceEvent& e : setup::ServiceRecord())
      if (e.action != "create") actions.push_back(e.service + " " + e.action);
    return actions;
  }

  // Calls the co-installer, which always answers NO_ERROR; the virtual time it took.
  uint64_t Call(DI_FUNCTION code) {
    const uint64_t before = clock_.clock().NowMs();
    EXPECT_EQ(restart_(code, set_, &element_, nullptr), NO_ERROR) << code;
    return clock_.clock().NowMs() - before;
  }
  uint64_t Restart() { return Call(DIF_FINISHINSTALL_ACTION); }
  // Restarts each scenario's service in a root of its own.
  void Run(const std::vector<Scenario>& scenarios);

  SP_DEVINSTALL_PARAMS_A Params() {
    SP_DEVINSTALL_PARAMS_A params{};
    params.cbSize = sizeof params;
    EXPECT_TRUE(SetupDiGetDeviceInstallParamsA(set_, &element_, &params));
    return params;
  }

  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  HMODULE module_ = nullptr;
  CoInstallerFunction restart_ = nullptr;
  HDEVINFO set_ = nullptr;
  SP_DEVINFO_DATA element_{};
  size_t handles_ = 0;
};

using Steps = std::vector<std::string>;

TEST_F(CoInstaller, ARunningServiceIsStoppedAfterItsDependentsAndStartedAgain) {
  setup::ServiceScript slow;
  slow.stopPendingMs = 3000;
  slow.startPendingMs = 2500;
  slow.waitHint = 20000;  // polled every 2000 ms
  slow.checkPointEveryMs = 1000;
  Configure(kService, slow, SERVICE_RUNNING);
  Configure("WiaEvents", {kService});
  Configure("WiaEventsHelper", {"WiaEvents"});
  Configure("Unrelated");
  for (const char* name : {"WiaEvents", "WiaEventsHelper", "Unrelated"}) {
    setup::ScriptService(name, slow);
    setup::SetServiceState(name, SERVICE_RUNNING);
  }
  const uint64_t before = clock_.clock().SleepCalls();
  // Each stop is polled twice (2000 + 2000 ms), the start once more than it is pending.
  EXPECT_EQ(Restart(), 3u * 4000 + 4000);
  EXPECT_EQ(clock_.clock().SleepCalls() - before, 8u);
  EXPECT_EQ(clock_.clock().SleptMs() % 2000, 0u);
  EXPECT_EQ(Actions(), (Steps{"WiaEventsHelper stop", "WiaEvents stop", "stisvc stop", "stisvc start"}));
  EXPECT_EQ(setup::ServiceState(kService), SERVICE_RUNNING);
  EXPECT_EQ(setup::ServiceState("WiaEvents"), SERVICE_STOPPED);
  EXPECT_EQ(setup::ServiceState("WiaEventsHelper"), SERVICE_STOPPED);
  EXPECT_EQ(setup::ServiceState("Unrelated"), SERVICE_RUNNING);
}

// A service in a state with a script, and what a restart then does: the steps it takes, the state
// it leaves, and how long it takes on the virtual clock (at least and at most).
struct Scenario {
  const char* name;
  setup::ServiceScript script;
  DWORD state;
  Steps actions;
  DWORD after;
  uint64_t tookAtLeast = 0;
  uint64_t tookAtMost = 0;
};

void CoInstaller::Run(const std::vector<Scenario>& scenarios) {
  for (const Scenario& c : scenarios) {
    SCOPED_TRACE(c.name);
    win32::ScopedSystemRoot root;
    Configure(kService, c.script, c.state);
    const uint64_t took = Restart();
    EXPECT_GE(took, c.tookAtLeast);
    EXPECT_LE(took, c.tookAtMost);
    EXPECT_EQ(Actions(), c.actions);
    EXPECT_EQ(setup::ServiceState(kService), c.after);
    EXPECT_EQ(win32::LiveHandleCount(), handles_);
  }
}

TEST_F(CoInstaller, ScriptedServicesAreRestartedAsFarAsTheyAllow) {
  setup::ServiceScript stuck;  // the stop never ends; polled every 1000 ms, the check point stalls
  stuck.stopPendingMs = INFINITE;
  stuck.waitHint = 5000;
  setup::ServiceScript late = stuck;  // the stop ends after the stop routine has given up
  late.stopPendingMs = 33000;
  setup::ServiceScript forever;  // the start never ends, its check point always grows
  forever.startPendingMs = INFINITE;
  forever.waitHint = 3000;
  forever.checkPointEveryMs = 500;
  setup::ServiceScript slowStart;  // the start ends within its wait hint of each check point
  slowStart.startPendingMs = 25000;
  slowStart.waitHint = 4000;
  slowStart.checkPointEveryMs = 2000;
  Run({
      {"stopped: only started", {}, SERVICE_STOPPED, {"stisvc start"}, SERVICE_RUNNING, 0, 0},
      // The stop polls until more than 30000 ms have passed; the start then waits until the check
      // point has stalled for more than the wait hint, and gives up.
      {"stop pending beyond 30 s", stuck, SERVICE_RUNNING, {"stisvc stop"}, SERVICE_STOP_PENDING, 37000, 37000},
      // The stop gives up at 31000 ms; the service stops at 33000 ms, before its check point has
      // stalled longer than the wait hint, and is started.
      {"stop ends while the start waits", late, SERVICE_RUNNING, {"stisvc stop", "stisvc start"}, SERVICE_RUNNING,
       33000, 33000},
      {"start pending for ever", forever, SERVICE_STOPPED, {"stisvc start"}, SERVICE_START_PENDING, 60001, 70000},
      {"start pending a while", slowStart, SERVICE_STOPPED, {"stisvc start"}, SERVICE_RUNNING, 25000, 25000},
  });
}

// One polling sleep, of the length its wait hint gives, in each of the three waits of a stop:
// a stop already pending, the service's stop after the control, and a dependent's stop.
TEST_F(CoInstaller, PollingSleepsFollowTheWaitHintWithinOneToTenSeconds) {
  const std::vector<std::pair<DWORD, uint64_t>> table = {
      {50000, 5000}, {2000, 1000}, {200000, 10000}, {0, 1000}, {0xFFFFFFFFu, 10000}, {15000, 1500}};
  enum Where { kAlreadyPending, kAfterTheControl, kDependent };
  for (Where where : {kAlreadyPending, kAfterTheControl, kDependent}) {
    for (const auto& [hint, sleep] : table) {
      SCOPED_TRACE(testing::Message() << "wait " << where << ", hint " << hint);
      win32::ScopedSystemRoot root;
      setup::ServiceScript script;
      script.stopPendingMs = 1;  // over after the first sleep
      script.waitHint = hint;
      if (where == kDependent) {
        Configure(kService, setup::ServiceScript{}, SERVICE_RUNNING);
        Configure("WiaEvents", {kService});
        setup::ScriptService("WiaEvents", script);
        setup::SetServiceState("WiaEvents", SERVICE_RUNNING);
      } else {
        Configure(kService, script, where == kAlreadyPending ? SERVICE_STOP_PENDING : SERVICE_RUNNING);
      }
      const uint64_t calls = clock_.clock().SleepCalls(), slept = clock_.clock().SleptMs();
      Restart();
      EXPECT_EQ(clock_.clock().SleepCalls() - calls, 1u);
      EXPECT_EQ(clock_.clock().SleptMs() - slept, sleep);
      EXPECT_EQ(setup::ServiceState(kService), SERVICE_RUNNING);
    }
  }
}

TEST_F(CoInstaller, InstallDeviceOnVersionSixAndLaterAsksForTheFinishInstallAction) {
  for (const win32::OsVersion& os : {win32::OsWindowsVista(), win32::OsWindows10()}) {
    SCOPED_TRACE(os.major);
    win32::ScopedSystemRoot root;
    win32::SetOsVersion(os);
    Configure(kService, setup::ServiceScript{}, SERVICE_RUNNING);
    SP_DEVINSTALL_PARAMS_A params = Params();
    params.Flags = DI_QUIETINSTALL;
    params.FlagsEx = 0x00000100u;
    ASSERT_TRUE(SetupDiSetDeviceInstallParamsA(set_, &element_, &params));
    EXPECT_EQ(Call(DIF_INSTALLDEVICE), 0u);
    EXPECT_EQ(Params().FlagsEx, 0x00000100u | DI_FLAGSEX_FINISHINSTALL_ACTION);
    EXPECT_EQ(Params().Flags, DI_QUIETINSTALL);
    EXPECT_TRUE(Actions().empty());
    // The finish-install action that the flag asks for restarts the service.
    Call(DIF_FINISHINSTALL_ACTION);
    EXPECT_EQ(Actions(), (Steps{"stisvc stop", "stisvc start"}));
  }
}

TEST_F(CoInstaller, InstallDeviceOnOlderSystemsRestartsAtOnce) {
  for (const win32::OsVersion& os : {win32::OsWindowsXP(), win32::OsWindows2000(), win32::OsWindows98()}) {
    SCOPED_TRACE(os.major * 100 + os.minor);
    win32::ScopedSystemRoot root;
    win32::SetOsVersion(os);
    Configure(kService, setup::ServiceScript{}, SERVICE_RUNNING);
    const DWORD writes = setup::InstallParamsWrites();
    Call(DIF_INSTALLDEVICE);
    EXPECT_EQ(Actions(), (Steps{"stisvc stop", "stisvc start"}));
    EXPECT_EQ(Params().FlagsEx, 0u);
    EXPECT_EQ(setup::InstallParamsWrites(), writes);
  }
}

TEST_F(CoInstaller, InstallParametersThatCannotBeReadAreNotWritten) {
  Configure(kService, setup::ServiceScript{}, SERVICE_RUNNING);
  const DWORD writes = setup::InstallParamsWrites();
  setup::SetInstallParamsReadError(ERROR_INVALID_PARAMETER);
  Call(DIF_INSTALLDEVICE);
  setup::SetInstallParamsReadError(0);
  EXPECT_EQ(setup::InstallParamsWrites(), writes);
  EXPECT_EQ(Params().FlagsEx, 0u);
  EXPECT_TRUE(Actions().empty());
  // Nor with no set at all.
  EXPECT_EQ(restart_(DIF_INSTALLDEVICE, INVALID_HANDLE_VALUE, nullptr, nullptr), NO_ERROR);
  EXPECT_EQ(setup::InstallParamsWrites(), writes);
}

TEST_F(CoInstaller, OtherInstallFunctionsDoNothing) {
  for (const win32::OsVersion& os : {win32::OsWindows10(), win32::OsWindowsXP()}) {
    win32::ScopedSystemRoot root;
    win32::SetOsVersion(os);
    Configure(kService, setup::ServiceScript{}, SERVICE_RUNNING);
    const DWORD writes = setup::InstallParamsWrites();
    for (DI_FUNCTION code : {0u, DIF_SELECTDEVICE, DIF_REGISTER_COINSTALLERS, 0x1Du, 0x1Fu, 0x29u, 0x2Bu, 0xFFFFu}) {
      EXPECT_EQ(Call(code), 0u);
    }
    EXPECT_TRUE(Actions().empty());
    EXPECT_EQ(setup::InstallParamsWrites(), writes);
    EXPECT_EQ(Params().FlagsEx, 0u);
  }
}

// Each failure ends the restart quietly: the result stays NO_ERROR, nothing more is done to the
// service, and the fixture checks that every handle was closed.
TEST_F(CoInstaller, AManagerThatCannotBeOpenedEndsQuietly) {
  Configure(kService, setup::ServiceScript{}, SERVICE_RUNNING);
  setup::SetServiceManagerError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(Restart(), 0u);
  setup::SetAdministrator(false);
  setup::SetServiceManagerError(0);
  EXPECT_EQ(Restart(), 0u);
  EXPECT_TRUE(Actions().empty());
  EXPECT_EQ(setup::ServiceState(kService), SERVICE_RUNNING);
}

TEST_F(CoInstaller, AServiceThatCannotBeOpenedEndsQuietly) {
  EXPECT_EQ(Restart(), 0u);  // not configured
  setup::ServiceScript refused;
  refused.openError = ERROR_ACCESS_DENIED;
  Configure(kService, refused, SERVICE_RUNNING);
  EXPECT_EQ(Restart(), 0u);
  EXPECT_TRUE(Actions().empty());
}

TEST_F(CoInstaller, FailingQueriesAndControlsEndQuietly) {
  setup::ServiceScript queryFails;
  queryFails.queryError = ERROR_ACCESS_DENIED;
  setup::ServiceScript queryFailsWhileStopping = queryFails;
  queryFailsWhileStopping.queriesBeforeError = 1;
  queryFailsWhileStopping.stopPendingMs = 5000;
  setup::ServiceScript queryFailsWhileStarting = queryFails;
  queryFailsWhileStarting.queriesBeforeError = 3;  // the stop's, the start's first, after the start
  queryFailsWhileStarting.startPendingMs = 5000;
  setup::ServiceScript controlFails;
  controlFails.controlError = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  setup::ServiceScript startFails;
  startFails.startError = ERROR_SERVICE_DISABLED;
  Run({
      {"query fails", queryFails, SERVICE_RUNNING, {}, SERVICE_RUNNING},
      {"query fails while stopping", queryFailsWhileStopping, SERVICE_RUNNING, {"stisvc stop"}, SERVICE_STOP_PENDING,
       1000, 1000},
      {"query fails while starting", queryFailsWhileStarting, SERVICE_STOPPED, {"stisvc start"},
       SERVICE_START_PENDING, 1000, 1000},
      {"control fails", controlFails, SERVICE_RUNNING, {}, SERVICE_RUNNING},
      {"start fails", startFails, SERVICE_STOPPED, {}, SERVICE_STOPPED},
  });
}

TEST_F(CoInstaller, DependentsThatCannotBeStoppedLeaveTheServiceRunning) {
  setup::ServiceScript enumFails;
  enumFails.enumError = ERROR_ACCESS_DENIED;
  setup::ServiceScript openFails;
  openFails.openError = ERROR_ACCESS_DENIED;
  setup::ServiceScript controlFails;
  controlFails.controlError = ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  setup::ServiceScript stuck;
  stuck.stopPendingMs = INFINITE;
  stuck.waitHint = 0;
  setup::ServiceScript queryFails;
  queryFails.queryError = ERROR_ACCESS_DENIED;
  queryFails.stopPendingMs = 5000;
  struct Case {
    const char* name;
    setup::ServiceScript service, dependent;
    Steps actions;
    uint64_t took;
  };
  const std::vector<Case> cases = {
      {"enumeration fails", enumFails, {}, {}, 0},
      {"dependent cannot be opened", {}, openFails, {}, 0},
      {"dependent refuses the stop", {}, controlFails, {}, 0},
      {"dependent's stop stays pending", {}, stuck, {"WiaEvents stop"}, 31000},
      {"dependent's query fails", {}, queryFails, {"WiaEvents stop"}, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32::ScopedSystemRoot root;
    Configure(kService, c.service, SERVICE_RUNNING);
    Configure("WiaEvents", {kService});
    setup::ScriptService("WiaEvents", c.dependent);
    setup::SetServiceState("WiaEvents", SERVICE_RUNNING);
    EXPECT_EQ(Restart(), c.took);
    EXPECT_EQ(Actions(), c.actions);
    // The service's own stop is refused while a dependent runs; the start finds it running.
    EXPECT_EQ(setup::ServiceState(kService), SERVICE_RUNNING);
    EXPECT_EQ(win32::LiveHandleCount(), handles_);
  }
}

TEST(CoInstallerModule, ExportsOnlyDllMainAndRestartWIA) {
  std::set<std::string> symbols;
  ASSERT_TRUE(pelmo::test::ExportedSymbols(NM_PATH, COINSTALLER_MODULE_PATH, &symbols));
  EXPECT_EQ(symbols, (std::set<std::string>{"DllMain", "RestartWIA"}));

  HMODULE module = LoadLibraryA("Pelmo4700CI.dll");
  ASSERT_NE(module, nullptr);
  using DllMainFunction = BOOL (*)(HINSTANCE, DWORD, LPVOID);
  auto dllMain = win32::ProcAs<DllMainFunction>(GetProcAddress(module, "DllMain"));
  ASSERT_NE(dllMain, nullptr);
  EXPECT_EQ(dllMain(module, 1, nullptr), TRUE);
  EXPECT_EQ(dllMain(module, 0, nullptr), TRUE);
  FreeLibrary(module);
}

}  // namespace
