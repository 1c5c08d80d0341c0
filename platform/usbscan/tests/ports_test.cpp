// The port stand-ins: names to backends, overlapped bulk I/O and the SCSI pass-through, over a
// scripted device registered as a backend of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <mutex>

#include "testsupport/scsi_pass_through.h"
#include "usbscan/backend.h"
#include "usbscan/ports.h"
#include "usbscan/scsiscan.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"
#include "win32/sync.h"
#include "win32/time.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One answer of the scripted device to a pass-through command.
struct ScsiAnswer {
  uint8_t status = usbscan::kScsiStatusGood;
  Bytes in;                         // the in-phase
  std::optional<uint32_t> claimed;  // the count it reports, when not the size of `in`
  std::optional<std::array<uint8_t, usbscan::kSenseSize>> sense;
};

// What the device is told to do and what it saw; shared by every handle of the port.
struct Script {
  std::mutex lock;
  bool gone = false;
  std::deque<Bytes> replies;      // the reply each bulk write gets, read back from the bulk-in pipe
  std::deque<ScsiAnswer> scsi;    // the answer of each pass-through command
  std::optional<uint32_t> claimedRead;  // a bulk read's reported count, when not the real one
  std::vector<Bytes> commands;    // every bulk write and every CDB
  std::vector<usbscan::PortInfo> opened;
};

class ScriptedDevice : public usbscan::PortDevice {
 public:
  explicit ScriptedDevice(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  usbscan::IoResult BulkWrite(std::span<const uint8_t> data) override {
    std::lock_guard<std::mutex> g(script_->lock);
    if (script_->gone) return {usbscan::IoStatus::Gone, 0};
    script_->commands.emplace_back(data.begin(), data.end());
    if (!script_->replies.empty()) {
      pending_ = std::move(script_->replies.front());
      script_->replies.pop_front();
    }
    return {usbscan::IoStatus::Done, static_cast<uint32_t>(data.size())};
  }
  usbscan::IoResult BulkRead(std::span<uint8_t> buffer) override {
    std::lock_guard<std::mutex> g(script_->lock);
    if (script_->gone) return {usbscan::IoStatus::Gone, 0};
    if (!pending_) return {usbscan::IoStatus::NothingPending, 0};
    const size_t n = std::min(buffer.size(), pending_->size());
    std::memcpy(buffer.data(), pending_->data(), n);
    pending_.reset();
    return {usbscan::IoStatus::Done, script_->claimedRead.value_or(static_cast<uint32_t>(n))};
  }
  usbscan::ScsiResult Scsi(std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer, uint32_t length,
                           bool autosense) override {
    std::lock_guard<std::mutex> g(script_->lock);
    usbscan::ScsiResult r;
    if (script_->gone || script_->scsi.empty()) {
      r.gone = true;
      return r;
    }
    script_->commands.emplace_back(cdb.begin(), cdb.end());
    ScsiAnswer a = std::move(script_->scsi.front());
    script_->scsi.pop_front();
    const size_t n = dataIn ? std::min<size_t>(length, a.in.size()) : 0;
    if (n) std::memcpy(buffer, a.in.data(), n);
    r.status = a.status;
    r.transferred = a.claimed.value_or(static_cast<uint32_t>(n));
    if (autosense) r.sense = a.sense;
    return r;
  }

 private:
  std::shared_ptr<Script> script_;
  std::optional<Bytes> pending_;
};

class ScriptedBackend : public usbscan::PortBackend {
 public:
  explicit ScriptedBackend(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  std::unique_ptr<usbscan::PortDevice> Open(const usbscan::PortInfo& port) override {
    std::lock_guard<std::mutex> g(script_->lock);
    script_->opened.push_back(port);
    if (script_->gone) return nullptr;
    return std::make_unique<ScriptedDevice>(script_);
  }

 private:
  std::shared_ptr<Script> script_;
};

constexpr char16_t kUsb[] = u"\\\\.\\Usbscan0";
constexpr char16_t kScsi[] = u"\\\\.\\Scanner0";

class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::SetVirtualWaitGrace(0);
    usbscan::InstallPortOpener();
    usbscan::RegisterPortBackend(u"script", std::make_shared<ScriptedBackend>(script_));
    ASSERT_TRUE(usbscan::RegisterPort(kUsb, u"script"));
    ASSERT_TRUE(usbscan::RegisterPort(kScsi, u"script"));
  }
  void TearDown() override { usbscan::UnregisterPortBackend(u"script"); }
  HANDLE Open(const char16_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OVERLAPPED, nullptr);
  }
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
  std::shared_ptr<Script> script_ = std::make_shared<Script>();
};

