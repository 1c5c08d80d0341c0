// A small host for the chip tests: register access through the machine's I/O space, a loader
// that starts the RISC, and hand-built carriers and request records in the arena.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "emulator/scsibus/devices.h"
#include "emulator/ultrawide/chip.h"
#include "emulator/ultrawide/microcode.h"

namespace emulator::ultrawide::testing {

struct Host {
  explicit Host(ChipOptions o = {}) : bus(std::make_shared<scsibus::Bus>()) {
    chip = std::make_unique<UltraWideChip>(machine, bus, o);
  }

  uint16_t base() const { return chip->options().ioBase; }
  uint32_t In(uint32_t r, unsigned w) { return machine.In(static_cast<uint16_t>(base() + r), w); }
  void Out(uint32_t r, unsigned w, uint32_t v) { machine.Out(static_cast<uint16_t>(base() + r), w, v); }
  uint16_t Ram(uint16_t a) {
    Out(reg::kRamAddress, 2, a);
    return static_cast<uint16_t>(In(reg::kRamData, 2));
  }
  void SetRam(uint16_t a, uint16_t v) {
    Out(reg::kRamAddress, 2, a);
    Out(reg::kRamData, 2, v);
  }

  // Posts an idle command as the driver does: status cleared, parameter, code, doorbell 2.
  void PostIdle(uint16_t code, uint32_t parameter) {
    SetRam(0xA4, 0);
    SetRam(0xA8, static_cast<uint16_t>(parameter));
    SetRam(0xAA, static_cast<uint16_t>(parameter >> 16));
    SetRam(0xA6, code);
    Out(reg::kDoorbell, 1, 2);
  }

  // Loads an image through the window, writes the code sum, the SCSI id and the queues, and
  // runs the RISC at the code start.
  void Start(const Microcode& m, uint8_t id = 7, bool rightSum = true) {
    const Expanded e = *ExpandMicrocode(m.container);
    Out(reg::kRamAddress, 2, 0);
    for (uint16_t w : e.words) Out(reg::kRamData, 2, w);
    SetRam(kCodeSumAddress, static_cast<uint16_t>(CodeSum(e.words) + (rightSum ? 0 : 1)));
    SetRam(0xAC, 0x2450 | id);
    carriers = static_cast<uint8_t*>(machine.Allocate(kCarriers * 16, scsiport::BlockKind::Uncached));
    stopper = 0;
    response = 1;
    freeNext = 2;
    SetRam(0x160, static_cast<uint16_t>(Phys(stopper)));
    SetRam(0x162, static_cast<uint16_t>(Phys(stopper) >> 16));
    SetRam(0x164, static_cast<uint16_t>(Phys(response)));
    SetRam(0x166, static_cast<uint16_t>(Phys(response) >> 16));
    Out(reg::kRiscStart, 2, e.words[kCodeStartAddress / 2]);
    Out(reg::kRiscControl, 2, kRiscRun);
  }

  uint32_t PhysOf(const void* p) {
    uint32_t phys = 0, run = 0;
    EXPECT_TRUE(machine.Translate(p, 1, &phys, &run));
    return phys;
  }
  uint32_t Phys(int carrier) { return PhysOf(carriers + 16 * carrier); }
  static uint32_t Get(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
  static void Put(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

  // A request record with its CDB, data and sense buffers.
  struct Request {
    uint8_t* record;
    uint8_t* data;
    uint8_t* sense;
  };
  Request MakeRequest(uint8_t target, std::vector<uint8_t> cdb, uint32_t count, uint8_t control,
                      uint8_t senseLength = 18) {
    Request r{static_cast<uint8_t*>(machine.Allocate(0x60, scsiport::BlockKind::SrbExtension)),
              count ? static_cast<uint8_t*>(machine.Allocate(count)) : nullptr,
              static_cast<uint8_t*>(machine.Allocate(32, scsiport::BlockKind::Sense))};
    r.record[0] = control;
    r.record[2] = target;
    if (count) Put(r.record + 0x04, PhysOf(r.data));
    Put(r.record + 0x08, count);
    Put(r.record + 0x0C, PhysOf(r.sense));
    r.record[0x15] = senseLength;
    r.record[0x16] = static_cast<uint8_t>(cdb.size());
    std::memcpy(r.record + 0x1C, cdb.data(), cdb.size());
    Put(r.record + 0x2C, PhysOf(r.record));
    Put(r.record + 0x34, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(r.record)));
    return r;
  }

  // Queues a request as the driver does: the stopper takes it, a free carrier becomes the
  // stopper, and the doorbell rings.
  void Queue(const Request& r) {
    const int fresh = freeNext++;
    uint8_t* s = carriers + 16 * stopper;
    Put(carriers + 16 * fresh + 12, 0);
    Put(r.record + 0x10, Phys(stopper));
    Put(s + 8, PhysOf(r.record));
    Put(s + 12, Phys(fresh));
    stopper = fresh;
    if (chip->options().chipType == 3) {
      Out(reg::kStopper, 4, Phys(fresh));
    } else {
      Out(reg::kDoorbell, 1, 1);
    }
  }

  // Runs the clock until the line rises (bounded), acknowledges, and takes the responses:
  // cookies with their flags.
  struct Response {
    uint32_t cookie;
    uint32_t flags;
  };
  std::vector<Response> Wait(uint64_t limitUs = 2'000'000) {
    const unsigned line = chip->options().interruptLine;
    for (uint64_t t = 0; t < limitUs && !machine.LineRaised(line); t += 10) machine.Advance(10);
    std::vector<Response> out;
    if (!machine.LineRaised(line)) return out;
    EXPECT_NE(In(reg::kStatus, 1) & 0x07, 0u);
    for (int guard = 0; guard < kCarriers; ++guard) {
      uint8_t* head = nullptr;
      for (int i = 0; i < kCarriers; ++i)
        if (Phys(i) == headPhys()) head = carriers + 16 * i;
      const uint32_t next = Get(head + 12);
      if (!(next & kResponseDone)) break;
      out.push_back({Get(head + 8), next & 0xF});
      responseHead = next & ~0xFu;
    }
    return out;
  }
  uint32_t headPhys() {
    if (responseHead == 0) responseHead = Phys(response);
    return responseHead;
  }

  static constexpr int kCarriers = 64;
  scsiport::Machine machine;
  std::shared_ptr<scsibus::Bus> bus;
  std::unique_ptr<UltraWideChip> chip;
  uint8_t* carriers = nullptr;
  int stopper = 0, response = 1, freeNext = 2;
  uint32_t responseHead = 0;
};

}  // namespace emulator::ultrawide::testing
