// The bus phases: selection, command, data, status, disconnection and reselection, bus reset,
// and whole commands as a chip runs them.
#include <algorithm>
#include <cstring>

#include "bus_state.h"

namespace emulator::scsibus {

namespace {

Sense Triple(uint8_t key, uint8_t asc, uint8_t ascq) { return Sense::Triple(key, asc, ascq); }

// Senses the bus-side of a target reports itself.
Sense BusResetOccurred() { return Triple(0x06, 0x29, 0x02); }
Sense InvalidOperationCode() { return Triple(0x05, 0x20, 0x00); }
Sense ParityDetected() { return Triple(0x0B, 0x47, 0x00); }
Sense DataPhaseError() { return Triple(0x0B, 0x4B, 0x00); }
Sense OverlappedCommands() { return Triple(0x0B, 0x4E, 0x00); }
Sense TaggedOverlap(uint8_t tag) { return Triple(0x0B, 0x4D, tag); }

}  // namespace

Bus::Bus(Timing timing) : timing_(timing) {}
Bus::~Bus() = default;

void Bus::Attach(uint8_t id, std::shared_ptr<Target> target) {
  if (id >= kBusIds) return;
  if (connection_ && connection_->target == id) connection_.reset();
  for (uint8_t i = 0; i < kBusIds; ++i) AgreementRef(i, id) = Agreement{};
  if (!target) {
    slots_[id].reset();
    return;
  }
  slots_[id] = std::make_unique<Slot>();
  slots_[id]->target = std::move(target);
}

std::shared_ptr<Target> Bus::TargetAt(uint8_t id) const {
  return id < kBusIds && slots_[id] ? slots_[id]->target : nullptr;
}

Agreement Bus::AgreementOf(uint8_t initiator, uint8_t target) const {
  if (initiator >= kBusIds || target >= kBusIds) return {};
  return agreements_[initiator * kBusIds + target];
}

size_t Bus::Outstanding(uint8_t target) const {
  return target < kBusIds && slots_[target] ? slots_[target]->queue.size() : 0;
}

BusPhase Bus::phase() const { return connection_ ? connection_->phase : BusPhase::BusFree; }

std::vector<CommandRecord> Bus::Records() const {
  std::vector<CommandRecord> out;
  out.reserve(records_.size());
  for (const auto& r : records_) out.push_back(*r);
  return out;
}

Step Bus::Fail(StepOutcome outcome) const {
  Step step;
  step.outcome = outcome;
  step.next = phase();
  return step;
}

uint64_t Bus::DataNs(uint8_t initiator, uint8_t target, uint32_t bytes) const {
  const Agreement a = AgreementOf(initiator, target);
  const uint64_t width = uint64_t{1} << a.width;
  const uint64_t transfers = (bytes + width - 1) / width;
  if (a.offset == 0) return transfers * timing_.asyncTransferNs;
  return (transfers * PeriodPicoseconds(a.period) + 999) / 1000;
}

void Bus::EndConnection() { connection_.reset(); }

Step Bus::Select(const Nexus& nexus) {
  if (connection_) return Fail(StepOutcome::BusBusy);
  Step step;
  const bool valid = nexus.initiator < kBusIds && nexus.target < kBusIds && nexus.initiator != nexus.target;
  Slot* slot = valid ? slots_[nexus.target].get() : nullptr;
  if (!slot || !slot->target->Present() || slot->target->StrikeSelection()) {
    step.outcome = StepOutcome::SelectionTimeout;
    step.ns = timing_.selectionTimeoutNs;
    return step;
  }
  connection_ = std::make_unique<Connection>(nexus);
  Connection& c = *connection_;
  step.ns = timing_.selectionNs;
  if (c.tag) {
    step.ns += AsyncBytes(2);
    // A target without tagged queuing rejects the tag message and takes the command untagged.
    if (!slot->Tagged()) {
      step.messageIn.push_back(msg::kMessageReject);
      c.tag.reset();
    }
  }
  const std::vector<uint8_t> opening = OpeningMessage(*slot, c.initiator);
  step.messageIn.insert(step.messageIn.end(), opening.begin(), opening.end());
  step.ns += AsyncBytes(step.messageIn.size());
  step.next = c.phase;
  return step;
}

Step Bus::MessageOut(std::span<const uint8_t> messages) {
  if (!connection_) return Fail(StepOutcome::NoConnection);
  if (connection_->hung) return Fail(StepOutcome::Hung);
  Step step;
  HandleMessages(messages, step);
  step.ns = AsyncBytes(messages.size() + step.messageIn.size());
  if (!connection_) step.ns += timing_.busFreeNs;
  step.next = phase();
  return step;
}

void Bus::Finish(Slot& slot, Task& task, Target::Answer answer) {
  task.status = answer.status;
  task.dataIn = std::move(answer.data);
  task.vanished = answer.vanished;
  if (answer.status == kCheckCondition) slot.held[task.initiator] = answer.sense;
  if (task.shortData && task.dataIn.size() > *task.shortData) task.dataIn.resize(*task.shortData);
  if (task.overrun && !task.dataIn.empty()) task.dataIn.resize(task.dataIn.size() + task.overrun, 0);
  if (task.parity && task.dataIn.empty() && task.status == kGood) {
    // Nothing comes back for the initiator to check: the target saw the parity error itself.
    task.status = kCheckCondition;
    slot.held[task.initiator] = ParityDetected();
  }
  task.record->sense = slot.held[task.initiator];
}

std::optional<Target::Answer> Bus::Intercept(Slot& slot, const Task& task) {
  Target& t = *slot.target;
  const uint8_t op = task.cdb[0];
  const uint8_t allocation = task.cdb.size() > 4 ? task.cdb[4] : 0;
  Sense& held = slot.held[task.initiator];
  std::optional<Sense>& attention = slot.attention[task.initiator];
  if (task.lun >= t.settings().luns) {
    const Sense notSupported = Triple(0x05, 0x25, 0x00);
    if (op == kOpInquiry) {
      std::vector<uint8_t> absent(36, 0);
      absent[0] = 0x7F;  // no logical unit here
      return Target::Data(std::move(absent), allocation);
    }
    if (op == kOpRequestSense) {
      auto bytes = notSupported.Bytes();
      return Target::Data({bytes.begin(), bytes.end()}, allocation);
    }
    return Target::Check(notSupported);
  }
  if (op == kOpRequestSense && (attention || !held.IsNone())) {
    Sense report = held;
    if (held.IsNone()) {
      report = *attention;
      attention.reset();
    }
    held = Sense{};
    auto bytes = report.Bytes();
    return Target::Data({bytes.begin(), bytes.end()}, allocation);
  }
  if (attention && op != kOpInquiry && op != kOpRequestSense) {
    Target::Answer a = Target::Check(*attention);
    attention.reset();
    return a;
  }
  return std::nullopt;
}

void Bus::Execute(Slot& slot, Task& task, std::span<const uint8_t> dataOut) {
  if (task.cdb[0] != kOpRequestSense) slot.held[task.initiator] = Sense{};
  if (task.forced) {
    Finish(slot, task, std::move(*task.forced));
    task.forced.reset();
    return;
  }
  Finish(slot, task, slot.target->Execute(task.lun, task.cdb, dataOut));
}

std::optional<Target::Answer> Bus::QueueRule(Slot& slot, Task& task) {
  const std::vector<uint8_t>& cdb = task.cdb;
  auto same = [&](const std::shared_ptr<Task>& q) { return q->initiator == task.initiator && q->lun == task.lun; };
  if (cdb.empty() || cdb.size() > 16) return Target::Check(InvalidOperationCode());
  if (cdb[0] == kOpRequestSense) {
    // Served at once from the sense the target holds, whatever its queue.
    task.immediate = true;
    return std::nullopt;
  }
  const bool full = slot.queue.size() >= slot.target->settings().queueDepth;
  if (task.tag) {
    const uint8_t value = task.tag->value;
    if (std::any_of(slot.queue.begin(), slot.queue.end(),
                    [&](const auto& q) { return same(q) && q->tag && q->tag->value == value; }))
      return Target::Check(TaggedOverlap(value));
    if (full) return Target::Answer{kQueueFull, {}, {}, false};
    return std::nullopt;
  }
  if (std::any_of(slot.queue.begin(), slot.queue.end(), [&](const auto& q) { return same(q) && !q->tag; }))
    return Target::Check(OverlappedCommands());
  if (full) return Target::Answer{kBusy, {}, {}, false};
  return std::nullopt;
}

std::optional<Target::Answer> Bus::StrikeFaults(Target& target, Task& task) {
  std::optional<Target::Answer> answer;
  for (const Fault& f : target.StrikeCommand(task.cdb[0])) {
    switch (f.kind) {
      case FaultKind::Busy:
        answer = Target::Answer{kBusy, {}, {}, false};
        task.immediate = true;
        break;
      case FaultKind::CheckCondition:
        task.forced = Target::Check(f.sense);
        break;
      case FaultKind::NeverEnds:
        task.neverEnds = true;
        break;
      case FaultKind::ShortData:
        task.shortData = std::min(task.shortData.value_or(UINT32_MAX), f.length);
        break;
      case FaultKind::Overrun:
        task.overrun += f.length;
        break;
      case FaultKind::ParityError:
        task.parity = true;
        break;
      case FaultKind::NoSelection:
        break;
    }
  }
  return answer;
}

Step Bus::Command(std::span<const uint8_t> cdb) {
  if (!connection_) return Fail(StepOutcome::NoConnection);
  Connection& c = *connection_;
  if (c.hung) return Fail(StepOutcome::Hung);
  if (c.phase != BusPhase::Command || c.task) return Fail(StepOutcome::WrongPhase);
  SettleUnanswered();
  Slot& slot = *slots_[c.target];
  Target& t = *slot.target;

  auto task = std::make_shared<Task>();
  task->arrival = arrivals_++;
  task->initiator = c.initiator;
  task->lun = c.lun;
  task->tag = c.tag;
  task->cdb.assign(cdb.begin(), cdb.end());
  task->record = std::make_shared<CommandRecord>();
  CommandRecord& rec = *task->record;
  rec.initiator = c.initiator;
  rec.target = c.target;
  rec.lun = c.lun;
  rec.tag = c.tag;
  rec.cdb = task->cdb;
  rec.agreement = AgreementOf(c.initiator, c.target);
  records_.push_back(task->record);
  c.task = task;
  lastTask_ = task;

  Step step;
  step.ns = AsyncBytes(cdb.size());
  std::optional<Target::Answer> answer = QueueRule(slot, *task);
  if (answer) {
    task->immediate = true;
  } else if (!(answer = Intercept(slot, *task))) {
    answer = StrikeFaults(t, *task);
  }
  if (answer) {
    Finish(slot, *task, std::move(*answer));
  } else {
    task->outWanted = t.DataOutLength(cdb);
    if (task->outWanted) task->outWanted += task->overrun;
    if (!task->outWanted) Execute(slot, *task, {});
  }
  if (task->vanished) {
    EndConnection();
    step.outcome = StepOutcome::TargetGone;
    return step;
  }
  c.phase = task->outWanted ? BusPhase::DataOut : !task->dataIn.empty() ? BusPhase::DataIn : BusPhase::Status;
  step.dataLength = task->outWanted ? task->outWanted : static_cast<uint32_t>(task->dataIn.size());
  AfterTransfer(step);
  return step;
}

void Bus::AfterTransfer(Step& step) {
  Connection& c = *connection_;
  Slot& slot = *slots_[c.target];
  const std::shared_ptr<Task> task = c.task;
  const uint64_t latency = slot.target->settings().latencyNs;
  if (c.phase == BusPhase::DataOut || task->immediate) {
    step.next = c.phase;
    return;
  }
  if (c.disconnect && slot.target->settings().disconnects) {
    task->resume = c.phase;
    step.messageIn.push_back(msg::kDisconnect);
    step.ns += AsyncBytes(1) + timing_.busFreeNs;
    step.disconnected = true;
    step.readyNs = latency;
    slot.queue.push_back(task);
    EndConnection();
    step.next = BusPhase::BusFree;
    return;
  }
  if (task->neverEnds) {
    c.hung = true;
    step.outcome = StepOutcome::Hung;
  } else {
    step.ns += latency;
  }
  step.next = c.phase;
}

Step Bus::DataIn(std::span<uint8_t> buffer) {
  if (!connection_) return Fail(StepOutcome::NoConnection);
  Connection& c = *connection_;
  if (c.hung) return Fail(StepOutcome::Hung);
  if (c.phase != BusPhase::DataIn) return Fail(StepOutcome::WrongPhase);
  Task& task = *c.task;
  Step step;
  const size_t left = task.dataIn.size() - task.inOffset;
  step.moved = static_cast<uint32_t>(std::min(left, buffer.size()));
  if (step.moved) std::memcpy(buffer.data(), task.dataIn.data() + task.inOffset, step.moved);
  task.inOffset += step.moved;
  step.residual = static_cast<uint32_t>(buffer.size() - step.moved);
  step.overrun = left > buffer.size();
  step.parityError = task.parity;
  step.ns = DataNs(c.initiator, c.target, step.moved);
  task.record->moved += step.moved;
  if (!step.overrun) c.phase = BusPhase::Status;
  step.next = c.phase;
  return step;
}

Step Bus::DataOut(std::span<const uint8_t> data) {
  if (!connection_) return Fail(StepOutcome::NoConnection);
  Connection& c = *connection_;
  if (c.hung) return Fail(StepOutcome::Hung);
  if (c.phase != BusPhase::DataOut) return Fail(StepOutcome::WrongPhase);
  Slot& slot = *slots_[c.target];
  Task& task = *c.task;
  Step step;
  const size_t wanted = task.outWanted - task.dataOut.size();
  step.moved = static_cast<uint32_t>(std::min(wanted, data.size()));
  step.residual = static_cast<uint32_t>(data.size() - step.moved);
  step.overrun = wanted > data.size();
  step.ns = DataNs(c.initiator, c.target, step.moved);
  const std::span<const uint8_t> moved = data.first(step.moved);
  task.dataOut.insert(task.dataOut.end(), moved.begin(), moved.end());
  task.record->dataOut = task.dataOut;
  task.record->moved += step.moved;
  if (step.overrun) {
    step.next = c.phase;
    return step;
  }
  if (task.parity) {
    Finish(slot, task, Target::Check(ParityDetected()));
  } else {
    Execute(slot, task, task.dataOut);
  }
  if (task.vanished) {
    EndConnection();
    step.outcome = StepOutcome::TargetGone;
    return step;
  }
  task.outWanted = 0;
  c.phase = task.dataIn.empty() ? BusPhase::Status : BusPhase::DataIn;
  AfterTransfer(step);
  return step;
}

Step Bus::Status() {
  if (!connection_) return Fail(StepOutcome::NoConnection);
  Connection& c = *connection_;
  if (c.hung) return Fail(StepOutcome::Hung);
  if (c.phase == BusPhase::Command) return Fail(StepOutcome::WrongPhase);
  if (c.phase == BusPhase::DataOut) {
    // The initiator ran out of data while the target still asked for more: nothing is done
    // with a part of the command's data.
    c.task->outWanted = 0;
    Finish(*slots_[c.target], *c.task, Target::Check(DataPhaseError()));
  }
  Step step;
  step.status = c.task->status;
  c.task->record->status = step.status;
  step.messageIn.push_back(msg::kCommandComplete);
  step.ns = AsyncBytes(2) + timing_.busFreeNs;
  EndConnection();
  return step;
}

Step Bus::Reselect(uint8_t target) {
  if (connection_) return Fail(StepOutcome::BusBusy);
  if (target >= kBusIds || !slots_[target]) return Fail(StepOutcome::NothingToReselect);
  auto& queue = slots_[target]->queue;
  auto ready = [](const std::shared_ptr<Task>& t) { return !t->neverEnds; };
  auto it = std::find_if(queue.begin(), queue.end(), [&](const auto& t) {
    return ready(t) && t->tag && t->tag->type == msg::kHeadOfQueueTag;
  });
  if (it == queue.end()) it = std::find_if(queue.begin(), queue.end(), ready);
  if (it == queue.end()) return Fail(StepOutcome::NothingToReselect);
  return ReselectTask(target, it);
}

Step Bus::ReselectTask(uint8_t target, std::deque<std::shared_ptr<Task>>::iterator it) {
  Slot& slot = *slots_[target];
  std::shared_ptr<Task> task = *it;
  slot.queue.erase(it);
  if (!slot.target->Present()) return Fail(StepOutcome::NothingToReselect);
  Step step;
  step.nexus = Nexus{task->initiator, target, task->lun, task->tag, true};
  connection_ = std::make_unique<Connection>(step.nexus);
  Connection& c = *connection_;
  c.phase = task->resume;
  c.task = task;
  step.dataLength = static_cast<uint32_t>(task->dataIn.size());
  step.messageIn.push_back(static_cast<uint8_t>(msg::kIdentify | (task->lun & 0x07)));
  if (task->tag) {
    step.messageIn.push_back(task->tag->type);
    step.messageIn.push_back(task->tag->value);
  }
  step.ns = timing_.reselectionNs + AsyncBytes(step.messageIn.size());
  step.next = c.phase;
  return step;
}

void Bus::ResetTarget(uint8_t id, const Sense& attention) {
  Slot* slot = slots_[id].get();
  if (connection_ && connection_->target == id) connection_.reset();
  for (uint8_t i = 0; i < kBusIds; ++i) AgreementRef(i, id) = Agreement{};
  if (!slot) return;
  slot->queue.clear();
  for (uint8_t i = 0; i < kBusIds; ++i) {
    slot->attention[i] = attention;
    slot->held[i] = Sense{};
    slot->negotiated[i] = false;
  }
}

uint64_t Bus::ResetBus() {
  connection_.reset();
  for (uint8_t id = 0; id < kBusIds; ++id) ResetTarget(id, BusResetOccurred());
  return timing_.busResetNs;
}

void Bus::DropTasks(Slot& slot, uint8_t initiator, bool allInitiators, uint8_t lun, std::optional<uint8_t> tag) {
  std::erase_if(slot.queue, [&](const std::shared_ptr<Task>& t) {
    return (allInitiators || t->initiator == initiator) && t->lun == lun && (!tag || (t->tag && t->tag->value == *tag));
  });
}

Exchange Bus::Run(const Nexus& nexus, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut,
                  std::span<uint8_t> dataIn, bool autosense, std::span<const uint8_t> messages) {
  Exchange ex;
  auto data = [&](const Step& s) {
    ex.moved = s.moved;
    ex.residual = s.residual;
    ex.overrun = s.overrun;
    ex.parityError = s.parityError;
  };
  auto take = [&](const Step& s) {
    ex.ns += s.ns;
    ex.messageIn.insert(ex.messageIn.end(), s.messageIn.begin(), s.messageIn.end());
    ex.outcome = s.outcome;
    return s.outcome == StepOutcome::Done;
  };
  // Until a data phase moves something, all that the initiator offered is left over.
  ex.residual = static_cast<uint32_t>(dataOut.empty() ? dataIn.size() : dataOut.size());
  if (!take(Select(nexus))) return ex;
  if (!messages.empty() && !take(MessageOut(messages))) return ex;
  if (!connection_) return ex;  // the messages ended the connection (abort, reset)
  Step s = Command(cdb);
  if (!take(s)) return ex;
  const std::weak_ptr<Task> mine = lastTask_;
  bool outGiven = false;
  bool inTaken = false;
  // Command, out-phase, reconnection, in-phase, status: a bounded number of steps.
  for (int guard = 0; guard < 8; ++guard) {
    if (s.disconnected) {
      ex.ns += s.readyNs;
      const std::shared_ptr<Task> task = mine.lock();
      Slot& slot = *slots_[nexus.target];
      auto it = std::find(slot.queue.begin(), slot.queue.end(), task);
      if (!task || task->neverEnds || it == slot.queue.end()) {
        ex.outcome = StepOutcome::Hung;
        return ex;
      }
      s = ReselectTask(nexus.target, it);
      if (!take(s)) return ex;
      continue;
    }
    // One offer of data each way; a target that has or wants more then goes to status.
    BusPhase next = phase();
    if ((next == BusPhase::DataOut && outGiven) || (next == BusPhase::DataIn && inTaken)) next = BusPhase::Status;
    switch (next) {
      case BusPhase::DataOut:
        s = DataOut(dataOut);
        data(s);
        outGiven = true;
        break;
      case BusPhase::DataIn:
        s = DataIn(dataIn);
        data(s);
        inTaken = true;
        break;
      case BusPhase::Status:
        s = Status();
        ex.status = s.status;
        take(s);
        if (ex.status == kCheckCondition && autosense) {
          Exchange sense = RequestSense(nexus.initiator, nexus.target, nexus.lun, kSenseLength);
          ex.ns += sense.ns;
          if (sense.status == kGood && sense.sense) ex.sense = std::move(sense.sense);
        }
        return ex;
      case BusPhase::Command:
      case BusPhase::BusFree:
        return ex;
    }
    if (!take(s)) return ex;
  }
  return ex;
}

Exchange Bus::RequestSense(uint8_t initiator, uint8_t target, uint8_t lun, uint8_t allocation) {
  const uint8_t cdb[6] = {kOpRequestSense, 0, 0, 0, allocation, 0};
  std::vector<uint8_t> buffer(allocation);
  Exchange ex = Run(Nexus{initiator, target, lun, std::nullopt, false}, cdb, {}, buffer, false);
  if (ex.outcome == StepOutcome::Done && ex.status != kNoStatus) {
    buffer.resize(ex.moved);
    ex.sense = std::move(buffer);
  }
  return ex;
}

}  // namespace emulator::scsibus
