// Command blocks and a small initiator for the bus tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "emulator/scsibus/bus.h"
#include "emulator/scsibus/devices.h"

namespace emulator::scsibus::testing {

constexpr uint8_t kHost = 7;

inline std::vector<uint8_t> Cdb6(uint8_t op, uint32_t lba, uint8_t length, uint8_t byte1 = 0) {
  return {op,
          static_cast<uint8_t>(byte1 | ((lba >> 16) & 0x1F)),
          static_cast<uint8_t>(lba >> 8),
          static_cast<uint8_t>(lba),
          length,
          0};
}
inline std::vector<uint8_t> Cdb10(uint8_t op, uint32_t lba, uint16_t length, uint8_t byte1 = 0) {
  return {op, byte1, static_cast<uint8_t>(lba >> 24), static_cast<uint8_t>(lba >> 16), static_cast<uint8_t>(lba >> 8),
          static_cast<uint8_t>(lba), 0, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0};
}
inline std::vector<uint8_t> InquiryCdb(uint8_t allocation) { return {0x12, 0, 0, 0, allocation, 0}; }
inline std::vector<uint8_t> TestUnitReady() { return {0x00, 0, 0, 0, 0, 0}; }

// An untagged nexus without disconnection.
inline Nexus At(uint8_t target, uint8_t initiator = kHost) {
  Nexus n;
  n.initiator = initiator;
  n.target = target;
  return n;
}

inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return v;
}

// One command through the whole bus sequence, with an in-buffer of `inSize` bytes.
struct Result {
  Exchange ex;
  std::vector<uint8_t> in;
};
inline Result Send(Bus& bus, uint8_t target, const std::vector<uint8_t>& cdb, const std::vector<uint8_t>& out = {},
                  size_t inSize = 0, bool autosense = true, std::optional<Tag> tag = std::nullopt, uint8_t lun = 0) {
  Result r;
  r.in.resize(inSize);
  r.ex = bus.Run(Nexus{kHost, target, lun, tag, tag.has_value()}, cdb, out, r.in, autosense);
  r.in.resize(std::min<size_t>(r.ex.moved, inSize));
  return r;
}

inline std::array<uint8_t, 3> SenseKey(const std::vector<uint8_t>& sense) {
  if (sense.size() < 14) return {0xFF, 0xFF, 0xFF};
  return {static_cast<uint8_t>(sense[2] & 0x0F), sense[12], sense[13]};
}

}  // namespace emulator::scsibus::testing
