// Firmware files "*.qxn" of the firmware-update component: one component's firmware image in a
// small container, all numbers little-endian:
//   offset  0  4 bytes  "QXNF"
//           4  1 byte   container version (1)
//           5  1 byte   component id, 0 to 5 (main firmware, boot code, CPLD, imaging FPGA,
//                       host FPGA, camera interface FPGA)
//           6  2 bytes  zero
//           8 16 bytes  version text: printable ASCII, at least one character, NUL-padded
//          24  4 bytes  payload length, 1 to kMaxPayload
//          28  n bytes  payload
//        28+n  4 bytes  CRC-32 (IEEE) of every byte before it
// The file is exactly 32 + n bytes long. The reader takes nothing on trust: every field is
// checked before it is used and it never reads more than the largest file can hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qxn {

inline constexpr char kMagic[4] = {'Q', 'X', 'N', 'F'};
inline constexpr uint8_t kContainerVersion = 1;
inline constexpr uint8_t kComponentCount = 6;
inline constexpr size_t kVersionField = 16;
inline constexpr size_t kHeaderSize = 28;
inline constexpr size_t kChecksumSize = 4;
inline constexpr uint32_t kMaxPayload = 4u << 20;
inline constexpr size_t kMaxFileSize = kHeaderSize + kMaxPayload + kChecksumSize;

struct FirmwareImage {
  uint8_t component = 0;
  std::string version;
  std::vector<uint8_t> payload;
};

enum class ReadResult {
  Ok,
  CannotOpen,  // the file is missing or unreadable
  Corrupt,     // not a firmware file, a field out of range, or the wrong size
  Checksum,    // a well-formed file whose checksum does not match
};

// CRC-32 (the IEEE polynomial, as zip uses it), continued from `crc` (0 to start).
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// Reads a firmware file held in memory.
ReadResult ParseFirmware(std::span<const uint8_t> bytes, FirmwareImage* image);
// Reads a firmware file by its path on this machine.
ReadResult ReadFirmwareFile(const std::string& path, FirmwareImage* image);

// The bytes of a firmware file for the image; empty when the image cannot be stored (component
// out of range, version empty, too long or not printable, payload empty or too large).
std::vector<uint8_t> BuildFirmware(const FirmwareImage& image);

}  // namespace qxn
