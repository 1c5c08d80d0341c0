// The scanner's inner state, shared by the command handlers of the emulator's source files.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "emulator/scanner.h"

namespace emulator {

// Big-endian helpers for the wire fields.
inline uint16_t GetBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t GetBe24(const uint8_t* p) { return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]; }
inline uint32_t GetBe32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
inline void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

struct FaultSlot {
  Fault fault;
  uint32_t seen = 0;
  uint32_t acted = 0;
};

// The result of a handler: a status, the in-phase and the sense it leaves pending.
struct Outcome {
  uint8_t status = kStatusGood;
  std::vector<uint8_t> data;
  Sense sense;
  static Outcome Good() { return {}; }
  static Outcome Data(std::vector<uint8_t> bytes) {
    Outcome o;
    o.data = std::move(bytes);
    return o;
  }
  static Outcome Check(const Sense& s) {
    Outcome o;
    o.status = kStatusCheckCondition;
    o.sense = s;
    return o;
  }
};

struct Command {
  Transport transport;
  std::span<const uint8_t> cdb;  // at least 16 bytes, zero-padded
  std::span<const uint8_t> dataOut;
  uint32_t allocation;  // the in-phase length the CDB announces
};

struct Scanner::State {
  Sense pending;
  bool unitAttention = false;
  bool connected = true;
  std::vector<FaultSlot> faults;
  std::vector<CommandRecord> records;
};

// Handlers of the command groups (one source file each).
void InitCommandSet(Scanner::State& state, const ScannerConfig& config);
// The 1-based number of the page being delivered, 0 outside a page.
uint32_t CurrentPage(const Scanner::State& state);
// Every command but TEST UNIT READY, REQUEST SENSE and INQUIRY.
Outcome HandleCommand(Scanner::State& state, const ScannerConfig& config, const Command& command, bool wrongHeader);
Outcome HandleInquiry(const ScannerConfig& config, const Command& command);
std::vector<uint8_t> InquiryPage(const ScannerConfig& config, uint8_t page);

}  // namespace emulator
