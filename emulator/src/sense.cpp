#include "emulator/sense.h"

namespace emulator {

std::array<uint8_t, 18> Sense::Bytes() const {
  std::array<uint8_t, 18> b{};
  b[0] = static_cast<uint8_t>(0x70 | (valid ? 0x80 : 0));
  b[2] = static_cast<uint8_t>((key & 0x0F) | (endOfMedium ? 0x40 : 0));
  b[3] = static_cast<uint8_t>(information >> 24);
  b[4] = static_cast<uint8_t>(information >> 16);
  b[5] = static_cast<uint8_t>(information >> 8);
  b[6] = static_cast<uint8_t>(information);
  b[7] = 10;  // additional sense length
  b[12] = asc;
  b[13] = ascq;
  return b;
}

Sense Sense::Parse(const uint8_t* b) {
  Sense s;
  s.valid = (b[0] & 0x80) != 0;
  s.key = b[2] & 0x0F;
  s.endOfMedium = (b[2] & 0x40) != 0;
  s.information = (uint32_t{b[3]} << 24) | (uint32_t{b[4]} << 16) | (uint32_t{b[5]} << 8) | b[6];
  s.asc = b[12];
  s.ascq = b[13];
  return s;
}

}  // namespace emulator
