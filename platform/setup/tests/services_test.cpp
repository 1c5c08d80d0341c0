// The service control manager over the registry of a fresh system root, on the virtual clock:
// services configured as Windows keeps them, scripted starts and stops with their pending states,
// check points and wait hints, dependents, access and errors; and device information sets with
// their install parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "setup/devinfo.h"
#include "setup/machine.h"
#include "setup/services.h"
#include "setup/setupapi.h"
#include "setup/winsvc.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    CloseServiceHandle(manager_);
    setup::SetAdministrator(true);
  }
  SC_HANDLE Create(const char* name, const char* dependencies = nullptr, DWORD start = SERVICE_DEMAND_START) {
    return CreateServiceA(manager_, name, (std::string(name) + " service").c_str(), SERVICE_ALL_ACCESS,
                          SERVICE_WIN32_SHARE_PROCESS, start, SERVICE_ERROR_NORMAL,
                          "%SystemRoot%\\System32\\svchost.exe -k imgsvc", nullptr, nullptr, dependencies, nullptr,
                          nullptr);
  }
  static SERVICE_STATUS_PROCESS Query(SC_HANDLE service) {
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    EXPECT_TRUE(QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                                     sizeof status, &needed));
    EXPECT_EQ(needed, 36u);
    return status;
  }
  static std::vector<std::string> DependentNames(SC_HANDLE service, DWORD which) {
    DWORD needed = 0, count = 0;
    std::vector<std::string> names;
    if (EnumDependentServicesA(service, which, nullptr, 0, &needed, &count)) return names;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    std::vector<BYTE> buffer(needed);
    auto* list = reinterpret_cast<LPENUM_SERVICE_STATUSA>(buffer.data());
    EXPECT_FALSE(EnumDependentServicesA(service, which, list, needed - 1, &needed, &count));
    EXPECT_TRUE(EnumDependentServicesA(service, which, list, needed, &needed, &count));
    for (DWORD i = 0; i < count; ++i) names.emplace_back(list[i].lpServiceName);
    return names;
  }

  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  SC_HANDLE manager_ = nullptr;
};

TEST_F(Services, AreConfiguredInTheRegistryAsWindowsKeepsThem) {
  SC_HANDLE service = Create("stisvc", "RpcSs\0ShellHWDetection\0", SERVICE_AUTO_START);
  ASSERT_NE(service, nullptr);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\StiSvc", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  const auto dword = [&](const char* name) {
    DWORD value = 0, size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    return value;
  };
  const auto bytes = [&](const char* name, DWORD expectedType) {
    char value[200] = {};
    DWORD size = sizeof value, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, expectedType) << name;
    return std::string(value, size);
  };
  EXPECT_EQ(dword("Type"), SERVICE_WIN32_SHARE_PROCESS);
  EXPECT_EQ(dword("Start"), SERVICE_AUTO_START);
  EXPECT_EQ(dword("ErrorControl"), SERVICE_ERROR_NORMAL);
  EXPECT_EQ(bytes("ImagePath", REG_EXPAND_SZ), std::string("%SystemRoot%\\System32\\svchost.exe -k imgsvc\0", 44));
  EXPECT_EQ(bytes("DisplayName", REG_SZ), std::string("stisvc service\0", 15));
  EXPECT_EQ(bytes("DependOnService", REG_MULTI_SZ), std::string("RpcSs\0ShellHWDetection\0\0", 24));
  RegCloseKey(key);
  EXPECT_EQ(Query(service).dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(Create("STISVC"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));
  EXPECT_TRUE(CloseServiceHandle(service));
  EXPECT_FALSE(CloseServiceHandle(service));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Services, StartAndStopPassThroughTheirScriptedPendingStates) {
  setup::ServiceScript script;
  script.startPendingMs = 3000;
  script.stopPendingMs = 2000;
  script.waitHint = 7000;
  script.checkPointEveryMs = 1000;
  setup::ScriptService("stisvc", script);
  SC_HANDLE service = Create("stisvc");
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(StartServiceA(service, 0, nullptr));
  SERVICE_STATUS_PROCESS s = Query(service);
  EXPECT_EQ(s.dwCurrentState, SERVICE_START_PENDING);
  EXPECT_EQ(s.dwCheckPoint, 1u);
  EXPECT_EQ(s.dwWaitHint, 7000u);
  EXPECT_NE(s.dwProcessId, 0u);
  clock_.clock().Advance(2500);
  EXPECT_EQ(Query(service).dwCheckPoint, 3u);
  EXPECT_FALSE(StartServiceA(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
  SERVICE_STATUS reported{};
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &reported));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_CANNOT_ACCEPT_CTRL));
  clock_.clock().Advance(500);
  s = Query(service);
  EXPECT_EQ(s.dwCurrentState, SERVICE_RUNNING);
  EXPECT_EQ(s.dwCheckPoint, 0u);
  EXPECT_EQ(s.dwWaitHint, 0u);
  EXPECT_EQ(s.dwControlsAccepted, SERVICE_ACCEPT_STOP);
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &reported));
  EXPECT_EQ(reported.dwCurrentState, SERVICE_STOP_PENDING);
  EXPECT_EQ(reported.dwWaitHint, 7000u);
  clock_.clock().Advance(2000);
  EXPECT_EQ(Query(service).dwCurrentState, SERVICE_STOPPED);
  EXPECT_EQ(Query(service).dwProcessId, 0u);
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &reported));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
  std::vector<std::string> actions;
  for (const setup::ServiceEvent& e : setup::ServiceRecord()) actions.push_back(e.service + " " + e.action);
  EXPECT_EQ(actions, (std::vector<std::string>{"stisvc create", "stisvc start", "stisvc stop"}));
  CloseServiceHandle(service);
}

