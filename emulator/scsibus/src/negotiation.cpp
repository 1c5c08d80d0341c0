// Messages from the initiator and the target's answers: transfer negotiation (SDTR, WDTR, PPR)
// settled as a target does it, MESSAGE REJECT, tags, aborts and BUS DEVICE RESET.
#include <algorithm>

#include "bus_state.h"

namespace emulator::scsibus {

namespace msg {
std::vector<uint8_t> Sdtr(uint8_t period, uint8_t offset) { return {kExtended, 3, kSdtr, period, offset}; }
std::vector<uint8_t> Wdtr(uint8_t width) { return {kExtended, 2, kWdtr, width}; }
std::vector<uint8_t> Ppr(uint8_t period, uint8_t offset, uint8_t width, uint8_t options) {
  return {kExtended, 6, kPpr, period, 0, offset, width, options};
}
}  // namespace msg

uint64_t PeriodPicoseconds(uint8_t factor) {
  switch (factor) {
    case 0x09: return 12'500;
    case 0x0A: return 25'000;
    case 0x0B: return 30'300;
    case 0x0C: return 50'000;
    default: return uint64_t{factor} * 4'000;
  }
}

namespace {

// The fastest period factor without double-transition clocking.
constexpr uint8_t kFastestSingleTransition = 0x0A;

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
  to.insert(to.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> Bus::OpeningMessage(Slot& slot, uint8_t initiator) {
  const TransferLimits& limits = slot.target->settings().limits;
  if (!limits.opensNegotiation || slot.negotiated[initiator]) return {};
  slot.negotiated[initiator] = true;
  Connection& c = *connection_;
  c.opening = true;
  if (slot.WidthCap()) {
    c.sent = Pending::Wdtr;
    return msg::Wdtr(slot.WidthCap());
  }
  if (slot.Sync()) {
    c.sent = Pending::Sdtr;
    return msg::Sdtr(limits.minPeriod, limits.maxOffset);
  }
  c.opening = false;
  return {};
}

void Bus::SettleUnanswered() {
  Connection& c = *connection_;
  // An answer of the target that the initiator let stand is the agreement; a negotiation the
  // target opened and the initiator ignored leaves the transfers as they were.
  if (c.sent != Pending::None && c.opening) {
    Agreement& a = AgreementRef(c.initiator, c.target);
    if (c.sent == Pending::Wdtr) a = Agreement{};
    else a.period = a.offset = 0;
  }
  c.sent = Pending::None;
  c.opening = false;
}

void Bus::HandleMessages(std::span<const uint8_t> m, Step& step) {
  size_t i = 0;
  while (i < m.size() && connection_) {
    Connection& c = *connection_;
    Slot& slot = *slots_[c.target];
    const uint8_t b = m[i];
    auto reject = [&] { step.messageIn.push_back(msg::kMessageReject); };
    if (b & msg::kIdentify) {
      if (!c.task) {
        c.lun = b & 0x07;
        c.disconnect = (b & msg::kIdentifyDisconnect) != 0;
      } else {
        reject();
      }
      ++i;
      continue;
    }
    switch (b) {
      case msg::kExtended: {
        const size_t length = i + 1 < m.size() ? m[i + 1] : 0;
        if (length == 0 || i + 2 + length > m.size()) {
          reject();  // a truncated extended message: the rest is not looked at
          return;
        }
        Negotiate(m[i + 2], m.subspan(i + 3, length - 1), step);
        i += 2 + length;
        continue;
      }
      case msg::kSimpleQueueTag:
      case msg::kHeadOfQueueTag:
      case msg::kOrderedQueueTag:
        if (i + 1 >= m.size()) {
          reject();
          return;
        }
        if (c.task || !slot.Tagged()) {
          reject();
        } else {
          c.tag = Tag{b, m[i + 1]};
        }
        i += 2;
        continue;
      case msg::kMessageReject: {
        Agreement& a = AgreementRef(c.initiator, c.target);
        if (c.sent == Pending::Sdtr) {
          a.period = a.offset = 0;
          a.dt = false;
        } else if (c.sent != Pending::None) {
          a = Agreement{};
        }
        c.sent = Pending::None;
        c.opening = false;
        break;
      }
      case msg::kNoOperation:
        break;
      case msg::kInitiatorDetectedError:
        if (c.task && c.phase != BusPhase::Command) {
          // The target gives up the command and reports why.
          c.task->outWanted = 0;
          Finish(slot, *c.task, Target::Check(Sense::Triple(0x0B, 0x48, 0x00)));
          c.phase = BusPhase::Status;
        } else {
          reject();
        }
        break;
      case msg::kAbort:
        DropTasks(slot, c.initiator, false, c.lun, std::nullopt);
        EndConnection();
        return;
      case msg::kAbortTag:
        if (c.tag) DropTasks(slot, c.initiator, false, c.lun, c.tag->value);
        EndConnection();
        return;
      case msg::kClearQueue:
        DropTasks(slot, c.initiator, true, c.lun, std::nullopt);
        EndConnection();
        return;
      case msg::kBusDeviceReset:
        ResetTarget(c.target, Sense::Triple(0x06, 0x29, 0x03));
        EndConnection();
        return;
      default:
        reject();
        break;
    }
    ++i;
  }
}

void Bus::Negotiate(uint8_t code, std::span<const uint8_t> body, Step& step) {
  Connection& c = *connection_;
  Slot& slot = *slots_[c.target];
  const TransferLimits& limits = slot.target->settings().limits;
  Agreement& a = AgreementRef(c.initiator, c.target);
  const bool answering = (code == msg::kSdtr && c.sent == Pending::Sdtr) ||
                         (code == msg::kWdtr && c.sent == Pending::Wdtr) ||
                         (code == msg::kPpr && c.sent == Pending::Ppr);
  const bool opening = c.opening;
  slot.negotiated[c.initiator] = true;
  c.sent = Pending::None;
  c.opening = false;
  auto reject = [&] { step.messageIn.push_back(msg::kMessageReject); };
  const uint8_t widthCap = slot.WidthCap();

  if (code == msg::kSdtr && body.size() == 2 && slot.Sync()) {
    const uint8_t period = body[0];
    const uint8_t offset = body[1];
    if (answering) {
      // The initiator's answer to the target's SDTR: within the target's limits it holds.
      if (offset == 0 || (offset <= limits.maxOffset && period >= limits.minPeriod)) {
        a.period = offset ? period : 0;
        a.offset = offset;
      } else {
        a.period = a.offset = 0;
        reject();
      }
      a.dt = false;
      return;
    }
    uint8_t p = limits.minPeriod;
    uint8_t o = limits.maxOffset;
    if (!limits.answersWithOwnLimits) {
      p = std::max(period, limits.minPeriod);
      o = std::min(offset, limits.maxOffset);
    }
    a.period = o ? p : 0;
    a.offset = o;
    a.dt = false;
    Append(step.messageIn, msg::Sdtr(p, o));
    c.sent = Pending::Sdtr;
    return;
  }
  if (code == msg::kWdtr && body.size() == 1 && widthCap) {
    const uint8_t width = body[0];
    // A width agreement makes the transfers asynchronous until an SDTR follows.
    if (answering) {
      a = Agreement{};
      if (width <= widthCap) a.width = width;
      else reject();
      if (opening && slot.Sync()) {
        Append(step.messageIn, msg::Sdtr(limits.minPeriod, limits.maxOffset));
        c.sent = Pending::Sdtr;
        c.opening = true;
      }
      return;
    }
    const uint8_t w = limits.answersWithOwnLimits ? widthCap : std::min(width, widthCap);
    a = Agreement{};
    a.width = w;
    Append(step.messageIn, msg::Wdtr(w));
    c.sent = Pending::Wdtr;
    return;
  }
  if (code == msg::kPpr && body.size() == 5 && slot.Ppr()) {
    const uint8_t period = body[0];
    const uint8_t offset = body[2];
    const uint8_t width = body[3];
    const uint8_t options = body[4];
    uint8_t w, p, o;
    bool dt;
    if (limits.answersWithOwnLimits) {
      w = widthCap;
      p = limits.minPeriod;
      o = limits.maxOffset;
      dt = w > 0;
    } else {
      w = std::min(width, widthCap);
      p = std::max(period, limits.minPeriod);
      o = std::min(offset, limits.maxOffset);
      dt = (options & msg::kPprDt) && w > 0;
    }
    if (!dt) p = std::max(p, kFastestSingleTransition);
    a = Agreement{w, static_cast<uint8_t>(o ? p : 0), o, dt && o > 0};
    Append(step.messageIn, msg::Ppr(p, o, w, dt ? msg::kPprDt : 0));
    c.sent = Pending::Ppr;
    return;
  }
  reject();
}

}  // namespace emulator::scsibus
