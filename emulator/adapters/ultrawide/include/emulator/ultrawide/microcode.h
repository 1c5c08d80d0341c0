// Synthetic microcode images for the Ultra-Wide chips, in the container the driver loads: a table
// of 253 little-endian words, a byte stream that expands to the RAM image (0xFF n lo hi: a word n
// times; 0xFE lo hi: one word; any other byte b: table word b), then the 16-bit length of table
// and stream and the 32-bit sum of every word the stream produces.
//
// The words the chip model recognises: word 0 the signature, word 1 the chip type, word 2 the
// version (major in bits 12-15, minor in bits 8-11), and at byte addresses 0x28 and 0x2A the
// code section's start and end (end exclusive: the code sum covers the words from start up to,
// not including, end).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace emulator::ultrawide {

constexpr size_t kTableWords = 253;
constexpr size_t kStreamStart = kTableWords * 2;  // byte 506
constexpr uint16_t kMicrocodeSignature = 0x5557;
constexpr uint16_t kCodeStartAddress = 0x28;  // RAM words holding the code section's bounds
constexpr uint16_t kCodeEndAddress = 0x2A;
constexpr uint16_t kCodeSumAddress = 0x2C;

// What a generated image of a chip type looks like.
struct ImageShape {
  uint32_t imageLength;  // table and stream in bytes
  uint32_t words;        // words the stream produces
  uint32_t ramBytes;     // the chip's RAM, which the driver pads the load to
};
// Chip types 1 to 3; nullopt for any other.
std::optional<ImageShape> ShapeOf(uint8_t chipType);
uint16_t DefaultVersion(uint8_t chipType);

// A container: image bytes followed by length (2 bytes) and checksum (4 bytes).
struct Microcode {
  std::vector<uint8_t> container;
  std::span<const uint8_t> Image() const;
  uint16_t StoredLength() const;
  uint32_t StoredChecksum() const;
};

// The one generator: an image for the chip type with the version word given.
Microcode GenerateMicrocode(uint8_t chipType, uint16_t version = 0);

// Expands a container's stream as the driver does. Nullopt for a container too short for its
// table, a stored length past the data, or a code cut off before its operands.
struct Expanded {
  std::vector<uint16_t> words;
  uint32_t sum = 0;  // 32-bit sum of the words
};
std::optional<Expanded> ExpandMicrocode(std::span<const uint8_t> container);

// The 16-bit sum of the code section of an expanded image (what the driver writes at 0x2C).
uint16_t CodeSum(std::span<const uint16_t> words);

// C++ source holding the containers of the three chip types (default versions) as byte arrays
// named <name>1, <name>2 and <name>3, for a driver that carries the images in its own data. The
// build runs the generator program (ultrawide_microcode) to write it.
std::string MicrocodeSource(const std::string& name);

}  // namespace emulator::ultrawide
