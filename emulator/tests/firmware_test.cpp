// The firmware download (SEND data type AAh): a whole image changes the version the scanner
// reports for its component; blocks out of turn, a wrong sum, a bad first block or an image cut
// short change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "emulator/scanner.h"

namespace emulator {
namespace {

std::vector<uint8_t> SendCdb(uint16_t qualifier, uint32_t length) {
  return {0x2A,
          0,
          kFirmwareDataType,
          0,
          static_cast<uint8_t>(qualifier >> 8),
          static_cast<uint8_t>(qualifier),
          static_cast<uint8_t>(length >> 16),
          static_cast<uint8_t>(length >> 8),
          static_cast<uint8_t>(length),
          0};
}

std::vector<uint8_t> FirstBlock(uint8_t component, const std::string& version, uint32_t length, uint32_t sum) {
  std::vector<uint8_t> b(kFirmwareHeaderSize, 0);
  std::memcpy(b.data(), "QXNW", 4);
  b[4] = component;
  std::memcpy(b.data() + 8, version.data(), version.size());
  for (int i = 0; i < 4; ++i) {
    b[24 + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    b[28 + i] = static_cast<uint8_t>(sum >> (24 - 8 * i));
  }
  return b;
}

class Download : public ::testing::Test {
 protected:
  Download() : scanner(QltScannerConfig()) {
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 3);
    for (uint8_t b : image) sum += b;
  }
  uint8_t Send(uint16_t qualifier, const std::vector<uint8_t>& data) {
    return scanner.Execute(Transport::Usb, SendCdb(qualifier, static_cast<uint32_t>(data.size())), data).status;
  }
  // The image in blocks of `block` bytes, numbered from 1.
  void SendImage(size_t block) {
    uint16_t number = 1;
    for (size_t at = 0; at < image.size(); at += block, ++number) {
      const size_t n = std::min(block, image.size() - at);
      ASSERT_EQ(Send(number, std::vector<uint8_t>(image.begin() + at, image.begin() + at + n)), kStatusGood);
    }
  }
  Scanner scanner;
  std::vector<uint8_t> image = std::vector<uint8_t>(150000);
  uint32_t sum = 0;
};

TEST_F(Download, AWholeImageReplacesTheComponentsVersion) {
  const std::string before = scanner.DeviceStrings()[0];
  ASSERT_EQ(Send(kFirmwareBegin, FirstBlock(0, "3.10.0201", static_cast<uint32_t>(image.size()), sum)), kStatusGood);
  EXPECT_TRUE(scanner.Download().active);
  SendImage(kFirmwareBlockMax);
  EXPECT_EQ(scanner.DeviceStrings()[0], before);  // not before the end
  ASSERT_EQ(Send(kFirmwareEnd, {}), kStatusGood);
  EXPECT_EQ(scanner.DeviceStrings()[0], "3.10.0201");
  EXPECT_FALSE(scanner.Download().active);
  EXPECT_EQ(scanner.Download().completed, 1u);
  // The version read (READ data type ADh, qualifier 0) is the new one.
  Reply r = scanner.Execute(Transport::Usb, std::vector<uint8_t>{0x28, 0, 0xAD, 0, 0, 0, 0, 0, 32, 0}, {});
  ASSERT_EQ(r.status, kStatusGood);
  EXPECT_EQ(std::string(r.data.begin(), r.data.end()), "3.10.0201");
  EXPECT_EQ(scanner.DeviceStrings()[1], QltScannerConfig().deviceStrings[1]);
}

struct Broken {
  const char* name;
  void (*spoil)(std::vector<uint8_t>& first, uint32_t& sum);
  int stopAfterBlocks;  // -1: every block is sent
  bool skipBlock;       // block 2 is left out
  Sense sense;
};

TEST_F(Download, AFailedDownloadChangesNothing) {
  const Broken cases[] = {
      {"wrong sum", [](std::vector<uint8_t>&, uint32_t& s) { ++s; }, -1, false, sense::FirmwareChecksum()},
      {"image cut short", [](std::vector<uint8_t>&, uint32_t&) {}, 1, false, sense::InvalidSequence()},
      {"block left out", [](std::vector<uint8_t>&, uint32_t&) {}, -1, true, sense::InvalidSequence()},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = scanner.DeviceStrings()[2];
    std::vector<uint8_t> first;
    uint32_t announced = sum;
    c.spoil(first, announced);
    ASSERT_EQ(Send(kFirmwareBegin, FirstBlock(2, "C9.9", static_cast<uint32_t>(image.size()), announced)), kStatusGood);
    uint16_t number = 1;
    bool refused = false;
    for (size_t at = 0; at < image.size() && (c.stopAfterBlocks < 0 || number <= c.stopAfterBlocks); at += 32768) {
      const size_t n = std::min<size_t>(32768, image.size() - at);
      if (c.skipBlock && number == 2) {
        ++number;
        continue;
      }
      const uint8_t status = Send(number++, std::vector<uint8_t>(image.begin() + at, image.begin() + at + n));
      if (status != kStatusGood) {
        refused = true;
        EXPECT_EQ(scanner.PendingSense(), c.sense);
        break;
      }
    }
    if (!refused) {
      EXPECT_EQ(Send(kFirmwareEnd, {}), kStatusCheckCondition);
      EXPECT_EQ(scanner.PendingSense(), c.sense);
    }
    EXPECT_EQ(scanner.DeviceStrings()[2], before);
    EXPECT_FALSE(scanner.Download().active);
    scanner.TakeSense();
  }
  EXPECT_EQ(scanner.Download().completed, 0u);
}

TEST_F(Download, RefusesABadFirstBlockAndBlocksWithoutADownload) {
  const uint32_t length = static_cast<uint32_t>(image.size());
  std::vector<std::vector<uint8_t>> bad = {
      FirstBlock(6, "1.0", length, sum),                 // no such component
      FirstBlock(0, "", length, sum),                    // no version
      FirstBlock(0, "1.0", 0, 0),                        // no image
      FirstBlock(0, "1.0", kFirmwareImageMax + 1, sum),  // too large
      std::vector<uint8_t>(kFirmwareHeaderSize - 1, 0),  // too short
  };
  bad.push_back(FirstBlock(0, "1.0", length, sum));
  bad.back()[0] = 'X';  // wrong mark
  bad.push_back(FirstBlock(0, "1.0", length, sum));
  bad.back()[9] = 0x07;  // not printable
  for (size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(Send(kFirmwareBegin, bad[i]), kStatusCheckCondition) << i;
    EXPECT_EQ(scanner.TakeSense(), sense::InvalidParameter()) << i;
    EXPECT_FALSE(scanner.Download().active) << i;
  }
  EXPECT_EQ(Send(1, std::vector<uint8_t>(10, 1)), kStatusCheckCondition);
  EXPECT_EQ(scanner.TakeSense(), sense::InvalidSequence());
  EXPECT_EQ(Send(kFirmwareEnd, {}), kStatusCheckCondition);
  EXPECT_EQ(scanner.TakeSense(), sense::InvalidSequence());
  // A block longer than what is left of the image.
  ASSERT_EQ(Send(kFirmwareBegin, FirstBlock(0, "1.0", 10, 10)), kStatusGood);
  EXPECT_EQ(Send(1, std::vector<uint8_t>(11, 1)), kStatusCheckCondition);
  EXPECT_EQ(scanner.TakeSense(), sense::InvalidParameter());
  EXPECT_EQ(scanner.DeviceStrings(), QltScannerConfig().deviceStrings);
}

}  // namespace
}  // namespace emulator
