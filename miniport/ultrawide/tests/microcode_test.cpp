// The microcode download with images other than the built-in ones: a good image of another
// version, a wrong sum, a stored length past the image, a stream cut inside a code, and a stream
// that would fill more than the chip's RAM.
#include "emulator/ultrawide/microcode.h"
#include "rig.h"
#include "sarnel.h"

namespace sarnel::testing {
namespace {

class MicrocodeTest : public Rig {
 protected:
  void TearDown() override {
    gWideMicrocodeOverride = {nullptr, 0};
    Rig::TearDown();
  }
  // Starts a type 1 chip with the container through the driver linked into this test.
  ULONG StartWith(const std::vector<uint8_t>& container) {
    image_ = container;
    gWideMicrocodeOverride = {image_.data(), static_cast<ULONG>(image_.size())};
    chip_ = &ChipOfType(1);
    port_ = std::make_unique<scsiport::PortDriver>(machine_, options_);
    return port_->Run(SarnelDriverEntry);
  }
  // Words written to the RAM data register.
  size_t RamWrites() const {
    size_t n = 0;
    for (const auto& a : machine_.IoLog())
      n += a.write && a.width == 2 && a.port == chip_->options().ioBase + uw::reg::kRamData;
    return n;
  }
  static void SetLength(std::vector<uint8_t>& c, uint32_t length) {
    const size_t at = c.size() - 6;
    c[at] = static_cast<uint8_t>(length);
    c[at + 1] = static_cast<uint8_t>(length >> 8);
  }
  std::vector<uint8_t> image_;
  uw::UltraWideChip* chip_ = nullptr;
};

TEST_F(MicrocodeTest, AnotherGoodImageStarts) {
  EXPECT_EQ(StartWith(uw::GenerateMicrocode(1, 0x3400).container), STATUS_SUCCESS);
  EXPECT_TRUE(chip_->Running());
}

TEST_F(MicrocodeTest, SumOffByOneFails) {
  std::vector<uint8_t> c = uw::GenerateMicrocode(1).container;
  c[c.size() - 4] ^= 1;
  EXPECT_EQ(StartWith(c), STATUS_NO_SUCH_DEVICE);
  EXPECT_TRUE(Logged(kLogStartFailed + 0x0002));
}

TEST_F(MicrocodeTest, StoredLengthPastTheImageFailsWithoutReading) {
  std::vector<uint8_t> c = uw::GenerateMicrocode(1).container;
  SetLength(c, static_cast<uint32_t>(c.size()));
  EXPECT_EQ(StartWith(c), STATUS_NO_SUCH_DEVICE);
  EXPECT_TRUE(Logged(kLogStartFailed + 0x0002));
}

TEST_F(MicrocodeTest, StreamCutInsideACodeFails) {
  // The image ends in a run code whose word is cut off by the stored length.
  std::vector<uint8_t> c(uw::kStreamStart, 0);
  for (uint8_t b : {0xFE, 0x34, 0x12, 0xFF, 0x10, 0x00}) c.push_back(b);
  const uint32_t length = static_cast<uint32_t>(c.size());
  for (int i = 0; i < 6; ++i) c.push_back(0);
  SetLength(c, length);
  EXPECT_EQ(StartWith(c), STATUS_NO_SUCH_DEVICE);
  EXPECT_TRUE(Logged(kLogStartFailed + 0x0002));
}

TEST_F(MicrocodeTest, StreamLargerThanTheRamStopsAtItsEnd) {
  std::vector<uint8_t> c(uw::kStreamStart, 0);
  for (int run = 0; run < 20; ++run)
    for (uint8_t b : {0xFF, 0xFF, 0x01, 0x00}) c.push_back(b);  // 20 runs of 255 words: 5100 > 4096
  for (int i = 0; i < 6; ++i) c.push_back(0);
  SetLength(c, static_cast<uint32_t>(c.size() - 6));
  machine_.ClearIoLog();
  EXPECT_EQ(StartWith(c), STATUS_NO_SUCH_DEVICE);
  EXPECT_TRUE(Logged(kLogStartFailed + 0x0002));
  EXPECT_LE(RamWrites(), 4096u + 64u) << "no word past the 8192 bytes of RAM (and the 40 kept words)";
}

}  // namespace
}  // namespace sarnel::testing
