// The bus's own records of targets, commands and the connection in progress.
#pragma once

#include "emulator/scsibus/bus.h"

namespace emulator::scsibus {

// A command from its command phase until its status went out (or it was dropped).
struct Bus::Task {
  uint64_t arrival = 0;
  uint8_t initiator = 0;
  uint8_t lun = 0;
  std::optional<Tag> tag;
  std::vector<uint8_t> cdb;
  uint32_t outWanted = 0;          // bytes the target asks for in the out-phase
  std::vector<uint8_t> dataOut;    // out-data received so far
  std::vector<uint8_t> dataIn;     // what the target has for the in-phase
  size_t inOffset = 0;             // in-data sent so far
  uint8_t status = kGood;
  BusPhase resume = BusPhase::Status;  // the phase it goes on with after a reconnection
  bool immediate = false;          // answered at once, without disconnecting (queue full, busy)
  bool neverEnds = false;
  bool parity = false;
  bool vanished = false;
  std::optional<uint32_t> shortData;
  uint32_t overrun = 0;
  std::optional<Target::Answer> forced;  // a scripted answer, given after the out-phase
  std::shared_ptr<CommandRecord> record;
};

// A target at an id with the state the bus keeps for it.
struct Bus::Slot {
  std::shared_ptr<Target> target;
  std::deque<std::shared_ptr<Task>> queue;  // disconnected commands
  std::array<std::optional<Sense>, kBusIds> attention;  // unit attention per initiator
  std::array<Sense, kBusIds> held{};        // sense held per initiator after CHECK CONDITION
  std::array<bool, kBusIds> negotiated{};   // a negotiation took place since the last reset

  uint8_t WidthCap() const {
    const uint8_t f = target->settings().inquiry.flags7;
    return (f & kInquiryWide32) ? 2 : (f & kInquiryWide16) ? 1 : 0;
  }
  bool Sync() const { return (target->settings().inquiry.flags7 & kInquirySync) != 0; }
  bool Tagged() const { return (target->settings().inquiry.flags7 & kInquiryCmdQue) != 0; }
  bool Ppr() const { return (target->settings().inquiry.byte56 & kInquiryClockingDt) != 0; }
};

struct Bus::Connection {
  explicit Connection(const Nexus& n)
      : target(n.target), initiator(n.initiator), lun(n.lun), tag(n.tag), disconnect(n.disconnect) {}
  uint8_t target = 0;
  uint8_t initiator = 0;
  uint8_t lun = 0;
  std::optional<Tag> tag;
  bool disconnect = false;
  BusPhase phase = BusPhase::Command;
  std::shared_ptr<Task> task;
  Pending sent = Pending::None;  // the target's negotiation message awaiting the initiator's answer
  bool opening = false;          // ... which the target sent of its own accord
  bool hung = false;
};

}  // namespace emulator::scsibus
