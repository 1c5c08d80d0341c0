// The device transport over both class drivers: results, kept sense and bytes moved for each
// kind of device answer; busy retry; autosense; drain; time-outs; disconnects; the timing log.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "device_fixture.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace {

using emulator::Fault;
using emulator::FaultKind;

const BYTE kInquiry[6] = {0x12, 0, 0, 0, 0x60, 0};
const BYTE kTur[6] = {0, 0, 0, 0, 0, 0};
const BYTE kRequestSense[6] = {0x03, 0, 0, 0, 0x12, 0};

Fault MakeFault(FaultKind kind, uint32_t length = 0,
                emulator::DisconnectPoint point = emulator::DisconnectPoint::AtCommand) {
  Fault f;
  f.kind = kind;
  f.length = length;
  f.point = point;
  return f;
}

struct AnswerCase {
  const char* name;
  Fault fault;
  DeviceResult usbResult;
  DeviceResult scsiResult;
  DWORD usbMoved;
  DWORD scsiMoved;
  bool senseKeptOnScsi;  // autosense leaves the fault's sense in the kept sense
};

class DeviceAnswers : public ::testing::TestWithParam<std::tuple<AnswerCase, bool>> {};

TEST_P(DeviceAnswers, GiveResultSenseAndBytes) {
  const auto& [c, usb] = GetParam();
  DeviceFixture f(usb ? kUsbPort : kScsiPort);
  ASSERT_TRUE(f.Open());
  f.scanner().AddFault(c.fault);
  BYTE data[96] = {};
  DWORD length = sizeof data;
  DeviceResult r = f.device().SendCommand(kInquiry, 6, data, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  EXPECT_EQ(r, usb ? c.usbResult : c.scsiResult);
  EXPECT_EQ(length, usb ? c.usbMoved : c.scsiMoved);
  BYTE zero[18] = {};
  if (!usb && c.senseKeptOnScsi) {
    auto expected = c.fault.sense.Bytes();
    EXPECT_EQ(std::memcmp(f.device().KeptSense(), expected.data(), 18), 0);
    EXPECT_TRUE(f.device().AutosenseFlag());
  } else {
    EXPECT_EQ(std::memcmp(f.device().KeptSense(), zero, 18), 0);
  }
}

Fault Check() {
  Fault f = MakeFault(FaultKind::CheckCondition);
  f.sense = emulator::Sense::Triple(0x03, 0xD0, 0x03);
  return f;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceAnswers,
    ::testing::Combine(
        ::testing::Values(
            AnswerCase{"good", Fault{FaultKind::ShortData, -1, -1, -1, 0, 0, {}, 1000}, 0, 0, 96, 96, false},
            AnswerCase{"short_data", MakeFault(FaultKind::ShortData, 10), 0, 0, 10, 10, false},
            AnswerCase{"no_data", MakeFault(FaultKind::ShortData, 0), 0, 0, 0, 0, false},
            AnswerCase{"check_condition", Check(), 2, 2, 0, 0, true},
            AnswerCase{"busy", MakeFault(FaultKind::Busy), 8, 8, 0, 0, false},
            AnswerCase{"bad_signature", MakeFault(FaultKind::BadStatusSignature), -1, 0, 96, 96, false},
            AnswerCase{"short_status", MakeFault(FaultKind::StatusLength, 12), -1, 0, 96, 96, false},
            AnswerCase{"disconnect_at_command", MakeFault(FaultKind::Disconnect), -1, -1, 0, 0, false},
            AnswerCase{"disconnect_before_data",
                       MakeFault(FaultKind::Disconnect, 0, emulator::DisconnectPoint::BeforeData), -1, -1, 0, 0,
                       false},
            AnswerCase{"disconnect_before_status",
                       MakeFault(FaultKind::Disconnect, 0, emulator::DisconnectPoint::BeforeStatus), -1, -1, 96, 0,
                       false}),
        ::testing::Bool()),
    [](const auto& i) {
      return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_usb" : "_scsi");
    });

TEST(Transport, UsbCommandAndStatusBlocksOnTheWire) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  const BYTE cdb[10] = {0x28, 0, 0xAD, 0, 0, 2, 0, 0, 0xFF, 0};
  BYTE data[255];
  DWORD length = sizeof data;
  f.device().SendCommand(cdb, 10, data, &length, kDataFromDevice, 1000);
  auto records = f.Commands();
  ASSERT_EQ(records.size(), 1u);
  // The device saw the 12 CDB bytes of the command block, zero-padded.
  std::vector<uint8_t> expected(cdb, cdb + 10);
  expected.resize(12, 0);
  EXPECT_EQ(records[0].cdb, expected);
  EXPECT_EQ(records[0].transport, emulator::Transport::Usb);
}

TEST(Transport, LongCdbOnUsbFailsWithoutIo) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  BYTE cdb[16] = {0x12};
  DWORD length = 0;
  EXPECT_EQ(f.device().SendCommand(cdb, 16, nullptr, &length, kDataToDevice, 1000), kDeviceTransportFailure);
  EXPECT_TRUE(f.Commands().empty());
}

