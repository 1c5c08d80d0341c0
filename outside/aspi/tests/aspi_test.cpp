// The ASPI layer's stand-ins in a fresh root: the driver image started and stopped as a kernel
// driver service (its device opens only while it runs) and the library, which answers only while
// the driver runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "aspi/wnaspi32.h"
#include "setup/services.h"
#include "setup/winsvc.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"
#include "win32/sync.h"

namespace {

namespace fs = std::filesystem;

fs::path Host(const std::string& windowsPath) { return win32::MapPath(std::string_view(windowsPath)); }

void Copy(const fs::path& from, const std::string& windowsPath) {
  fs::create_directories(Host(windowsPath).parent_path());
  fs::copy_file(from, Host(windowsPath), fs::copy_options::overwrite_existing);
}

HANDLE OpenDevice(const char* name) {
  return CreateFileA((std::string("\\\\.\\") + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

class AspiLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    Copy(ASPI_DRIVER, "C:\\Windows\\System32\\drivers\\DaZuze32.sys");
    Copy(ASPI_LIBRARY, "C:\\Windows\\System32\\WnASPI32.dll");
    manager_ = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager_, nullptr);
  }
  void TearDown() override {
    if (service_ != nullptr) CloseServiceHandle(service_);
    CloseServiceHandle(manager_);
  }
  void Create(const char* name, const char* image) {
    service_ = CreateServiceA(manager_, name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START,
                              SERVICE_ERROR_NORMAL, image, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(service_, nullptr) << GetLastError();
  }
  win32::ScopedSystemRoot root_;
  SC_HANDLE manager_ = nullptr;
  SC_HANDLE service_ = nullptr;
};

TEST_F(AspiLayer, TheDriversDeviceOpensWhileItRuns) {
  Create("DaZuze32", "C:\\Windows\\System32\\drivers\\DaZuze32.sys");
  EXPECT_EQ(OpenDevice("DaZuze32"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(StartServiceA(service_, 0, nullptr)) << GetLastError();
  EXPECT_EQ(setup::ServiceState("DaZuze32"), SERVICE_RUNNING);

  HANDLE device = OpenDevice("dazuze32");  // device names are compared without regard to case
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  DWORD version = 0, returned = 0;
  ASSERT_TRUE(DeviceIoControl(device, aspi::kIoctlDriverVersion, nullptr, 0, &version, sizeof version, &returned,
                              nullptr));
  EXPECT_EQ(version, aspi::kDriverVersion);
  EXPECT_EQ(returned, sizeof version);
  BYTE small = 0;
  EXPECT_FALSE(DeviceIoControl(device, aspi::kIoctlDriverVersion, nullptr, 0, &small, 1, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(DeviceIoControl(device, 0x1234, nullptr, 0, &version, sizeof version, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  char buffer[4];
  DWORD read = 7;
  EXPECT_FALSE(ReadFile(device, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(CloseHandle(device));
  EXPECT_EQ(OpenDevice("RuZuDe32"), INVALID_HANDLE_VALUE);

  SERVICE_STATUS status{};
  ASSERT_TRUE(ControlService(service_, SERVICE_CONTROL_STOP, &status));
  EXPECT_EQ(setup::ServiceState("DaZuze32"), SERVICE_STOPPED);
  EXPECT_EQ(OpenDevice("DaZuze32"), INVALID_HANDLE_VALUE);
  // Started again, and deleted while it runs: the device goes with the service.
  ASSERT_TRUE(StartServiceA(service_, 0, nullptr));
  HANDLE again = OpenDevice("DaZuze32");
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
  ASSERT_TRUE(DeleteService(service_));
  EXPECT_EQ(OpenDevice("DaZuze32"), INVALID_HANDLE_VALUE);
}

TEST_F(AspiLayer, AnImagePathBelowTheWindowsFolderAndTheOlderLayer) {
  Copy(ASPI_OLDER_DRIVER, "C:\\Windows\\System32\\drivers\\RuZuDe32.sys");
  Create("RuZuDe32", "\\SystemRoot\\System32\\drivers\\RuZuDe32.sys");
  ASSERT_TRUE(StartServiceA(service_, 0, nullptr)) << GetLastError();
  HANDLE device = OpenDevice("RuZuDe32");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  CloseHandle(device);
  EXPECT_EQ(OpenDevice("DaZuze32"), INVALID_HANDLE_VALUE);
}

TEST_F(AspiLayer, AMissingOrForeignImageDoesNotStart) {
  Create("DaZuze32", "System32\\drivers\\Missing.sys");
  EXPECT_FALSE(StartServiceA(service_, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(setup::ServiceState("DaZuze32"), SERVICE_STOPPED);
  CloseServiceHandle(service_);
  service_ = nullptr;
  // The library is a module, not a driver image.
  Create("Other", "C:\\Windows\\System32\\WnASPI32.dll");
  EXPECT_FALSE(StartServiceA(service_, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));
  EXPECT_EQ(setup::ServiceState("Other"), SERVICE_STOPPED);
}

TEST_F(AspiLayer, TheLibraryAnswersOnlyWhileTheDriverRuns) {
  HMODULE library = LoadLibraryA("WnAspi32.dll");  // found in the System folder, where it was installed
  ASSERT_NE(library, nullptr) << GetLastError();
  const auto supportInfo = win32::ProcAs<GetASPI32SupportInfoFunction>(GetProcAddress(library, "GetASPI32SupportInfo"));
  const auto send = win32::ProcAs<SendASPI32CommandFunction>(GetProcAddress(library, "SendASPI32Command"));
  ASSERT_NE(supportInfo, nullptr);
  ASSERT_NE(send, nullptr);
  BYTE request[64] = {};
  EXPECT_EQ((supportInfo() >> 8) & 0xFF, SS_FAILED_INIT);
  EXPECT_EQ(send(request), SS_FAILED_INIT);
  Create("DaZuze32", "C:\\Windows\\System32\\drivers\\DaZuze32.sys");
  ASSERT_TRUE(StartServiceA(service_, 0, nullptr));
  EXPECT_EQ(supportInfo() & 0xFFFF, SS_NO_ADAPTERS << 8);
  EXPECT_EQ(send(request), SS_INVALID_HA);
  EXPECT_EQ(send(nullptr), SS_INVALID_CMD);
  FreeLibrary(library);
}

}  // namespace