TEST_F(Services, DependentsAreListedBeforeWhatTheyDependOnAndHoldItsStop) {
  for (SC_HANDLE s : {Create("stisvc"), Create("WiaEvents", "stisvc\0"), Create("Helper", "WiaEvents\0RpcSs\0"),
                      Create("Other", "RpcSs\0")})
    CloseServiceHandle(s);
  setup::SetServiceState("stisvc", SERVICE_RUNNING);
  setup::SetServiceState("WiaEvents", SERVICE_RUNNING);
  SC_HANDLE service = OpenServiceA(manager_, "StiSvc", SERVICE_ALL_ACCESS);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(DependentNames(service, SERVICE_STATE_ALL), (std::vector<std::string>{"Helper", "WiaEvents"}));
  EXPECT_EQ(DependentNames(service, SERVICE_ACTIVE), (std::vector<std::string>{"WiaEvents"}));
  EXPECT_EQ(DependentNames(service, SERVICE_INACTIVE), (std::vector<std::string>{"Helper"}));
  SERVICE_STATUS reported{};
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &reported));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEPENDENT_SERVICES_RUNNING));
  setup::SetServiceState("WiaEvents", SERVICE_STOPPED);
  EXPECT_TRUE(DependentNames(service, SERVICE_ACTIVE).empty());
  EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &reported));
  EXPECT_EQ(reported.dwCurrentState, SERVICE_STOPPED);
  CloseServiceHandle(service);
}

