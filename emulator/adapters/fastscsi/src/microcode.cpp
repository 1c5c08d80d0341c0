// The running microcode's side of the request queue in chip RAM: it takes the blocks the host
// marks queued, runs each on the SCSI bus (negotiation messages, command, data through the
// block's segments with the split READ tail and the overrun buffer, status, autosense), links
// finished blocks behind the done tail and interrupts; it halts for the host with a code at RAM
// 0x40 and the block at 0x4D, and answers the stop and run handshake at RAM 0x36.
#include <algorithm>

#include "emulator/adapters/fastscsi/chip.h"

namespace emulator::fastscsi {

namespace {

constexpr uint32_t kQueueBase = 0x4000;
constexpr uint32_t kBlockBytes = 0x40;

// Head block fields.
constexpr uint32_t kForward = 0x00;
constexpr uint32_t kStatus = 0x02;
constexpr uint32_t kControl = 0x04;
constexpr uint32_t kSgBlocks = 0x05;
constexpr uint32_t kTargetBit = 0x06;
constexpr uint32_t kLun = 0x07;
constexpr uint32_t kData = 0x08;
constexpr uint32_t kCount = 0x0C;
constexpr uint32_t kSenseAddress = 0x10;
constexpr uint32_t kSenseLength = 0x14;
constexpr uint32_t kSplit = 0x15;
constexpr uint32_t kTargetIndex = 0x1A;
constexpr uint32_t kCdbLength = 0x1C;
constexpr uint32_t kTag = 0x1D;
constexpr uint32_t kDone = 0x20;
constexpr uint32_t kHostStatus = 0x21;
constexpr uint32_t kScsiStatus = 0x22;
constexpr uint32_t kCdb = 0x24;
constexpr uint32_t kResidualHigh = 0x34;
constexpr uint32_t kResidualLow = 0x3C;
// Scatter-gather block fields.
constexpr uint32_t kSgHead = 0x05;
constexpr uint32_t kSgCount = 0x06;
constexpr uint32_t kSgEntries = 0x08;
constexpr uint32_t kSgPerBlock = 7;

constexpr uint8_t kQueued = 0x01;
constexpr uint8_t kAborted = 0x40;
constexpr uint8_t kFinished = 0x80;
constexpr uint8_t kControlSgBlock = 0x02;
constexpr uint8_t kControlList = 0x04;
constexpr uint8_t kControlOutShort = 0x08;  // the target wanted more out-data than the block gave
constexpr uint8_t kControlMessage = 0x40;
constexpr uint8_t kTagSimple = 0x20;
constexpr uint8_t kTagAsyncFix = 0x0C;
constexpr uint8_t kTagSplit = 0x10;
constexpr uint8_t kAsyncFixSync = 0x41;

constexpr uint16_t kMessageOut = 0x00;
constexpr uint16_t kMessageIn = 0x08;
constexpr uint16_t kOverrunAddress = 0x38;
constexpr uint16_t kHandshake = 0x36;
constexpr uint16_t kHaltCode = 0x40;
constexpr uint16_t kTaggedMask = 0x4A;
constexpr uint16_t kTagAbleMask = 0x53;
constexpr uint16_t kHaltBlock = 0x4D;
constexpr uint16_t kMaxBlocks = 0x49;
constexpr uint16_t kDisconnectMask = 0x52;
constexpr uint16_t kDoneTail = 0x5A;
constexpr uint16_t kDoneEnd = 0x64;

constexpr uint8_t kHandshakeStop = 0x01;
constexpr uint8_t kHandshakeStopped = 0x02;
constexpr uint8_t kHandshakeAbort = 0x10;
constexpr uint8_t kHandshakeReset = 0x20;
constexpr uint8_t kHandshakeRegister = 0x41;

constexpr unsigned kMaxMessageRounds = 4;
constexpr uint32_t kOverrunChunk = 0x40;
constexpr uint32_t kMaxOverrunChunks = 1u << 18;  // 16 MB drained at most

uint32_t BlockAddress(uint32_t n) { return kQueueBase + kBlockBytes * n; }
uint64_t Us(uint64_t ns) { return ns / 1000 + 1; }

uint16_t ReadWord(const std::vector<uint8_t>& ram, uint32_t at) {
  return at + 1 < ram.size() ? static_cast<uint16_t>(ram[at] | ram[at + 1] << 8) : 0xFFFF;
}

uint32_t ReadDword(const std::vector<uint8_t>& ram, uint32_t at) {
  return ReadWord(ram, at) | static_cast<uint32_t>(ReadWord(ram, at + 2)) << 16;
}

}  // namespace

enum class FastChip::Stage : uint8_t { Select, Messages, Command, Reselect, Data, Status, RetryFull, AsyncOff, Final };

struct FastChip::Active {
  struct Segment {
    uint32_t physical, bytes;
  };
  uint8_t block = 0;
  uint8_t target = 0, lun = 0, targetIndex = 0;
  Stage stage = Stage::Select;
  std::vector<Segment> segments;
  std::vector<uint8_t> sgBlocks;  // the block numbers of its scatter-gather blocks
  uint32_t total = 0;
  uint8_t split = 0;
  uint32_t tailAddress = 0;
  uint32_t moved = 0;
  uint32_t residualKept = 0;  // of the command, while its REQUEST SENSE runs
  unsigned rounds = 0;
  bool senseRun = false;  // the REQUEST SENSE after CHECK CONDITION
  bool asyncFix = false;  // ran with the asynchronous setting the host put in
  bool waitingReselect = false;
  bool inOverrun = false, outShort = false, parity = false, dmaFault = false;
  uint8_t done = 1, hostStatus = 0, scsiStatus = 0;
  size_t record = 0;
};

FastChip::FastChip(scsiport::Machine& machine, uint16_t base, uint8_t v, bool extendedRam,
                   std::shared_ptr<scsibus::Bus> bus)
    : version(v), ram(extendedRam ? kRamSize : kBaseRamSize, 0), bus_(std::move(bus)), m_(machine), base_(base) {
  m_.MapIo(base, 0x10, this);
}

// The microcode's state is complete here, so the chip is made and destroyed here.
FastChip::~FastChip() {
  *alive_ = false;
  if (irqLine) m_.SetLine(irqLine, this, false);
  m_.UnmapIo(this);
}

void FastChip::Later(uint64_t us, void (FastChip::*step)()) {
  std::weak_ptr<bool> alive = alive_;
  const uint64_t epoch = epoch_;
  m_.Schedule(m_.Now() + us, [this, alive, epoch, step] {
    const std::shared_ptr<bool> a = alive.lock();
    if (!a || !*a || epoch != epoch_) return;
    (this->*step)();
    UpdateLine();
  });
}

void FastChip::UpdateLine() {
  if (!irqLine) return;
  const bool raised = (configLow & 0x20) && (intPending_ || resetLatch_ || DoneWaiting());
  m_.SetLine(irqLine, this, raised);
}

bool FastChip::DoneWaiting() const {
  const uint32_t m = RamByte(kMaxBlocks);
  const uint32_t tail = RamWord(kDoneTail);
  if (m == 0 || tail == 0 || tail > m + 3) return false;
  const uint32_t next = RamByte(BlockAddress(tail) + kForward);
  return next != 0 && next != 0xFF && next <= m + 3;
}

void FastChip::ResetMicrocode() {
  ++epoch_;
  candidates_.clear();
  pending_.clear();
  active_.reset();
  hostHalt_ = parked_ = stuck_ = intPending_ = false;
}

void FastChip::OnRamWrite(uint16_t address, uint16_t value) {
  if (address == kHandshake) {
    Later(answerUs, &FastChip::Handshake);
    return;
  }
  if (address >= kQueueBase && address < ram.size() && (address - kQueueBase) % kBlockBytes == kStatus &&
      (value & kQueued)) {
    candidates_.push_back(static_cast<uint8_t>((address - kQueueBase) / kBlockBytes));
    Later(fetchUs, &FastChip::PickUp);
  }
}

void FastChip::OnRiscRun() {
  if (hostHalt_ || parked_) {
    hostHalt_ = parked_ = false;
    Later(1, &FastChip::Continue);
  }
  if (!candidates_.empty()) Later(fetchUs, &FastChip::PickUp);
  if (RamByte(kHandshake)) Later(answerUs, &FastChip::Handshake);
  Kick();
}

void FastChip::PickUp() {
  if (!running) return;
  const uint32_t m = RamByte(kMaxBlocks);
  while (!candidates_.empty()) {
    const uint8_t n = candidates_.front();
    candidates_.pop_front();
    const uint32_t at = BlockAddress(n);
    if (n == 0 || n > m || at + kBlockBytes > ram.size()) continue;
    const uint8_t status = ram[at + kStatus];
    if (!(status & kQueued) || (status & (kFinished | kAborted)) || (ram[at + kControl] & kControlSgBlock)) continue;
    if ((active_ && active_->block == n) || std::find(pending_.begin(), pending_.end(), n) != pending_.end()) continue;
    if (faults.dropBlocks > 0) {
      --faults.dropBlocks;
      ram[at + kStatus] = 0;
      continue;
    }
    pending_.push_back(n);
    const uint32_t index = kQueueBase + (ram[at + kTargetIndex] & 0x3F);
    SetRamByte(index, static_cast<uint8_t>(RamByte(index) + 1));
  }
  Kick();
}

void FastChip::Handshake() {
  if (!running) return;
  const uint8_t v = RamByte(kHandshake);
  if (v == kHandshakeStop) {
    // Answered between commands, or while the one in hand waits for its target to reconnect.
    if (!stuck_ && (!active_ || active_->waitingReselect)) SetRamByte(kHandshake, v | kHandshakeStopped);
  } else if (v == kHandshakeRegister) {
    control |= 0x20;  // halted for a register write; the host lets it run again
    running = false;
  } else if (v & kHandshakeAbort) {
    DropAborted();
    SetRamByte(kHandshake, v & ~kHandshakeAbort);
  } else if (v & kHandshakeReset) {
    SetRamByte(kHandshake, v & ~kHandshakeReset);
  }
  if (RamByte(kHandshake) == 0) Kick();
}

void FastChip::DropAborted() {
  for (auto it = pending_.begin(); it != pending_.end();) {
    const uint32_t at = BlockAddress(*it);
    if (!(ram[at + kStatus] & kAborted)) {
      ++it;
      continue;
    }
    const uint8_t n = *it;
    it = pending_.erase(it);
    ram[at + kDone] = 2;
    const uint32_t index = kQueueBase + (ram[at + kTargetIndex] & 0x3F);
    if (RamByte(index)) SetRamByte(index, static_cast<uint8_t>(RamByte(index) - 1));
    ram[at + kStatus] |= kFinished;
    LinkDone(n);
  }
}

void FastChip::Kick() {
  if (!running || stuck_ || active_ || RamByte(kHandshake) != 0 || pending_.empty()) return;
  StartNext();
}

bool FastChip::ReadSegments() {
  Active& a = *active_;
  const uint32_t at = BlockAddress(a.block);
  const uint32_t m = RamByte(kMaxBlocks);
  const uint32_t first = ReadDword(ram, at + kCount);
  if (first) a.segments.push_back({ReadDword(ram, at + kData), first});
  if (ram[at + kControl] & kControlList) {
    uint32_t n = ram[at + kForward];
    for (uint32_t i = 0; i < ram[at + kSgBlocks]; ++i) {
      const uint32_t sg = BlockAddress(n);
      if (n == 0 || n > m + 3 || sg + kBlockBytes > ram.size() || !(ram[sg + kControl] & kControlSgBlock) ||
          ram[sg + kSgHead] != a.block)
        return false;
      const uint32_t entries = std::min<uint32_t>(i == 0 ? ram[sg + kSgCount] : ram[sg + kSgCount] + 1u, kSgPerBlock);
      for (uint32_t e = 0; e < entries; ++e)
        a.segments.push_back({ReadDword(ram, sg + kSgEntries + 8 * e), ReadDword(ram, sg + kSgEntries + 8 * e + 4)});
      a.sgBlocks.push_back(static_cast<uint8_t>(n));
      n = ram[sg + kForward];
    }
  }
  for (const auto& s : a.segments) a.total += s.bytes;
  if ((ram[at + kTag] & kTagSplit) && !a.segments.empty()) {
    a.split = ram[at + kSplit];
    a.tailAddress = a.segments.back().physical + a.segments.back().bytes;
  }
  return true;
}

void FastChip::StartNext() {
  const uint8_t n = pending_.front();
  pending_.pop_front();
  const uint32_t at = BlockAddress(n);
  active_ = std::make_unique<Active>();
  Active& a = *active_;
  a.block = n;
  const uint8_t bit = ram[at + kTargetBit];
  a.target = static_cast<uint8_t>(bit ? __builtin_ctz(bit) : 0);
  a.lun = ram[at + kLun] & 7;
  a.targetIndex = ram[at + kTargetIndex] & 0x3F;
  RunRecord r;
  r.block = n;
  r.target = a.target;
  r.lun = a.lun;
  r.opcode = ram[at + kCdb];
  r.tagByte = ram[at + kTag];
  r.control = ram[at + kControl];
  r.syncRegister = syncRegister[a.target];
  r.splitBytes = (r.tagByte & kTagSplit) ? ram[at + kSplit] : 0;
  r.sgBlocks = (r.control & kControlList) ? ram[at + kSgBlocks] : 0;
  runs.push_back(r);
  a.record = runs.size() - 1;
  if (!ReadSegments()) {
    Finish(4, hoststatus::kBadRequest, 0, 0);
    return;
  }
  // A command that is to go asynchronously to a target held at the fix's setting: the host
  // puts the target to asynchronous transfers first, and back afterwards.
  if ((r.tagByte & kTagAsyncFix) == kTagAsyncFix && syncRegister[a.target] == kAsyncFixSync) {
    a.asyncFix = true;
    HaltForHost(halt::kAsyncOn);
    return;
  }
  Later(fetchUs, &FastChip::Continue);
}

void FastChip::HaltForHost(uint16_t code) {
  SetRamWord(kHaltCode, code);
  SetRamByte(kHaltBlock, active_ ? active_->block : 0);
  control |= 0x30;
  running = false;
  hostHalt_ = true;
  intPending_ = true;
  ++haltsForHost;
  UpdateLine();
}

void FastChip::Continue() {
  if (!active_) return;
  if (!running) {
    parked_ = true;
    return;
  }
  RunStage();
}

uint8_t FastChip::MessageRound(std::span<const uint8_t> messageIn) {
  // 0: nothing to decide; else the halt code for the host, with the message at RAM 0x08.
  if (messageIn.empty()) return 0;
  for (uint32_t i = 0; i < 8; ++i) SetRamByte(kMessageIn + i, i < messageIn.size() ? messageIn[i] : 0);
  return messageIn[0] == scsibus::msg::kMessageReject ? 2 : 1;
}

void FastChip::RunStage() {
  Active& a = *active_;
  const uint32_t at = BlockAddress(a.block);
  RunRecord& record = runs[a.record];
  if (!bus_) {
    Finish(4, hoststatus::kSelectionTimeout, 0, a.total);
    return;
  }
  switch (a.stage) {
    case Stage::Select: {
      scsibus::Nexus nexus;
      nexus.initiator = static_cast<uint8_t>((configLow >> 8) & 7);
      nexus.target = a.target;
      nexus.lun = a.lun;
      const uint8_t bit = static_cast<uint8_t>(1u << a.target);
      if (!a.senseRun) {
        nexus.disconnect = RamByte(kDisconnectMask) & bit;
        const uint8_t tag = ram[at + kTag];
        // Tagged only for a target the host marked as using tags and able to take them.
        if ((tag & kTagSimple) && (RamByte(kTaggedMask) & RamByte(kTagAbleMask) & bit))
          nexus.tag = scsibus::Tag{static_cast<uint8_t>(kTagSimple | (tag & 3)), nextTag_++};
      }
      record.syncRegister = syncRegister[a.target];
      const scsibus::Step s = bus_->Select(nexus);
      if (s.outcome != scsibus::StepOutcome::Done) {
        Finish(4, hoststatus::kSelectionTimeout, 0, a.total);
        return;
      }
      std::vector<uint8_t> in = s.messageIn;
      record.tagged = nexus.tag.has_value();
      if (nexus.tag && !in.empty() && in[0] == scsibus::msg::kMessageReject) {
        record.tagged = false;  // the target took it untagged
        in.erase(in.begin());
      }
      if (auto it = injected_.find(a.target); it != injected_.end()) {
        in.insert(in.begin(), it->second.begin(), it->second.end());
        injected_.erase(it);
      }
      a.stage = Stage::Messages;
      a.rounds = 0;
      if (uint8_t h = MessageRound(in)) {
        HaltForHost(h == 2 ? halt::kMessageRejected : halt::kMessageIn);
        return;
      }
      Later(Us(s.ns), &FastChip::Continue);
      return;
    }
    case Stage::Messages: {
      const uint8_t control = ram[at + kControl];
      if (!(control & kControlMessage) || a.rounds >= kMaxMessageRounds) {
        a.stage = Stage::Command;
        RunStage();
        return;
      }
      ++a.rounds;
      const uint8_t first = RamByte(kMessageOut);
      const size_t length = first == scsibus::msg::kExtended ? std::min<size_t>(2u + RamByte(kMessageOut + 1), 8) : 1;
      std::vector<uint8_t> out(length);
      for (size_t i = 0; i < length; ++i) out[i] = RamByte(static_cast<uint32_t>(kMessageOut + i));
      record.messagesOut.insert(record.messagesOut.end(), out.begin(), out.end());
      const bool sdtr = length == 5 && out[2] == scsibus::msg::kSdtr;
      const scsibus::Step s = bus_->MessageOut(out);
      if (bus_->phase() == scsibus::BusPhase::BusFree) {
        // The message ended the connection (BUS DEVICE RESET, ABORT).
        Finish(1, 0, 0, 0);
        return;
      }
      // Only an SDTR of ours waits for its answer with the message bit set.
      if (!sdtr) ram[at + kControl] = control & ~kControlMessage;
      if (uint8_t h = MessageRound(s.messageIn)) {
        HaltForHost(h == 2 ? halt::kMessageRejected : halt::kMessageIn);
        return;
      }
      ram[at + kControl] &= ~kControlMessage;
      Later(Us(s.ns), &FastChip::Continue);
      return;
    }
    case Stage::Command: {
      std::vector<uint8_t> cdb;
      if (a.senseRun) {
        cdb = {0x03, 0, 0, 0, ram[at + kSenseLength], 0};
      } else {
        const uint32_t length = std::min<uint32_t>(ram[at + kCdbLength], 12);
        cdb.assign(ram.begin() + at + kCdb, ram.begin() + at + kCdb + length);
      }
      if (cdb.empty()) {
        bus_->Status();
        Finish(4, hoststatus::kBadRequest, 0, a.total);
        return;
      }
      const scsibus::Step s = bus_->Command(cdb);
      if (s.outcome == scsibus::StepOutcome::Hung) {
        stuck_ = true;
        return;
      }
      if (s.outcome != scsibus::StepOutcome::Done) {
        Finish(4, s.outcome == scsibus::StepOutcome::TargetGone ? hoststatus::kBusFree : hoststatus::kPhaseSequence, 0,
               a.total);
        return;
      }
      if (s.disconnected) {
        // Off the bus until the target reconnects: a stop may be answered meanwhile.
        a.stage = Stage::Reselect;
        a.waitingReselect = true;
        Later(Us(s.ns + s.readyNs), &FastChip::Continue);
        return;
      }
      a.stage = Stage::Data;
      Later(Us(s.ns), &FastChip::Continue);
      return;
    }
    case Stage::Reselect: {
      const scsibus::Step s = bus_->Reselect(a.target);
      if (s.outcome == scsibus::StepOutcome::NothingToReselect) return;  // it never comes back
      a.waitingReselect = false;
      if (s.outcome != scsibus::StepOutcome::Done) {
        Finish(4, hoststatus::kPhaseSequence, 0, a.total);
        return;
      }
      a.stage = Stage::Data;
      Later(Us(s.ns), &FastChip::Continue);
      return;
    }
    case Stage::Data:
      DataPhases();
      return;
    case Stage::Status: {
      const scsibus::Step s = bus_->Status();
      if (s.outcome == scsibus::StepOutcome::Hung) {
        stuck_ = true;
        return;
      }
      if (s.status == scsibus::kNoStatus) {
        Finish(4, hoststatus::kBusFree, 0, a.total - a.moved);
        return;
      }
      if (a.senseRun) {
        if (s.status != scsibus::kGood || a.moved == 0 || a.dmaFault) a.hostStatus = hoststatus::kSenseFailed;
        a.stage = Stage::AsyncOff;
        Later(Us(s.ns), &FastChip::Continue);
        return;
      }
      a.scsiStatus = s.status;
      ram[at + kScsiStatus] = s.status;
      if (s.status == scsibus::kQueueFull) {
        a.stage = Stage::RetryFull;
        HaltForHost(halt::kQueueFull);
        return;
      }
      if (s.status == scsibus::kCheckCondition && ram[at + kSenseLength] > 0) {
        // The host hears of the REQUEST SENSE before it goes out (it may renegotiate with it).
        a.senseRun = true;
        a.stage = Stage::Select;
        RunRecord sense;
        sense.block = a.block;
        sense.target = a.target;
        sense.lun = a.lun;
        sense.opcode = 0x03;
        sense.requestSense = true;
        sense.syncRegister = syncRegister[a.target];
        runs.push_back(sense);
        a.record = runs.size() - 1;
        a.residualKept = a.total - a.moved;
        a.moved = 0;
        HaltForHost(halt::kRequestSense);
        return;
      }
      a.stage = Stage::AsyncOff;
      Later(Us(s.ns), &FastChip::Continue);
      return;
    }
    case Stage::RetryFull: {
      // The command goes again later, first in line.
      const uint8_t n = a.block;
      active_.reset();
      pending_.push_front(n);
      Later(retryFullUs, &FastChip::Kick);
      return;
    }
    case Stage::AsyncOff:
      a.stage = Stage::Final;
      if (a.asyncFix) {
        HaltForHost(halt::kAsyncOff);
        return;
      }
      RunStage();
      return;
    case Stage::Final: {
      uint8_t done = 1, host = a.hostStatus;
      const uint32_t residual = a.senseRun ? a.residualKept : a.total - a.moved;
      if (a.dmaFault) {
        done = 4;
        host = hoststatus::kBadRequest;
      } else if (a.scsiStatus != scsibus::kGood || host) {
        done = 4;
      } else if (a.parity) {
        done = 4;
        host = hoststatus::kParity;
      } else if (a.inOverrun || a.outShort) {
        done = 4;
        host = hoststatus::kDataOverrun;
        if (a.outShort) ram[at + kControl] |= kControlOutShort;
      }
      Finish(done, host, a.scsiStatus, residual);
      return;
    }
  }
}

void FastChip::DataPhases() {
  Active& a = *active_;
  uint64_t ns = 0;
  const uint32_t at = BlockAddress(a.block);
  for (int guard = 0; guard < 4; ++guard) {
    const scsibus::BusPhase phase = bus_->phase();
    if (phase == scsibus::BusPhase::DataIn) {
      if (a.senseRun) {
        std::vector<uint8_t> sense(ram[at + kSenseLength]);
        const scsibus::Step s = bus_->DataIn(sense);
        ns += s.ns;
        a.moved = s.moved;
        if (!m_.DmaWrite(ReadDword(ram, at + kSenseAddress), sense.data(), s.moved)) a.dmaFault = true;
        if (s.overrun) break;  // the status phase drops the rest
        continue;
      }
      std::vector<uint8_t> data(size_t{a.total} + a.split);
      const scsibus::Step s = bus_->DataIn(data);
      ns += s.ns;
      a.moved = s.moved;
      a.parity |= s.parityError;
      // Into the segments in order, then the split tail after the last one.
      uint32_t done = 0;
      for (const auto& seg : a.segments) {
        const uint32_t n = std::min(seg.bytes, a.moved - done);
        if (n && !m_.DmaWrite(seg.physical, data.data() + done, n)) a.dmaFault = true;
        done += n;
      }
      if (a.moved > done && !m_.DmaWrite(a.tailAddress, data.data() + done, a.moved - done)) a.dmaFault = true;
      if (s.overrun) {
        // What the target has beyond the transfer goes into the overrun buffer.
        a.inOverrun = true;
        const uint32_t overrun = ReadDword(ram, kOverrunAddress);
        uint8_t chunk[kOverrunChunk];
        for (uint32_t i = 0; i < kMaxOverrunChunks && bus_->phase() == scsibus::BusPhase::DataIn; ++i) {
          const scsibus::Step d = bus_->DataIn(chunk);
          ns += d.ns;
          m_.DmaWrite(overrun, chunk, d.moved);
        }
      }
      continue;
    }
    if (phase == scsibus::BusPhase::DataOut) {
      std::vector<uint8_t> data(a.total);
      uint32_t done = 0;
      for (const auto& seg : a.segments) {
        if (!m_.DmaRead(seg.physical, data.data() + done, seg.bytes)) a.dmaFault = true;
        done += seg.bytes;
      }
      const scsibus::Step s = bus_->DataOut(data);
      ns += s.ns;
      a.moved = s.moved;
      if (s.outcome == scsibus::StepOutcome::Done && s.disconnected) {
        a.stage = Stage::Reselect;
        a.waitingReselect = true;
        Later(Us(ns + s.readyNs), &FastChip::Continue);
        return;
      }
      if (s.overrun) {
        a.outShort = true;
        break;
      }
      continue;
    }
    break;
  }
  a.stage = Stage::Status;
  Later(Us(ns), &FastChip::Continue);
}

void FastChip::Finish(uint8_t done, uint8_t hostStatus, uint8_t scsiStatus, uint32_t residual) {
  Active& a = *active_;
  const uint32_t at = BlockAddress(a.block);
  ram[at + kDone] = done;
  ram[at + kHostStatus] = hostStatus;
  ram[at + kScsiStatus] = scsiStatus;
  SetRamWord(at + kResidualHigh, static_cast<uint16_t>(residual >> 16));
  SetRamWord(at + kResidualLow, static_cast<uint16_t>(residual));
  const uint32_t index = kQueueBase + a.targetIndex;
  if (RamByte(index)) SetRamByte(index, static_cast<uint8_t>(RamByte(index) - 1));
  ram[at + kStatus] |= kFinished;
  const uint8_t n = a.block;
  active_.reset();
  LinkDone(n);
  if (RamByte(kHandshake) == kHandshakeStop) SetRamByte(kHandshake, kHandshakeStop | kHandshakeStopped);
  Kick();
}

void FastChip::LinkDone(uint8_t n) {
  // The finished request (its head block, then its scatter-gather blocks along their links)
  // goes behind the last finished one; the host takes it from behind the done tail.
  const uint32_t m = RamByte(kMaxBlocks);
  const uint32_t at = BlockAddress(n);
  uint32_t end = n;
  if ((ram[at + kControl] & kControlList) && ram[at + kSgBlocks] && !faults.breakChains) {
    uint32_t b = ram[at + kForward];
    for (uint32_t i = 1; i < ram[at + kSgBlocks] && b && b <= m + 3; ++i) b = ram[BlockAddress(b) + kForward];
    end = b && b <= m + 3 ? b : n;
  }
  ram[BlockAddress(end) + kForward] = 0xFF;
  uint32_t last = RamByte(kDoneEnd);
  if (last == 0 || last > m + 3) last = RamWord(kDoneTail) & 0xFF;
  ram[BlockAddress(last) + kForward] = n;
  SetRamByte(kDoneEnd, static_cast<uint8_t>(end));
  intPending_ = true;
  UpdateLine();
}

void FastChip::ExternalBusReset() {
  if (bus_) bus_->ResetBus();
  resetLatch_ = true;
  resetBusyUntil_ = m_.Now() + resetHoldUs;
  // The command on the bus ends with the reset; the queue goes on afterwards.
  ++epoch_;
  stuck_ = false;
  if (active_) Finish(4, hoststatus::kBusReset, 0, active_->total);
  if (!candidates_.empty()) Later(fetchUs, &FastChip::PickUp);
  if (RamByte(kHandshake)) Later(answerUs, &FastChip::Handshake);
  UpdateLine();
}

}  // namespace emulator::fastscsi
