// Sense data of the scanner: the 18-byte fixed format that REQUEST SENSE returns and that the
// SCSI class driver's autosense copies to the host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace emulator {

struct Sense {
  uint8_t key = 0;           // low four bits of byte 2
  uint8_t asc = 0;           // byte 12
  uint8_t ascq = 0;          // byte 13
  bool valid = false;        // byte 0 bit 7: the information field holds a residue
  bool endOfMedium = false;  // byte 2 bit 6: the page ended
  uint32_t information = 0;  // bytes 3-6, big-endian

  static Sense Triple(uint8_t key, uint8_t asc, uint8_t ascq) {
    Sense s;
    s.key = key;
    s.asc = asc;
    s.ascq = ascq;
    return s;
  }
  // End of a page: no sense key, the end-of-medium bit, and the residue of the READ.
  static Sense EndOfPage(uint32_t residue) {
    Sense s;
    s.valid = true;
    s.endOfMedium = true;
    s.information = residue;
    return s;
  }
  bool IsNone() const { return key == 0 && asc == 0 && ascq == 0 && !endOfMedium && !valid; }
  std::array<uint8_t, 18> Bytes() const;
  static Sense Parse(const uint8_t* bytes);
  bool operator==(const Sense&) const = default;
};

constexpr size_t kSenseLength = 18;

// Sense triples the scanner itself reports (the rest come from fault scripts).
namespace sense {
inline const Sense kNone{};
inline Sense InvalidCommand() { return Sense::Triple(0x05, 0x20, 0x00); }
inline Sense InvalidField() { return Sense::Triple(0x05, 0x24, 0x00); }
inline Sense InvalidParameter() { return Sense::Triple(0x05, 0x26, 0x00); }
inline Sense InvalidSequence() { return Sense::Triple(0x05, 0x2C, 0x00); }
inline Sense PaperEmpty() { return Sense::Triple(0x03, 0xD0, 0x03); }
inline Sense EndOfJob() { return Sense::Triple(0x03, 0xD0, 0x06); }
inline Sense PaperJam() { return Sense::Triple(0x03, 0xD0, 0x01); }
inline Sense CoverOpen() { return Sense::Triple(0x02, 0xD0, 0x01); }
inline Sense PowerReset() { return Sense::Triple(0x06, 0xD0, 0x01); }
// A firmware image whose bytes do not add up to the checksum its first block announced.
inline Sense FirmwareChecksum() { return Sense::Triple(0x04, 0xD4, 0x01); }
}  // namespace sense

}  // namespace emulator