TEST_F(Services, RefuseWhatTheCallerMayNotDo) {
  SC_HANDLE service = Create("stisvc");
  CloseServiceHandle(service);
  // Opening, access and arguments.
  EXPECT_EQ(OpenServiceA(manager_, "nosuch", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  for (const char* name : {"a|b", "a\\b", "a/b", "a\nb", ""}) {
    EXPECT_EQ(Create(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
    EXPECT_EQ(OpenServiceA(manager_, name, SERVICE_QUERY_STATUS), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME)) << name;
  }
  EXPECT_EQ(OpenSCManagerA("\\\\other", nullptr, SC_MANAGER_CONNECT), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
  SC_HANDLE query = OpenServiceA(manager_, "stisvc", SERVICE_QUERY_STATUS);
  ASSERT_NE(query, nullptr);
  EXPECT_FALSE(StartServiceA(query, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  EXPECT_FALSE(QueryServiceStatusEx(query, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status), 35, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 36u);
  EXPECT_FALSE(QueryServiceStatusEx(query, static_cast<SC_STATUS_TYPE>(1), reinterpret_cast<LPBYTE>(&status),
                                    sizeof status, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  EXPECT_FALSE(QueryServiceStatusEx(manager_, SC_STATUS_PROCESS_INFO, reinterpret_cast<LPBYTE>(&status),
                                    sizeof status, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseServiceHandle(query);
  // A user who is not an administrator may look but not change.
  setup::SetAdministrator(false);
  EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SC_HANDLE look = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(OpenServiceA(look, "stisvc", SERVICE_STOP), nullptr);
  SC_HANDLE watch = OpenServiceA(look, "stisvc", SERVICE_QUERY_STATUS);
  EXPECT_NE(watch, nullptr);
  CloseServiceHandle(watch);
  CloseServiceHandle(look);
  setup::SetAdministrator(true);
  // A disabled service does not start; scripted failures.
  SC_HANDLE disabled = Create("Off", nullptr, SERVICE_DISABLED);
  EXPECT_FALSE(StartServiceA(disabled, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DISABLED));
  CloseServiceHandle(disabled);
  setup::SetServiceManagerError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT), nullptr);
  setup::SetServiceManagerError(0);
}

TEST_F(Services, ADeletedServiceIsGoneAndItsHandlesFail) {
  SC_HANDLE service = Create("DaZuze32");
  ASSERT_NE(service, nullptr);
  setup::SetServiceState("DaZuze32", SERVICE_RUNNING);
  EXPECT_TRUE(DeleteService(service));
  EXPECT_EQ(setup::ServiceState("DaZuze32"), 0u);
  SERVICE_STATUS reported{};
  EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &reported));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
  EXPECT_EQ(OpenServiceA(manager_, "DaZuze32", SERVICE_ALL_ACCESS), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  CloseServiceHandle(service);
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services\\DaZuze32", 0, KEY_READ, &key),
            ERROR_SUCCESS);
}

constexpr char kScanner[] = "USB\\VID_1C4F&PID_4700&MI_00\\6&1C4F4700&0&0000";

class DeviceInfoSets : public ::testing::Test {
 protected:
  void SetUp() override {
    setup::AddDevice({kScanner, {"USB\\VID_1C4F&PID_4700&MI_00"}, "", true, true, true, ""});
    set_ = SetupDiCreateDeviceInfoList(nullptr, nullptr);
    ASSERT_NE(set_, INVALID_HANDLE_VALUE);
  }
  void TearDown() override { SetupDiDestroyDeviceInfoList(set_); }
  win32::ScopedSystemRoot root_;
  HDEVINFO set_ = nullptr;
};

TEST_F(DeviceInfoSets, HoldDevicesOfTheTreeWithTheirInstallParameters) {
  SP_DEVINFO_DATA element{};
  element.cbSize = sizeof element;
  ASSERT_TRUE(SetupDiOpenDeviceInfoA(set_, "usb\\vid_1c4f&pid_4700&mi_00\\6&1c4f4700&0&0000", nullptr, 0, &element));
  DEVINST node = 0;
  ASSERT_EQ(CM_Locate_DevNodeA(&node, const_cast<char*>(kScanner), 0), CR_SUCCESS);
  EXPECT_EQ(element.DevInst, node);
  char id[200];
  DWORD required = 0;
  ASSERT_TRUE(SetupDiGetDeviceInstanceIdA(set_, &element, id, sizeof id, &required));
  EXPECT_STREQ(id, kScanner);
  EXPECT_EQ(required, std::strlen(kScanner) + 1);
  SP_DEVINFO_DATA again{};
  again.cbSize = sizeof again;
  EXPECT_TRUE(SetupDiEnumDeviceInfo(set_, 0, &again));
  EXPECT_EQ(again.DevInst, node);
  EXPECT_FALSE(SetupDiEnumDeviceInfo(set_, 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));

  SP_DEVINSTALL_PARAMS_A params{};
  params.cbSize = sizeof params;
  ASSERT_TRUE(SetupDiGetDeviceInstallParamsA(set_, &element, &params));
  EXPECT_EQ(params.FlagsEx, 0u);
  params.FlagsEx |= DI_FLAGSEX_FINISHINSTALL_ACTION;
  params.Flags |= DI_NEEDREBOOT;
  const DWORD writes = setup::InstallParamsWrites();
  ASSERT_TRUE(SetupDiSetDeviceInstallParamsA(set_, &element, &params));
  EXPECT_EQ(setup::InstallParamsWrites(), writes + 1);
  SP_DEVINSTALL_PARAMS_A read{};
  read.cbSize = sizeof read;
  ASSERT_TRUE(SetupDiGetDeviceInstallParamsA(set_, &element, &read));
  EXPECT_EQ(read.FlagsEx, DI_FLAGSEX_FINISHINSTALL_ACTION);
  EXPECT_EQ(read.Flags, DI_NEEDREBOOT);
  // The set's own parameters are apart from the element's.
  ASSERT_TRUE(SetupDiGetDeviceInstallParamsA(set_, nullptr, &read));
  EXPECT_EQ(read.FlagsEx, 0u);
}

TEST_F(DeviceInfoSets, RefuseWrongRecordsElementsAndSets) {
  SP_DEVINFO_DATA element{};
  element.cbSize = sizeof element;
  EXPECT_FALSE(SetupDiOpenDeviceInfoA(set_, "USB\\VID_0000&PID_0000\\1", nullptr, 0, &element));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
  ASSERT_TRUE(SetupDiOpenDeviceInfoA(set_, kScanner, nullptr, 0, &element));
  SP_DEVINSTALL_PARAMS_A params{};
  params.cbSize = sizeof params - 1;
  EXPECT_FALSE(SetupDiGetDeviceInstallParamsA(set_, &element, &params));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
  params.cbSize = sizeof params;
  HDEVINFO other = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  EXPECT_FALSE(SetupDiGetDeviceInstallParamsA(other, &element, &params));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_TRUE(SetupDiDestroyDeviceInfoList(other));
  EXPECT_FALSE(SetupDiGetDeviceInstallParamsA(other, &element, &params));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetupDiSetDeviceInstallParamsA(INVALID_HANDLE_VALUE, &element, &params));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  setup::SetInstallParamsReadError(ERROR_GEN_FAILURE);
  EXPECT_FALSE(SetupDiGetDeviceInstallParamsA(set_, &element, &params));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GEN_FAILURE));
  setup::SetInstallParamsReadError(0);
  EXPECT_TRUE(SetupDiGetDeviceInstallParamsA(set_, &element, &params));
}

}  // namespace
