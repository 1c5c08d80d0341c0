// The emulator behind the platform's ports: registered by the process, put behind a port with a
// scanner of the test's own, or loaded as a module when the process registered nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/port_backend.h"
#include "testsupport/scsi_pass_through.h"
#include "usbscan/backend.h"
#include "usbscan/ports.h"
#include "usbscan/scsiscan.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/root.h"

namespace emulator {
namespace {

HANDLE OpenPort(const char16_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

// TEST UNIT READY as a USB command block; true when the status block says good.
bool TestUnitReady(HANDLE h) {
  std::vector<uint8_t> block(31, 0);
  std::memcpy(block.data(), "QXNC", 4);
  DWORD n = 0;
  if (!WriteFile(h, block.data(), 31, &n, nullptr)) return false;
  uint8_t status[13] = {};
  return ReadFile(h, status, 13, &n, nullptr) && n == 13 && std::memcmp(status, "QXNS", 4) == 0 && status[9] == 0;
}

class PortBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { usbscan::InstallPortOpener(); }
  win32::ScopedSystemRoot root_;
};

TEST_F(PortBackendTest, ARegisteredEmulatorPortGetsTheDefaultScanner) {
  RegisterPortBackends();
  ASSERT_TRUE(usbscan::RegisterEmulatorPort(u"\\\\.\\Usbscan3"));
  HANDLE h = OpenPort(u"\\\\.\\USBSCAN3");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(TestUnitReady(h));
  CloseHandle(h);
  EXPECT_EQ(EmulatorFor(u"usbscan3")->Commands().size(), 1u);
  // The emulator served in this process; the module was never needed.
  EXPECT_EQ(GetModuleHandleW(usbscan::kEmulatorModule), nullptr);
}

TEST_F(PortBackendTest, TheModuleServesWhenTheProcessRegisteredNothing) {
  usbscan::UnregisterPortBackend(u"emulator");
  ASSERT_TRUE(usbscan::RegisterEmulatorPort(u"\\\\.\\Usbscan0"));
  HANDLE h = OpenPort(u"\\\\.\\Usbscan0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(TestUnitReady(h));
  CloseHandle(h);
  EXPECT_NE(GetModuleHandleW(usbscan::kEmulatorModule), nullptr);
  // The module's scanner answered, not one of this process.
  EXPECT_TRUE(EmulatorFor(u"usbscan0")->Commands().empty());
}

TEST_F(PortBackendTest, AScannerOfTheTestAnswersUntilItVanishes) {
  auto scanner = std::make_shared<Scanner>();
  {
    ScopedEmulatorPort port(u"\\\\.\\Usbscan0", scanner);
    HANDLE h = OpenPort(u"\\\\.\\Usbscan0");
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(TestUnitReady(h));
    EXPECT_EQ(scanner->Commands().size(), 1u);
    scanner->Disconnect();
    EXPECT_FALSE(TestUnitReady(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    CloseHandle(h);
    EXPECT_EQ(OpenPort(u"\\\\.\\Usbscan0"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  // The port is gone with its scanner.
  EXPECT_EQ(OpenPort(u"\\\\.\\Usbscan0"), INVALID_HANDLE_VALUE);
}

using pelmo::test::PassThrough;

TEST_F(PortBackendTest, TheScsiTargetAnswersWithItsStatusAndSense) {
  auto scanner = std::make_shared<Scanner>();
  ScopedEmulatorPort port(u"\\\\.\\Scanner0", scanner);
  HANDLE h = OpenPort(u"\\\\.\\Scanner0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD returned = 0;

  scanner->QueueCheckCondition(sense::PaperJam());
  PassThrough check({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &check.cmd, sizeof check.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(check.srb, SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID);
  EXPECT_EQ(check.sense[2], 0x03);
  EXPECT_EQ(check.sense[12], 0xD0);
  EXPECT_EQ(check.sense[13], 0x01);

  scanner->QueueBusy(1);
  PassThrough busy({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &busy.cmd, sizeof busy.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(busy.srb, SRB_STATUS_BUSY);
  EXPECT_EQ(scanner->Commands().size(), 2u);
  CloseHandle(h);
}

}  // namespace
}  // namespace emulator
