// The generated microcode images: container shape, stream codes, word counts and checksums.
#include <gtest/gtest.h>

#include <string>

#include "emulator/ultrawide/microcode.h"

namespace emulator::ultrawide {
namespace {

TEST(Microcode, EachTypeDecodesToItsWordCountAndChecksum) {
  for (uint8_t type = 1; type <= 3; ++type) {
    SCOPED_TRACE(int{type});
    const ImageShape shape = *ShapeOf(type);
    const Microcode m = GenerateMicrocode(type);
    ASSERT_EQ(m.container.size(), shape.imageLength + 6u);
    EXPECT_EQ(m.StoredLength(), shape.imageLength);
    const std::optional<Expanded> e = ExpandMicrocode(m.container);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->words.size(), shape.words);
    uint32_t sum = 0;
    for (uint16_t w : e->words) sum += w;
    EXPECT_EQ(sum, m.StoredChecksum());
    EXPECT_EQ(e->sum, sum);
    EXPECT_EQ(e->words[0], kMicrocodeSignature);
    EXPECT_EQ(e->words[1], type);
    EXPECT_EQ(e->words[2], DefaultVersion(type));
    const uint16_t start = e->words[kCodeStartAddress / 2], end = e->words[kCodeEndAddress / 2];
    EXPECT_LT(start, end);
    EXPECT_LE(end, shape.words * 2u);
    EXPECT_GE(start, 0x180u);  // past the RAM variables
  }
}

TEST(Microcode, StreamUsesAllThreeCodes) {
  const Microcode m = GenerateMicrocode(2);
  size_t runs = 0, literals = 0, references = 0;
  for (size_t p = kStreamStart; p < m.StoredLength();) {
    if (m.container[p] == 0xFF) {
      ++runs;
      p += 4;
    } else if (m.container[p] == 0xFE) {
      ++literals;
      p += 3;
    } else {
      ++references;
      p += 1;
    }
  }
  EXPECT_GT(runs, 0u);
  EXPECT_GT(literals, 0u);
  EXPECT_GT(references, kTableWords);
}

TEST(Microcode, VersionIsSettableAndChangesTheSum) {
  const Microcode a = GenerateMicrocode(1, 0x3100), b = GenerateMicrocode(1, 0x2800);
  EXPECT_EQ(ExpandMicrocode(a.container)->words[2], 0x3100);
  EXPECT_EQ(ExpandMicrocode(b.container)->words[2], 0x2800);
  EXPECT_NE(a.StoredChecksum(), b.StoredChecksum());
  EXPECT_EQ(a.container.size(), b.container.size());
}

TEST(Microcode, BrokenContainersAreRefused) {
  Microcode m = GenerateMicrocode(3);
  EXPECT_FALSE(ExpandMicrocode(std::span<const uint8_t>(m.container).first(100)));
  std::vector<uint8_t> cut = m.container;
  cut[cut.size() - 6] = 0xFF;  // stored length past the data
  cut[cut.size() - 5] = 0xFF;
  EXPECT_FALSE(ExpandMicrocode(cut));
  std::vector<uint8_t> tail(m.container.begin(), m.container.begin() + kStreamStart);
  tail.push_back(0xFF);  // a run code without its operands
  tail.push_back(2);
  const uint16_t length = static_cast<uint16_t>(tail.size());
  tail.insert(tail.end(), {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 0, 0, 0});
  EXPECT_FALSE(ExpandMicrocode(tail));
  EXPECT_TRUE(GenerateMicrocode(4).container.empty());
}

}  // namespace
}  // namespace emulator::ultrawide

namespace emulator::ultrawide {
namespace {

// The source text holds each container byte for byte.
TEST(Microcode, SourceTextHoldsTheContainers) {
  const std::string text = MicrocodeSource("kImage");
  for (uint8_t type = 1; type <= 3; ++type) {
    SCOPED_TRACE(int{type});
    const Microcode m = GenerateMicrocode(type);
    const std::string head = "kImage" + std::to_string(type) + "[" + std::to_string(m.container.size()) + "] = {";
    size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    at += head.size();
    const size_t end = text.find("};", at);
    ASSERT_NE(end, std::string::npos);
    std::vector<uint8_t> bytes;
    for (size_t p = text.find("0x", at); p != std::string::npos && p < end; p = text.find("0x", p + 2))
      bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(p, 4), nullptr, 16)));
    EXPECT_EQ(bytes, m.container);
  }
}

}  // namespace
}  // namespace emulator::ultrawide
