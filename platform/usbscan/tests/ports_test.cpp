// The port stand-ins: names to backends, overlapped bulk I/O and the SCSI pass-through.
#include <gtest/gtest.h>

#include <cstring>

#include "emulator/scripted_daemon.h"
#include "emulator/wire.h"
#include "usbscan/ports.h"
#include "usbscan/scsiscan.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetVirtualWaitGrace(0);
    usbscan::InstallPortOpener();
  }
  HANDLE Open(const char16_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
  }
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  std::shared_ptr<emulator::Scanner> scanner_ = std::make_shared<emulator::Scanner>();
};

std::vector<uint8_t> CommandBlock(std::vector<uint8_t> cdb) {
  std::vector<uint8_t> b(31, 0);
  std::memcpy(b.data(), "QXNC", 4);
  std::copy(cdb.begin(), cdb.end(), b.begin() + 19);
  return b;
}

TEST_F(PortTest, NothingBehindAPortFailsToOpen) {
  SetLastError(0);
  EXPECT_EQ(Open(u"\\\\.\\Usbscan7"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PortTest, RegisteredEmulatorPortGetsTheDefaultScanner) {
  ASSERT_TRUE(usbscan::RegisterEmulatorPort(u"\\\\.\\Usbscan3"));
  HANDLE h = Open(u"\\\\.\\USBSCAN3");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  auto block = CommandBlock({0, 0, 0, 0, 0, 0});
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(h, block.data(), 31, &n, nullptr));
  EXPECT_EQ(usbscan::EmulatorFor(u"usbscan3")->Commands().size(), 1u);
  CloseHandle(h);
}

TEST_F(PortTest, UsbReadCompletesAtOnceOrStaysPendingUntilCancelled) {
  usbscan::ScopedEmulatorPort port(u"\\\\.\\Usbscan0", scanner_);
  HANDLE h = Open(u"\\\\.\\Usbscan0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  BYTE status[13];
  DWORD n = 0;
  // Nothing to read yet: pending.
  EXPECT_FALSE(ReadFile(h, status, 13, &n, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_EQ(WaitForSingleObject(ov.hEvent, 50), WAIT_TIMEOUT);
  // A command arrives: the waiting read gets its status block.
  auto block = CommandBlock({0, 0, 0, 0, 0, 0});
  OVERLAPPED wov{};
  wov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(WriteFile(h, block.data(), 31, &n, &wov));
  EXPECT_EQ(WaitForSingleObject(ov.hEvent, 50), WAIT_OBJECT_0);
  EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
  EXPECT_EQ(n, 13u);
  EXPECT_EQ(std::memcmp(status, "QXNS", 4), 0);
  // Pending again, then cancelled.
  ResetEvent(ov.hEvent);
  EXPECT_FALSE(ReadFile(h, status, 13, &n, &ov));
  EXPECT_TRUE(CancelIo(h));
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  CloseHandle(ov.hEvent);
  CloseHandle(wov.hEvent);
  CloseHandle(h);
}

TEST_F(PortTest, VanishedDeviceFailsItsIo) {
  usbscan::ScopedEmulatorPort port(u"\\\\.\\Usbscan0", scanner_);
  HANDLE h = Open(u"\\\\.\\Usbscan0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  scanner_->Disconnect();
  auto block = CommandBlock({0, 0, 0, 0, 0, 0});
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(h, block.data(), 31, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  CloseHandle(h);
  EXPECT_EQ(Open(u"\\\\.\\Usbscan0"), INVALID_HANDLE_VALUE);
}

struct PassThrough {
  SCSISCAN_CMD cmd{};
  UCHAR srb = 0xEE;
  BYTE sense[18] = {};
  PassThrough(std::vector<uint8_t> cdb, ULONG flags, ULONG length) {
    cmd.Size = sizeof cmd;
    cmd.SrbFlags = flags;
    cmd.CdbLength = static_cast<UCHAR>(cdb.size());
    cmd.SenseLength = 18;
    cmd.TransferLength = length;
    std::copy(cdb.begin(), cdb.end(), cmd.Cdb);
    cmd.pSrbStatus = &srb;
    cmd.pSenseBuffer = sense;
  }
};

TEST_F(PortTest, ScsiPassThroughReportsSrbStatusAndAutosense) {
  usbscan::ScopedEmulatorPort port(u"\\\\.\\Scanner0", scanner_);
  HANDLE h = Open(u"\\\\.\\Scanner0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BYTE data[96];
  DWORD returned = 0;

  PassThrough inquiry({0x12, 0, 0, 0, 0x60, 0}, SRB_FLAGS_DATA_IN, 96);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &inquiry.cmd, sizeof inquiry.cmd, data, 96, &returned, nullptr));
  EXPECT_EQ(inquiry.srb, SRB_STATUS_SUCCESS);
  EXPECT_EQ(returned, 96u);

  PassThrough shorter({0x12, 1, 0xF1, 0, 0x40, 0}, SRB_FLAGS_DATA_IN, 64);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &shorter.cmd, sizeof shorter.cmd, data, 96, &returned, nullptr));
  EXPECT_EQ(shorter.srb, SRB_STATUS_DATA_OVERRUN);
  EXPECT_EQ(returned, 56u);

  scanner_->QueueCheckCondition(emulator::sense::PaperJam());
  PassThrough check({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &check.cmd, sizeof check.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(check.srb, SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID);
  EXPECT_EQ(check.sense[2], 0x03);
  EXPECT_EQ(check.sense[12], 0xD0);
  EXPECT_EQ(check.sense[13], 0x01);

  scanner_->QueueBusy(1);
  PassThrough busy({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &busy.cmd, sizeof busy.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(busy.srb, SRB_STATUS_BUSY);
  CloseHandle(h);
}

TEST_F(PortTest, MalformedPassThroughIsRefused) {
  usbscan::ScopedEmulatorPort port(u"\\\\.\\Scanner0", scanner_);
  usbscan::ScopedEmulatorPort usbPort(u"\\\\.\\Usbscan0", scanner_);
  HANDLE h = Open(u"\\\\.\\Scanner0");
  HANDLE u = Open(u"\\\\.\\Usbscan0");
  BYTE data[16];
  DWORD returned = 0;
  PassThrough longCdb({0x12, 0, 0, 0, 0x60, 0}, SRB_FLAGS_DATA_IN, 16);
  longCdb.cmd.CdbLength = 17;
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &longCdb.cmd, sizeof longCdb.cmd, data, 16, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  PassThrough overrun({0x12, 0, 0, 0, 0x60, 0}, SRB_FLAGS_DATA_IN, 96);  // more than the buffer
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &overrun.cmd, sizeof overrun.cmd, data, 16, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &overrun.cmd, 8, data, 16, &returned, nullptr));
  // The USB port has no pass-through, the SCSI port no pipes.
  PassThrough ok({0, 0, 0, 0, 0, 0}, 0, 0);
  EXPECT_FALSE(DeviceIoControl(u, IOCTL_SCSISCAN_CMD, &ok.cmd, sizeof ok.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_FALSE(ReadFile(h, data, 13, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  EXPECT_TRUE(scanner_->Commands().empty());
  CloseHandle(h);
  CloseHandle(u);
}

// Replies of a daemon that answers nonsense: each case is one request and its scripted reply
// frame; what the port makes of it. A reply that cannot be read, or that claims more bytes than
// the transfer asked for, is a device that has gone.
TEST_F(PortTest, DaemonRepliesAreReadWithinTheirTransfer) {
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

TEST(PortNames, UsbscanInAnyCaseSelectsUsb) {
  EXPECT_TRUE(usbscan::IsUsbPortName(u"\\\\.\\USBSCAN0"));
  EXPECT_TRUE(usbscan::IsUsbPortName(u"\\\\.\\UsbScan12"));
  EXPECT_FALSE(usbscan::IsUsbPortName(u"\\\\.\\Scanner0"));
}

}  // namespace
