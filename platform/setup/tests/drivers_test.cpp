// Kernel driver services in a fresh system root: starting one loads its driver image from the
// service's image path and makes its device open through CreateFile; stopping or deleting it takes
// the device away; a missing or foreign image fails the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "setup/services.h"
#include "setup/winsvc.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr char kImage[] = "C:\\Windows\\System32\\drivers\\PelmoTest.sys";

fs::path Host(const std::string& windowsPath) { return win32::MapPath(std::string_view(windowsPath)); }

HANDLE OpenDevice() {
  return CreateFileA("\\\\.\\PelmoTest", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

class KernelDrivers : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Host(kImage).parent_path());
    fs::copy_file(SETUP_TEST_DRIVER, Host(kImage));
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override { CloseServiceHandle(manager_); }
  SC_HANDLE Create(const char* name, const char* image, DWORD type = SERVICE_KERNEL_DRIVER) {
    return CreateServiceA(manager_, name, name, SERVICE_ALL_ACCESS, type, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                          image, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  win32::ScopedSystemRoot root_;
  SC_HANDLE manager_ = nullptr;
};

TEST_F(KernelDrivers, RunTheirImageAndOpenTheirDeviceWhileTheyRun) {
  for (const char* image : {kImage, "\\??\\C:\\Windows\\System32\\drivers\\PelmoTest.sys",
                            "\\SystemRoot\\System32\\drivers\\PelmoTest.sys", "System32\\drivers\\PelmoTest.sys"}) {
    SCOPED_TRACE(image);
    SC_HANDLE service = Create("PelmoTest", image);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(OpenDevice(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
    EXPECT_EQ(setup::ServiceState("PelmoTest"), SERVICE_RUNNING);
    HANDLE device = OpenDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    char bytes[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(device, bytes, sizeof bytes, &read, nullptr));
    EXPECT_EQ(std::string(bytes, read), "test");
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(OpenDevice(), INVALID_HANDLE_VALUE);
    // A handle opened while the driver ran still reaches its device file.
    EXPECT_TRUE(ReadFile(device, bytes, sizeof bytes, &read, nullptr));
    EXPECT_TRUE(CloseHandle(device));
    // Started again and deleted while it runs: the device goes with the service.
    ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    device = OpenDevice();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    CloseHandle(device);
    ASSERT_TRUE(DeleteService(service));
    EXPECT_EQ(OpenDevice(), INVALID_HANDLE_VALUE);
    CloseServiceHandle(service);
  }
}

TEST_F(KernelDrivers, AMissingOrForeignImageFailsTheStart) {
  std::ofstream(Host("C:\\Windows\\System32\\drivers\\Foreign.sys")) << "not a driver image";
  struct Case {
    const char* service;
    const char* image;
    DWORD error;
  };
  for (const Case& c : {Case{"Missing", "System32\\drivers\\Missing.sys", ERROR_FILE_NOT_FOUND},
                        Case{"Foreign", "System32\\drivers\\Foreign.sys", ERROR_BAD_EXE_FORMAT}}) {
    SC_HANDLE service = Create(c.service, c.image);
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(StartServiceA(service, 0, nullptr));
    EXPECT_EQ(GetLastError(), c.error) << c.service;
    EXPECT_EQ(setup::ServiceState(c.service), SERVICE_STOPPED);
    CloseServiceHandle(service);
  }

  // A program's service does not run the image as a driver: no device.
  SC_HANDLE program = Create("PelmoTest", kImage, SERVICE_WIN32_OWN_PROCESS);
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(StartServiceA(program, 0, nullptr));
  EXPECT_EQ(OpenDevice(), INVALID_HANDLE_VALUE);
  CloseServiceHandle(program);
  for (const setup::ServiceEvent& e : setup::ServiceRecord())
    EXPECT_FALSE(e.action == "start" && e.service != "PelmoTest") << e.service;
}

TEST_F(KernelDrivers, AProcessKeepsTheImageItLoaded) {
  SC_HANDLE service = Create("PelmoTest", kImage);
  ASSERT_NE(service, nullptr);
  ASSERT_TRUE(StartServiceA(service, 0, nullptr));
  HANDLE device = OpenDevice();
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  // The file overwritten and then deleted while the driver runs: the loaded driver goes on.
  std::ofstream(Host(kImage), std::ios::trunc) << "overwritten";
  fs::remove(Host(kImage));
  char bytes[4] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(device, bytes, sizeof bytes, &read, nullptr));
  EXPECT_EQ(std::string(bytes, read), "test");
  CloseHandle(device);
  device = OpenDevice();
  EXPECT_NE(device, INVALID_HANDLE_VALUE);
  CloseHandle(device);
  // Stopped, the driver does not start again without its file.
  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
  EXPECT_FALSE(StartServiceA(service, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseServiceHandle(service);
}

TEST_F(KernelDrivers, AScriptedCreationFailure) {
  setup::ScriptService("PelmoTest", {.createError = ERROR_ACCESS_DENIED});
  EXPECT_EQ(Create("PelmoTest", kImage), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(setup::ServiceState("PelmoTest"), 0u);
  setup::ScriptService("PelmoTest", {});
  SC_HANDLE service = Create("PelmoTest", kImage);
  EXPECT_NE(service, nullptr);
  CloseServiceHandle(service);
}

}  // namespace