TEST(Transport, PortNameInCapitalsSelectsUsb) {
  CScannerDevice d;
  d.SetPortName(u"\\\\.\\USBSCAN2");
  EXPECT_TRUE(d.IsUsb());
  EXPECT_EQ(d.PortName(), u"\\\\.\\usbscan2");
  d.SetPortName(u"\\\\.\\Scanner0");
  EXPECT_FALSE(d.IsUsb());
}

TEST(Transport, NoCommandWithoutAnOpenPort) {
  for (const char16_t* port : {kUsbPort, kScsiPort}) {
    DeviceFixture f(port);
    DWORD length = 0;
    EXPECT_EQ(f.device().SendCommand(kTur, 6, nullptr, &length, kDataToDevice, 1000), kDeviceTransportFailure);
    EXPECT_EQ(f.device().TestUnitReady(), kDeviceTransportFailure);
    EXPECT_EQ(f.device().DrainPipe(), kDeviceTransportFailure);
    EXPECT_TRUE(f.Commands().empty());
  }
}

TEST(Transport, PortWithNothingBehindItDoesNotOpen) {
  win32::ScopedSystemRoot root;
  CScannerDevice d;
  d.SetPortName(u"\\\\.\\Usbscan9");
  EXPECT_FALSE(d.OpenPort());
  EXPECT_FALSE(d.IsOpen());
}

class BusyRetry : public ::testing::TestWithParam<bool> {};

