// The RISC's work: the request queue of carriers in host memory, each request run on the SCSI
// bus with its data, sense and negotiation, the response queue with its flags, the interrupt,
// and the idle commands.
#include <algorithm>

#include "emulator/ultrawide/chip.h"

namespace emulator::ultrawide {

namespace {

constexpr size_t kRecordBytes = 0x49;
constexpr size_t kSgBlockBytes = 128;
constexpr uint32_t kSgEntries = 15;
constexpr uint32_t kMaxSgBlocks = 64;        // a longer chain is taken as a broken list
constexpr uint32_t kMaxQueueWalk = 1024;     // carriers looked at when searching the queue
constexpr uint32_t kMaxCdb = 12;
constexpr uint64_t kRequestOverheadUs = 10;  // fetching the record and writing the answer
constexpr uint8_t kControlDataOut = 0x03;
constexpr uint16_t kStatusDone = 1;
constexpr uint16_t kStatusNotFound = 2;
constexpr uint8_t kMaxOffset = 15;

uint32_t Dword(const std::vector<uint8_t>& b, size_t o) {
  return static_cast<uint32_t>(b[o]) | static_cast<uint32_t>(b[o + 1]) << 8 | static_cast<uint32_t>(b[o + 2]) << 16 |
         static_cast<uint32_t>(b[o + 3]) << 24;
}

void PutDword(uint8_t* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Transfer period factor of a 4-bit speed code; 0 is asynchronous.
uint8_t PeriodOf(uint8_t code, bool dt) {
  switch (code) {
    case 0: return 0;
    case 1: return 0x32;
    case 2: return 0x19;
    case 3: return 0x0C;
    case 4: return 0x0A;
    default: return dt ? 0x09 : 0x0A;
  }
}

}  // namespace

bool UltraWideChip::Dma(uint32_t physical, void* data, size_t bytes, bool write) {
  const bool ok = write ? machine_.DmaWrite(physical, data, bytes) : machine_.DmaRead(physical, data, bytes);
  if (!ok) dmaFaults_.push_back({physical, static_cast<uint32_t>(bytes), write});
  return ok;
}

uint32_t UltraWideChip::HostDword(uint32_t physical, bool* ok) {
  std::vector<uint8_t> b(4);
  *ok = Dma(physical, b.data(), 4, false);
  return *ok ? Dword(b, 0) : 0;
}

uint16_t UltraWideChip::WideMaskAddress() const {
  // Type 1 microcode below version 3, and version 3.1, keeps its wide mask at 0x120.
  const uint8_t major = version_ >> 12, minor = (version_ >> 8) & 0x0F;
  if (options_.chipType == 1 && (major < 3 || (major == 3 && minor == 1))) return 0x120;
  return 0x9C;
}

void UltraWideChip::LoseAgreements(uint16_t targets) {
  SetRamWord(0xB6, RamWord(0xB6) & ~targets);
  SetRamWord(0x124, RamWord(0x124) & ~targets);
}

void UltraWideChip::Kick() {
  if (!running_ || busy_) return;
  busy_ = true;
  Schedule(options_.fetchUs, [this] { ProcessNext(); });
}

void UltraWideChip::ProcessNext() {
  busy_ = false;
  if (!running_) return;
  bool ok = false;
  const uint32_t request = HostDword(requestCarrier_ + 8, &ok);
  if (!ok) return;
  const uint32_t next = HostDword(requestCarrier_ + 12, &ok);
  if (!ok || next == 0) return;  // the stopper: nothing queued behind it
  const uint32_t carrier = requestCarrier_;
  requestCarrier_ = next;
  busy_ = true;
  std::vector<uint8_t> record(kRecordBytes);
  Result r;
  if (!Dma(request, record.data(), record.size(), false)) {
    // A record the chip cannot read has no cookie to answer with: the carrier stays with the
    // chip, the fault is recorded, and the queue goes on.
    busy_ = false;
    Kick();
    return;
  }
  const uint32_t cookie = Dword(record, 0x34);
  inFlightCookie_ = cookie;
  inFlightAborted_ = abortedCookies_.erase(cookie) > 0;
  inFlightReset_ = false;
  if (!inFlightAborted_) r = RunRequest(record);
  ++requestsRun_;
  Schedule(r.us + kRequestOverheadUs, [this, carrier, request, r]() mutable {
    if (inFlightAborted_) r = Result{kDoneAborted, 0, host::kNone, 0, 0};
    if (inFlightReset_) r = Result{kDoneError, 0, host::kBusReset, 0, 0};
    inFlightCookie_ = 0;
    Complete(carrier, request, r);
  });
}

bool UltraWideChip::Segments(const std::vector<uint8_t>& record, uint32_t count, std::vector<Segment>* out) {
  uint32_t block = Dword(record, 0x28);
  if (block == 0) {
    out->push_back({Dword(record, 0x04), count});
    return true;
  }
  uint32_t total = 0;
  for (uint32_t n = 0; n < kMaxSgBlocks && block != 0 && total < count; ++n) {
    std::vector<uint8_t> b(kSgBlockBytes);
    if (!Dma(block, b.data(), b.size(), false)) return false;
    const uint32_t used = b[3];
    if (used == 0 || used > kSgEntries) return false;
    for (uint32_t i = 0; i < used && total < count; ++i) {
      const uint32_t bytes = std::min(Dword(b, 12 + 8 * i), count - total);
      out->push_back({Dword(b, 8 + 8 * i), bytes});
      total += bytes;
    }
    block = Dword(b, 4);
  }
  return total == count;
}

std::vector<uint8_t> UltraWideChip::Negotiation(uint8_t target) {
  const uint16_t bit = static_cast<uint16_t>(1u << target);
  const bool negotiated = RamWord(0xB6) & bit, wideNegotiated = RamWord(0x124) & bit;
  std::vector<uint8_t> m;
  if (negotiated && wideNegotiated) return m;
  const bool wide = RamWord(WideMaskAddress()) & bit;
  const bool sync = RamWord(0x9E) & bit;
  const bool dt = options_.chipType == 3 && (RamWord(0x17A) & bit);
  const uint8_t code = (RamWord(0x90 + 2 * (target / 4)) >> (4 * (target % 4))) & 0x0F;
  const uint8_t period = PeriodOf(code, dt);
  const scsibus::Agreement now = bus_->AgreementOf(scsiId_, target);
  auto append = [&](const std::vector<uint8_t>& b) { m.insert(m.end(), b.begin(), b.end()); };
  if (dt && period != 0) {
    append(scsibus::msg::Ppr(period, kMaxOffset, wide ? 1 : 0, scsibus::msg::kPprDt));
  } else {
    if (!wideNegotiated && (wide || now.width != 0)) append(scsibus::msg::Wdtr(wide ? 1 : 0));
    if (!negotiated && sync && period != 0) {
      append(scsibus::msg::Sdtr(period, kMaxOffset));
    } else if (!negotiated && now.offset != 0) {
      append(scsibus::msg::Sdtr(0, 0));
    }
  }
  // Settled once asked (a rejection leaves the transfers as they were).
  SetRamWord(0xB6, RamWord(0xB6) | bit);
  SetRamWord(0x124, RamWord(0x124) | bit);
  return m;
}

UltraWideChip::Result UltraWideChip::RunRequest(const std::vector<uint8_t>& record) {
  Result r;
  r.done = kDoneError;
  const uint8_t target = record[0x02], lun = record[0x03];
  const uint32_t count = Dword(record, 0x08);
  const uint32_t sensePhysical = Dword(record, 0x0C);
  const uint8_t senseLength = record[0x15], cdbLength = record[0x16];
  r.residual = count;
  if (target >= scsibus::kBusIds || target == scsiId_) {
    r.hostStatus = host::kBadTarget;
    return r;
  }
  if (cdbLength == 0 || cdbLength > kMaxCdb) {
    r.hostStatus = host::kBadRequest;
    return r;
  }
  std::vector<Segment> segments;
  if (count > 0 && !Segments(record, count, &segments)) {
    r.hostStatus = host::kBadRequest;
    return r;
  }
  const bool out = record[0x00] == kControlDataOut;
  std::vector<uint8_t> data(count);
  if (out) {
    size_t at = 0;
    for (const Segment& s : segments) {
      if (!Dma(s.physical, data.data() + at, s.bytes, false)) {
        r.hostStatus = host::kBadRequest;
        return r;
      }
      at += s.bytes;
    }
  }
  const uint16_t bit = static_cast<uint16_t>(1u << target);
  scsibus::Nexus nexus;
  nexus.initiator = scsiId_;
  nexus.target = target;
  nexus.lun = lun & 0x07;
  nexus.disconnect = RamWord(0xA2) & bit;
  if ((RamWord(0xA0) & bit) && ram_[0xD0 + target] > 0) nexus.tag = scsibus::Tag{scsibus::msg::kSimpleQueueTag, nextTag_++};
  const std::vector<uint8_t> messages = Negotiation(target);
  const std::span<const uint8_t> cdb(record.data() + 0x1C, cdbLength);
  const scsibus::Exchange ex = out ? bus_->Run(nexus, cdb, data, {}, senseLength > 0, messages)
                                   : bus_->Run(nexus, cdb, {}, data, senseLength > 0, messages);
  r.us = ex.ns / 1000;
  switch (ex.outcome) {
    case scsibus::StepOutcome::Done: break;
    case scsibus::StepOutcome::SelectionTimeout: r.hostStatus = host::kSelectionTimeout; return r;
    case scsibus::StepOutcome::TargetGone: r.hostStatus = host::kBusFree; return r;
    case scsibus::StepOutcome::Hung:
      // Only a bus reset frees a hung bus.
      r.us += bus_->ResetBus() / 1000;
      LoseAgreements(0xFFFF);
      r.hostStatus = host::kBusReset;
      return r;
    default: r.hostStatus = host::kPhaseSequence; return r;
  }
  if (ex.status == scsibus::kNoStatus) {
    r.hostStatus = host::kBusFree;
    return r;
  }
  const uint32_t moved = std::min(ex.moved, count);
  r.residual = count - moved;
  if (!out && moved > 0) {
    size_t at = 0;
    for (const Segment& s : segments) {
      if (at >= moved) break;
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(s.bytes, moved - at));
      if (!Dma(s.physical, data.data() + at, n, true)) {
        r.hostStatus = host::kBadRequest;
        return r;
      }
      at += n;
    }
  }
  r.scsiStatus = ex.status;
  if (ex.status == scsibus::kCheckCondition && senseLength > 0) {
    if (!ex.sense) {
      r.hostStatus = host::kSenseFailed;
    } else {
      std::vector<uint8_t> sense = *ex.sense;
      sense.resize(std::min<size_t>(sense.size(), senseLength));
      if (!Dma(sensePhysical, sense.data(), sense.size(), true)) r.hostStatus = host::kSenseDmaFailed;
    }
    return r;
  }
  if (ex.status != scsibus::kGood) return r;
  if (ex.parityError) {
    r.hostStatus = host::kParity;
    return r;
  }
  if (ex.overrun) {
    r.hostStatus = host::kDataOverrun;
    return r;
  }
  r.done = kDoneGood;
  return r;
}

void UltraWideChip::Complete(uint32_t carrier, uint32_t request, Result r) {
  busy_ = false;
  uint32_t cookie = 0;
  bool shortGood = false;
  if (request != 0) {
    std::vector<uint8_t> record(kRecordBytes);
    if (Dma(request, record.data(), record.size(), false)) {
      cookie = Dword(record, 0x34);
      shortGood = r.done == kDoneGood && r.scsiStatus == 0 && r.hostStatus == 0 && r.residual == 0 &&
                  !options_.fullResponses;
      if (!shortGood) {
        record[0x18] = r.done;
        record[0x19] = r.scsiStatus;
        record[0x1A] = r.hostStatus;
        PutDword(&record[0x08], r.residual);
        Dma(request + 0x08, &record[0x08], 4, true);
        Dma(request + 0x18, &record[0x18], 3, true);
      }
    }
  }
  // The used request carrier becomes the new end of the response queue; the old end takes the
  // answer, its next word written last so the host never sees a half-made response.
  uint8_t fresh[8] = {};
  Dma(carrier + 8, fresh, sizeof fresh, true);
  uint8_t answer[8];
  PutDword(answer, cookie);
  PutDword(answer + 4, carrier | kResponseDone | (shortGood ? kResponseShortGood : 0));
  Dma(responseTail_ + 8, answer, 4, true);
  Dma(responseTail_ + 12, answer + 4, 4, true);
  responseTail_ = carrier;
  interruptStatus_ |= 0x01;
  UpdateLine();
  Kick();
}

void UltraWideChip::RunIdleCommand() {
  if (!running_ || faults_.idleSilent) return;
  Schedule(options_.idleUs, [this] {
    const uint16_t code = RamWord(0xA6);
    const uint32_t parameter = RamWord(0xA8) | static_cast<uint32_t>(RamWord(0xAA)) << 16;
    uint16_t status = kStatusDone;
    switch (code) {
      case idle::kAbort: {
        if (busy_ && inFlightCookie_ == parameter && parameter != 0) {
          inFlightAborted_ = true;
          break;
        }
        // A request still queued is answered as aborted when its turn comes.
        bool found = false;
        uint32_t c = requestCarrier_;
        for (uint32_t n = 0; n < kMaxQueueWalk && !found; ++n) {
          bool ok = false;
          const uint32_t request = HostDword(c + 8, &ok);
          const uint32_t next = ok ? HostDword(c + 12, &ok) : 0;
          if (!ok || next == 0) break;
          found = HostDword(request + 0x34, &ok) == parameter && ok;
          c = next;
        }
        if (found) abortedCookies_.insert(parameter);
        status = found ? kStatusDone : kStatusNotFound;
        break;
      }
      case idle::kResetTarget: {
        if (parameter >= scsibus::kBusIds || parameter == scsiId_) {
          status = kStatusNotFound;
          break;
        }
        scsibus::Nexus nexus;
        nexus.initiator = scsiId_;
        nexus.target = static_cast<uint8_t>(parameter);
        if (bus_->Select(nexus).outcome != scsibus::StepOutcome::Done) {
          status = kStatusNotFound;
          break;
        }
        const uint8_t reset[] = {scsibus::msg::kBusDeviceReset};
        bus_->MessageOut(reset);
        LoseAgreements(static_cast<uint16_t>(1u << parameter));
        break;
      }
      case idle::kBusResetBegin:
        bus_->ResetBus();
        LoseAgreements(0xFFFF);
        if (busy_ && inFlightCookie_ != 0) inFlightReset_ = true;
        break;
      case idle::kBusResetEnd: break;
      default: status = kStatusNotFound; break;
    }
    SetRamWord(0xA4, status);
  });
}

}  // namespace emulator::ultrawide
