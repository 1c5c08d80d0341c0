// A small host adapter chip for the port library's tests, driven by the test miniport.
//
// Registers (offsets from the chip's base):
//   0x00 byte  read   identity 0x5A
//   0x01 byte  read   status: bit 0 = interrupt pending; write 1 acknowledges
//   0x04 dword write  doorbell: physical address of a request record
//   0x08 dword read   cookie of the next finished request (0 = none)
//   0x0C byte  write  1 resets the chip (drops all work; ready again after readyAfterUs)
//   0x0D byte  read   1 when the chip is ready
//   0x0E byte  read   the interrupt line the chip is wired to (EISA boards report it)
// Request record (read and written by DMA):
//   0x00 cookie (32), 0x04 target, 0x05 LUN, 0x06 operation code, 0x07 flags (bit 0 data in),
//   0x08 total byte count (32), 0x0C segment count (32), 0x10 status written back (1 good,
//   2 no device, 3 busy), 0x14 residual (32), 0x20 up to 16 segments {physical (32), length (32)}.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "scsiport/machine.h"

namespace scsiport::testing {

constexpr uint32_t kRecordSize = 0xA0;
constexpr unsigned kMaxSegments = 16;

class TestChip : public IoDevice {
 public:
  struct Seen {
    uint64_t timeUs;
    uint8_t target, lun, opcode;
    std::vector<std::pair<uint32_t, uint32_t>> segments;
  };

  TestChip(Machine& m, uint16_t base, unsigned line) : m_(m), line_(line) { m_.MapIo(base, 0x10, this); }
  ~TestChip() override {
    m_.SetLine(line_, this, false);
    m_.UnmapIo(this);
  }

  uint32_t presentTargets = 0x01;
  uint64_t latencyUs = 100;
  uint64_t readyAfterUs = 0;
  unsigned busyAnswers = 0;
  bool hang = false;
  std::vector<Seen> seen;
  unsigned dmaFailures = 0;
  unsigned resets = 0;

  uint32_t IoRead(uint32_t offset, unsigned width) override {
    switch (offset) {
      case 0x00:
        return 0x5A;
      case 0x01:
        return pending_ ? 1 : 0;
      case 0x08:
        if (width == 4 && !done_.empty()) {
          uint32_t cookie = done_.front();
          done_.pop_front();
          return cookie;
        }
        return 0;
      case 0x0D:
        return m_.Now() >= readyAt_ ? 1 : 0;
      case 0x0E:
        return line_;
      default:
        return 0xFFFFFFFFu;
    }
  }

  void IoWrite(uint32_t offset, unsigned width, uint32_t value) override {
    if (offset == 0x01 && (value & 1)) {
      if (done_.empty()) SetPending(false);
    } else if (offset == 0x04 && width == 4) {
      Doorbell(value);
    } else if (offset == 0x0C && (value & 1)) {
      ++resets;
      ++generation_;
      done_.clear();
      SetPending(false);
      readyAt_ = m_.Now() + readyAfterUs;
    }
  }

 private:
  void SetPending(bool on) {
    pending_ = on;
    m_.SetLine(line_, this, on);
  }

  void Doorbell(uint32_t record) {
    uint8_t header[0x20];
    if (!m_.DmaRead(record, header, sizeof header)) {
      ++dmaFailures;
      return;
    }
    Seen s{m_.Now(), header[4], header[5], header[6], {}};
    uint32_t count;
    std::memcpy(&count, header + 0x0C, 4);
    for (uint32_t i = 0; i < count && i < kMaxSegments; ++i) {
      uint32_t seg[2];
      if (!m_.DmaRead(record + 0x20 + 8 * i, seg, 8)) {
        ++dmaFailures;
        return;
      }
      s.segments.emplace_back(seg[0], seg[1]);
    }
    seen.push_back(s);
    if (hang) return;
    uint32_t cookie;
    std::memcpy(&cookie, header, 4);
    bool dataIn = header[7] & 1;
    uint64_t generation = generation_;
    m_.Schedule(m_.Now() + latencyUs, [this, record, cookie, s, dataIn, generation] {
      if (generation != generation_) return;  // reset since
      Finish(record, cookie, s, dataIn);
    });
  }

  void Finish(uint32_t record, uint32_t cookie, const Seen& s, bool dataIn) {
    uint8_t status = 1;
    uint32_t moved = 0, total = 0;
    for (const auto& seg : s.segments) total += seg.second;
    if (!(presentTargets >> s.target & 1) || s.lun != 0) {
      status = 2;
    } else if (busyAnswers) {
      --busyAnswers;
      status = 3;
    } else if (dataIn) {
      std::vector<uint8_t> data(total);
      for (uint32_t i = 0; i < total; ++i) data[i] = static_cast<uint8_t>(i);
      if (s.opcode == 0x12) {
        static const char kInquiry[] = "\x06\x00\x02\x02\x1F\x00\x00\x10PLEXARISTEST CHIP TARGET  1.00";
        data.assign(kInquiry, kInquiry + std::min<size_t>(36, sizeof kInquiry - 1));
        data.resize(std::min<uint32_t>(total, 36));
      }
      for (const auto& seg : s.segments) {
        uint32_t n = std::min<uint32_t>(seg.second, static_cast<uint32_t>(data.size()) - moved);
        if (n && !m_.DmaWrite(seg.first, data.data() + moved, n)) ++dmaFailures;
        moved += n;
      }
    }
    uint32_t residual = status == 1 && dataIn ? total - moved : 0;
    m_.DmaWrite(record + 0x10, &status, 1);
    m_.DmaWrite(record + 0x14, &residual, 4);
    done_.push_back(cookie);
    SetPending(true);
  }

  Machine& m_;
  unsigned line_;
  bool pending_ = false;
  std::deque<uint32_t> done_;
  uint64_t generation_ = 0;
  uint64_t readyAt_ = 0;
};

}  // namespace scsiport::testing