TEST_P(BusyRetry, RetriesEveryTenMillisecondsOnTheVirtualClock) {
  DeviceFixture f(GetParam() ? kUsbPort : kScsiPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueBusy(5);
  uint64_t start = f.clock().NowMs();
  EXPECT_EQ(f.device().TestUnitReady(), kDeviceGood);
  EXPECT_EQ(f.Commands().size(), 6u);
  EXPECT_EQ(f.clock().NowMs() - start, 50u);
  EXPECT_EQ(f.device().LastResult(), kDeviceGood);
}

TEST_P(BusyRetry, GivesUpAfterAThousandBusyAnswers) {
  DeviceFixture f(GetParam() ? kUsbPort : kScsiPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueBusy(5000);
  uint64_t start = f.clock().NowMs();
  EXPECT_EQ(f.device().TestUnitReady(), kDeviceBusy);
  EXPECT_EQ(f.Commands().size(), 1000u);
  EXPECT_EQ(f.clock().NowMs() - start, 9990u);
  EXPECT_EQ(f.device().LastResult(), kDeviceBusy);
}

TEST_P(BusyRetry, EachAttemptAsksForTheFirstDataLength) {
  DeviceFixture f(GetParam() ? kUsbPort : kScsiPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueBusy(2);
  BYTE data[96];
  DWORD length = 96;
  EXPECT_EQ(f.device().SendWithRetry(kInquiry, 6, data, &length, kDataFromDevice, 1000), kDeviceGood);
  EXPECT_EQ(length, 96u);
  EXPECT_EQ(f.Commands().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Paths, BusyRetry, ::testing::Bool(),
                         [](const auto& i) { return std::string(i.param ? "usb" : "scsi"); });

TEST(Autosense, RequestSenseAfterAutosenseIsAnsweredWithoutIo) {
  DeviceFixture f(kScsiPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueCheckCondition(emulator::sense::CoverOpen());
  DWORD length = 0;
  EXPECT_EQ(f.device().SendCommand(kTur, 6, nullptr, &length, kDataToDevice, 0), kDeviceCheckCondition);
  BYTE sense[18] = {};
  length = 18;
  EXPECT_EQ(f.device().SendCommand(kRequestSense, 6, sense, &length, kDataFromDevice, 0), kDeviceGood);
  EXPECT_EQ(sense[2], 0x02);
  EXPECT_EQ(sense[12], 0xD0);
  EXPECT_EQ(sense[13], 0x01);
  EXPECT_EQ(f.Commands().size(), 1u);
  // The second one goes to the scanner, which has no sense left.
  length = 18;
  EXPECT_EQ(f.device().SendCommand(kRequestSense, 6, sense, &length, kDataFromDevice, 0), kDeviceGood);
  EXPECT_EQ(f.Commands().size(), 2u);
  EXPECT_EQ(sense[2], 0x00);
}

TEST(Autosense, WrongBufferForTheKeptSenseIsATransportFailure) {
  DeviceFixture f(kScsiPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueCheckCondition(emulator::sense::CoverOpen());
  DWORD length = 0;
  f.device().SendCommand(kTur, 6, nullptr, &length, kDataToDevice, 0);
  BYTE sense[32];
  length = 32;
  EXPECT_EQ(f.device().SendCommand(kRequestSense, 6, sense, &length, kDataFromDevice, 0), kDeviceTransportFailure);
  EXPECT_FALSE(f.device().AutosenseFlag());
}

TEST(Autosense, UsbLeavesTheSenseInTheScanner) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  f.scanner().QueueCheckCondition(emulator::sense::CoverOpen());
  DWORD length = 0;
  EXPECT_EQ(f.device().SendCommand(kTur, 6, nullptr, &length, kDataToDevice, 0), kDeviceCheckCondition);
  BYTE sense[18] = {};
  length = 18;
  EXPECT_EQ(f.device().SendCommand(kRequestSense, 6, sense, &length, kDataFromDevice, 0), kDeviceGood);
  EXPECT_EQ(length, 18u);
  EXPECT_EQ(sense[12], 0xD0);
  EXPECT_EQ(f.Commands().size(), 2u);
}

TEST(Drain, EmptiesWhatAnEarlierCommandLeftAndStopsAtTheFirstTimeout) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  // A command whose data and status were never read.
  BYTE data[96];
  DWORD length = 0;
  f.scanner().AddFault(MakeFault(FaultKind::StatusLength, 40));
  EXPECT_EQ(f.device().SendCommand(kInquiry, 6, data, &length, kDataFromDevice, 1000), kDeviceTransportFailure);
  uint64_t start = f.clock().NowMs();
  EXPECT_EQ(f.device().DrainPipe(), kDeviceGood);
  EXPECT_EQ(f.clock().NowMs() - start, 100u);  // the read that found nothing waited 100 ms
  EXPECT_EQ(f.device().TestUnitReady(), kDeviceGood);
}

TEST(Drain, IsNothingOnScsi) {
  DeviceFixture f(kScsiPort);
  ASSERT_TRUE(f.Open());
  EXPECT_EQ(f.device().DrainPipe(), kDeviceGood);
  EXPECT_TRUE(f.Commands().empty());
}

TEST(Timeouts, StatusThatNeverComesTimesOutAfterTheCommandsTimeout) {
  // MODE SELECT announces nine bytes of data that never come, so the scanner never answers.
  const BYTE modeSelect[6] = {0x15, 0x10, 0, 0, 9, 0};
  for (DWORD timeout : {1000u, 0u}) {
    DeviceFixture f(kUsbPort);
    ASSERT_TRUE(f.Open());
    DWORD length = 0;
    uint64_t start = f.clock().NowMs();
    EXPECT_EQ(f.device().SendCommand(modeSelect, 6, nullptr, &length, kDataToDevice, timeout),
              kDeviceTransportFailure);
    // A time-out of 0 waits 10 ms.
    EXPECT_EQ(f.clock().NowMs() - start, timeout ? timeout : 10u);
  }
}

TEST(Timeouts, DisconnectMidCommandFailsEveryLaterCommand) {
  DeviceFixture f(kUsbPort);
  ASSERT_TRUE(f.Open());
  f.scanner().AddFault(MakeFault(FaultKind::Disconnect, 0, emulator::DisconnectPoint::BeforeData));
  BYTE data[96];
  DWORD length = 96;
  EXPECT_EQ(f.device().SendCommand(kInquiry, 6, data, &length, kDataFromDevice, 1000), kDeviceTransportFailure);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(f.device().TestUnitReady(), kDeviceTransportFailure);
  EXPECT_EQ(f.device().LastResult(), kDeviceTransportFailure);
}

class TimingLog : public ::testing::Test {
 protected:
  void SetLog(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\PELMO\\4700", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"LOG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  std::filesystem::path LogPath() {
    WCHAR temp[MAX_PATH] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    return win32::MapPath(std::u16string(temp, n) + u"test.csv");
  }
  win32::ScopedSystemRoot root_;
  win32::ScopedVirtualClock clock_;
};

TEST_F(TimingLog, OffWithoutTheValueOrWithZero) {
  { CScannerDevice d; }
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
  SetLog(0);
  CScannerDevice d;
  EXPECT_FALSE(d.TimingLogOpen());
  EXPECT_FALSE(std::filesystem::exists(LogPath()));
}

TEST_F(TimingLog, RecreatedEmptyAndWrittenAsFormattedLines) {
  SetLog(1);
  std::filesystem::create_directories(LogPath().parent_path());
  { std::ofstream(LogPath()) << "old content"; }
  {
    CScannerDevice d;
    ASSERT_TRUE(d.TimingLogOpen());
    EXPECT_EQ(std::filesystem::file_size(LogPath()), 0u);
    DWORD t = GetTickCount();
    d.LogImageReadStart();
    d.LogImageReadEnd(65536);
    d.LogImageHeaderRead();
    std::ifstream in(LogPath(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string expected = std::to_string(static_cast<int32_t>(t)) + ", " + std::to_string(static_cast<int32_t>(t)) +
                           ", 65536\r\nImgEnds\r\n";
    EXPECT_EQ(text, expected);
  }
  struct stat st;
  ASSERT_EQ(::stat(LogPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST_F(TimingLog, PlantedLinkIsNotFollowed) {
  SetLog(1);
  std::filesystem::create_directories(LogPath().parent_path());
  std::filesystem::path victim = root_.path() / "victim.txt";
  { std::ofstream(victim) << "keep me"; }
  std::filesystem::create_symlink(victim, LogPath());
  CScannerDevice d;
  EXPECT_FALSE(d.TimingLogOpen());
  std::ifstream in(victim);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "keep me");
}

}  // namespace
