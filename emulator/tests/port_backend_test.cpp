// The emulator behind the platform's ports: registered by the process, put behind a port with a
// scanner of the test's own, or loaded as a module when the process registered nothing; and the
// daemon client's reading of the replies of a daemon that answers nonsense.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "emulator/port_backend.h"
#include "emulator/scripted_daemon.h"
#include "emulator/wire.h"
#include "testsupport/scsi_pass_through.h"
#include "usbscan/backend.h"
#include "usbscan/ports.h"
#include "usbscan/scsiscan.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace emulator {
namespace {

HANDLE OpenPort(const char16_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

std::vector<uint8_t> CommandBlock(std::vector<uint8_t> cdb) {
  std::vector<uint8_t> b(31, 0);
  std::memcpy(b.data(), "QXNC", 4);
  std::copy(cdb.begin(), cdb.end(), b.begin() + 19);
  return b;
}

// TEST UNIT READY as a USB command block; true when the status block says good.
bool TestUnitReady(HANDLE h) {
  const std::vector<uint8_t> block = CommandBlock({0, 0, 0, 0, 0, 0});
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

TEST_F(PortBackendTest, AScannerReportsTheFirmwareVersionsKeptInTheRoot) {
  // A download in an earlier process left its version under the port's key.
  RegisterPortBackends();
  ASSERT_TRUE(usbscan::RegisterEmulatorPort(u"\\\\.\\Usbscan6"));
  HKEY port = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (std::u16string(usbscan::kPortsKey) + u"\\Usbscan6").c_str(), 0,
                          KEY_SET_VALUE, &port),
            ERROR_SUCCESS);
  const char flashed[] = "9.99.0001";
  ASSERT_EQ(RegSetValueExA(port, "FirmwareVersion2", 0, REG_SZ, reinterpret_cast<const BYTE*>(flashed), sizeof flashed),
            ERROR_SUCCESS);
  RegCloseKey(port);
  const std::array<std::string, 6> versions = EmulatorFor(u"\\\\.\\Usbscan6")->DeviceStrings();
  const ScannerConfig defaults;
  EXPECT_EQ(versions[2], "9.99.0001");
  EXPECT_EQ(versions[0], defaults.deviceStrings[0]);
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

// Replies of a daemon that answers nonsense: each case is one request and its scripted reply
// frame; what the port makes of it. A reply that cannot be read, or that claims more bytes than
// the transfer asked for, is a device that has gone.
TEST_F(PortBackendTest, DaemonRepliesAreReadWithinTheirTransfer) {
  RegisterPortBackends();
  emulator::ScriptedDaemon daemon((root_.path() / "scripted.sock").string());
  ASSERT_TRUE(daemon.Listening());
  ASSERT_TRUE(usbscan::RegisterDaemonPort(u"\\\\.\\Usbscan0", daemon.socketPath()));
  ASSERT_TRUE(usbscan::RegisterDaemonPort(u"\\\\.\\Scanner0", daemon.socketPath()));
  enum class Request { Write, Read, PassThrough };
  auto le32 = [](uint32_t v) {
    return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  };
  auto io = [&](uint8_t status, uint32_t count, std::vector<uint8_t> data) {
    std::vector<uint8_t> body{status};
    for (uint8_t b : le32(count)) body.push_back(b);
    body.insert(body.end(), data.begin(), data.end());
    return body;
  };
  auto scsi = [&](uint32_t count, std::vector<uint8_t> data) {
    std::vector<uint8_t> body{0, 0};
    for (uint8_t b : le32(count)) body.push_back(b);
    body.push_back(0);
    body.resize(body.size() + 18, 0);
    body.insert(body.end(), data.begin(), data.end());
    return body;
  };
  struct Case {
    const char* name;
    Request request;
    std::vector<uint8_t> frame;  // raw, its length included
    bool ok;
    DWORD count;
  };
  auto framed = [](const std::vector<uint8_t>& body) {
    std::vector<uint8_t> f;
    emulator::ScriptedDaemon::AppendFrame(f, body);
    return f;
  };
  const Case cases[] = {
      {"write answered", Request::Write, framed(io(0, 31, {})), true, 31},
      {"write claims more than sent", Request::Write, framed(io(0, 32, {})), false, 0},
      {"write with an unknown status", Request::Write, framed(io(7, 31, {})), false, 0},
      {"read answered", Request::Read, framed(io(0, 3, {1, 2, 3})), true, 3},
      {"read count and data disagree", Request::Read, framed(io(0, 4, {1, 2, 3})), false, 0},
      {"read more than the buffer", Request::Read, framed(io(0, 17, std::vector<uint8_t>(17, 1))), false, 0},
      {"read reply cut short", Request::Read, {9, 0, 0, 0, 0, 3, 0}, false, 0},
      {"frame longer than any body", Request::Read, le32(emulator::wire::kMaxBody + 1), false, 0},
      {"empty frame", Request::Read, le32(0), false, 0},
      {"pass-through answered", Request::PassThrough, framed(scsi(8, std::vector<uint8_t>(8, 5))), true, 8},
      {"pass-through claims more than asked", Request::PassThrough, framed(scsi(17, std::vector<uint8_t>(17, 5))),
       false, 0},
      {"pass-through without its sense bytes", Request::PassThrough, framed({0, 0, 8, 0, 0, 0, 0}), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    daemon.Play(c.frame);
    const bool usb = c.request != Request::PassThrough;
    HANDLE h = CreateFileW(usb ? u"\\\\.\\Usbscan0" : u"\\\\.\\Scanner0", GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    BYTE data[16] = {};
    DWORD count = 0xDEAD;
    BOOL ok = FALSE;
    if (c.request == Request::Write) {
      auto block = CommandBlock({0, 0, 0, 0, 0, 0});
      ok = WriteFile(h, block.data(), 31, &count, nullptr);
    } else if (c.request == Request::Read) {
      ok = ReadFile(h, data, sizeof data, &count, nullptr);
    } else {
      PassThrough read({0x28, 0, 0xAD, 0, 0, 0, 0, 0, 16, 0}, SRB_FLAGS_DATA_IN, 16);
      ok = DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &read.cmd, sizeof read.cmd, data, 16, &count, nullptr);
    }
    EXPECT_EQ(ok != 0, c.ok);
    EXPECT_EQ(count, c.count);
    if (!c.ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
    }
    CloseHandle(h);
    EXPECT_EQ(daemon.Requests().size(), 1u);
  }
  daemon.Finish();
}

}  // namespace
}  // namespace emulator