Bytes CommandBlock(Bytes cdb) {
  Bytes b(31, 0);
  std::memcpy(b.data(), "QXNC", 4);
  std::copy(cdb.begin(), cdb.end(), b.begin() + 19);
  return b;
}

Bytes StatusBlock() {
  Bytes b(13, 0);
  std::memcpy(b.data(), "QXNS", 4);
  return b;
}

TEST_F(PortTest, NothingBehindAPortFailsToOpen) {
  struct Case {
    const char16_t* name;
    const char16_t* backend;  // nullptr: no key at all
    std::vector<std::pair<std::u16string, std::u16string>> values;
  };
  const Case cases[] = {
      {u"\\\\.\\Usbscan7", nullptr, {}},
      {u"\\\\.\\Usbscan7", u"nobody", {}},
      {u"\\\\.\\Usbscan7", u"nobody", {{u"Module", u"PelmoNoSuchBackend.dll"}}},
  };
  for (const Case& c : cases) {
    if (c.backend) {
      ASSERT_TRUE(usbscan::RegisterPort(c.name, c.backend, c.values));
    }
    SetLastError(0);
    EXPECT_EQ(Open(c.name), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    usbscan::UnregisterPort(c.name);
  }
  EXPECT_TRUE(script_->opened.empty());
}

TEST_F(PortTest, TheBackendSeesThePortAndItsSettings) {
  ASSERT_TRUE(usbscan::RegisterPort(u"\\\\.\\Usbscan3", u"SCRIPT", {{u"Socket", u"/run/x.sock"}}));
  HANDLE h = Open(u"\\\\.\\USBSCAN3");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  ASSERT_EQ(script_->opened.size(), 1u);
  const usbscan::PortInfo& port = script_->opened[0];
  EXPECT_EQ(port.name, u"\\\\.\\USBSCAN3");
  EXPECT_EQ(port.key, u"usbscan3");
  EXPECT_TRUE(port.usb);
  EXPECT_EQ(port.Value(u"socket"), u"/run/x.sock");
  EXPECT_EQ(port.Value(u"Backend"), u"SCRIPT");
  EXPECT_EQ(port.Value(u"Module"), u"");
  // Registering again keeps only what is given now.
  ASSERT_TRUE(usbscan::RegisterPort(u"\\\\.\\Usbscan3", u"script"));
  h = Open(u"\\\\.\\Usbscan3");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(script_->opened.back().Value(u"Socket"), u"");
  EXPECT_TRUE(usbscan::UnregisterPort(u"\\\\.\\Usbscan3"));
  EXPECT_EQ(Open(u"\\\\.\\Usbscan3"), INVALID_HANDLE_VALUE);
}

TEST_F(PortTest, UsbReadCompletesAtOnceOrStaysPendingUntilCancelled) {
  script_->replies.push_back(StatusBlock());
  HANDLE h = Open(kUsb);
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
  // A synchronous read with nothing to read gives up.
  EXPECT_FALSE(ReadFile(h, status, 13, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SEM_TIMEOUT));
  EXPECT_EQ(script_->commands, std::vector<Bytes>{block});
  CloseHandle(ov.hEvent);
  CloseHandle(wov.hEvent);
  CloseHandle(h);
}

TEST_F(PortTest, VanishedDeviceFailsItsIo) {
  HANDLE h = Open(kUsb);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  script_->gone = true;
  auto block = CommandBlock({0, 0, 0, 0, 0, 0});
  DWORD n = 0;
  EXPECT_FALSE(WriteFile(h, block.data(), 31, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  BYTE status[13];
  EXPECT_FALSE(ReadFile(h, status, 13, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  CloseHandle(h);
  EXPECT_EQ(Open(kUsb), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

using pelmo::test::PassThrough;

TEST_F(PortTest, ScsiPassThroughReportsSrbStatusAndAutosense) {
  std::array<uint8_t, usbscan::kSenseSize> jam{0x70, 0, 0x03};
  jam[12] = 0xD0;
  jam[13] = 0x01;
  script_->scsi = {ScsiAnswer{usbscan::kScsiStatusGood, Bytes(96, 0x11), {}, {}},
                   ScsiAnswer{usbscan::kScsiStatusGood, Bytes(56, 0x22), {}, {}},
                   ScsiAnswer{usbscan::kScsiStatusCheckCondition, {}, {}, jam},
                   ScsiAnswer{usbscan::kScsiStatusBusy, {}, {}, {}},
                   ScsiAnswer{usbscan::kScsiStatusGood, Bytes(200, 0x33), 200, {}}};
  HANDLE h = Open(kScsi);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  BYTE data[96];
  DWORD returned = 0;

  PassThrough inquiry({0x12, 0, 0, 0, 0x60, 0}, SRB_FLAGS_DATA_IN, 96);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &inquiry.cmd, sizeof inquiry.cmd, data, 96, &returned, nullptr));
  EXPECT_EQ(inquiry.srb, SRB_STATUS_SUCCESS);
  EXPECT_EQ(returned, 96u);
  EXPECT_EQ(data[95], 0x11);

  PassThrough shorter({0x12, 1, 0xF1, 0, 0x40, 0}, SRB_FLAGS_DATA_IN, 64);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &shorter.cmd, sizeof shorter.cmd, data, 96, &returned, nullptr));
  EXPECT_EQ(shorter.srb, SRB_STATUS_DATA_OVERRUN);
  EXPECT_EQ(returned, 56u);

  PassThrough check({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &check.cmd, sizeof check.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(check.srb, SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID);
  EXPECT_EQ(check.sense[2], 0x03);
  EXPECT_EQ(check.sense[12], 0xD0);
  EXPECT_EQ(check.sense[13], 0x01);

  PassThrough busy({0, 0, 0, 0, 0, 0}, 0, 0);
  ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &busy.cmd, sizeof busy.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(busy.srb, SRB_STATUS_BUSY);

  // A device that claims more than the transfer had room for answers nonsense: it is gone.
  PassThrough claims({0x28, 0, 0, 0, 0, 0, 0, 0, 0x40, 0}, SRB_FLAGS_DATA_IN, 64);
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &claims.cmd, sizeof claims.cmd, data, 96, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));

  // The device vanishes.
  PassThrough gone({0, 0, 0, 0, 0, 0}, 0, 0);
  EXPECT_FALSE(DeviceIoControl(h, IOCTL_SCSISCAN_CMD, &gone.cmd, sizeof gone.cmd, nullptr, 0, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(script_->commands.size(), 5u);
  CloseHandle(h);
}

TEST_F(PortTest, ABulkReadThatClaimsTooMuchIsADeviceGone) {
  script_->replies.push_back(StatusBlock());
  script_->claimedRead = 4096;
  HANDLE h = Open(kUsb);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  auto block = CommandBlock({0, 0, 0, 0, 0, 0});
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, block.data(), 31, &n, nullptr));
  BYTE status[13];
  EXPECT_FALSE(ReadFile(h, status, 13, &n, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_EQ(n, 0u);
  CloseHandle(h);
}

TEST_F(PortTest, MalformedPassThroughIsRefused) {
  HANDLE h = Open(kScsi);
  HANDLE u = Open(kUsb);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_NE(u, INVALID_HANDLE_VALUE);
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
  EXPECT_TRUE(script_->commands.empty());
  CloseHandle(h);
  CloseHandle(u);
}

TEST(PortNames, UsbscanInAnyCaseSelectsUsb) {
  EXPECT_TRUE(usbscan::IsUsbPortName(u"\\\\.\\USBSCAN0"));
  EXPECT_TRUE(usbscan::IsUsbPortName(u"\\\\.\\UsbScan12"));
  EXPECT_FALSE(usbscan::IsUsbPortName(u"\\\\.\\Scanner0"));
}

}  // namespace
