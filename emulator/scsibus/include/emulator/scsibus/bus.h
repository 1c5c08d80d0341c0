// A parallel SCSI bus of 16 ids that a host adapter chip model drives phase by phase: selection
// of a target (LUN, queue tag, disconnect allowed), message-out with the target's message-in
// answers (transfer negotiation, resets, aborts, tags), command, data in or out up to the
// length the initiator offers, status, reselection of a target that disconnected, and bus
// reset. Every step reports the bus time it took, so a chip model can schedule its completion
// on the machine clock. One machine thread drives a bus; it is not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "emulator/scsibus/target.h"

namespace emulator::scsibus {

constexpr uint8_t kBusIds = 16;
// In a command record: no status went to the initiator (aborted, reset, never ended).
constexpr uint8_t kNoStatus = 0xFF;

// Bus timing in nanoseconds.
struct Timing {
  uint64_t selectionNs = 3'000;            // arbitration, selection and the IDENTIFY message
  uint64_t reselectionNs = 3'000;          // arbitration and reselection by a target
  uint64_t selectionTimeoutNs = 250'000'000;
  uint64_t asyncTransferNs = 200;          // one asynchronous transfer: a message, command or status byte
  uint64_t busFreeNs = 800;
  uint64_t busResetNs = 25'000;            // the reset hold time
};

struct Tag {
  uint8_t type = msg::kSimpleQueueTag;  // simple, head of queue or ordered
  uint8_t value = 0;
  bool operator==(const Tag&) const = default;
};

struct Nexus {
  uint8_t initiator = 7;
  uint8_t target = 0;
  uint8_t lun = 0;
  std::optional<Tag> tag;
  bool disconnect = false;  // the IDENTIFY message allows the target to disconnect
};

enum class BusPhase : uint8_t { BusFree, Command, DataIn, DataOut, Status };

enum class StepOutcome : uint8_t {
  Done,
  SelectionTimeout,   // nobody answered the selection
  NoConnection,       // the step needs a connected target and there is none
  WrongPhase,         // the target is in another phase than the step asks for
  BusBusy,            // a selection or reselection while a target is connected
  Hung,               // the target holds the bus and never moves on (only a bus reset frees it)
  TargetGone,         // the target dropped off the bus (unexpected bus free)
  NothingToReselect,  // the target has no finished command to reconnect with
};

struct Step {
  StepOutcome outcome = StepOutcome::Done;
  uint64_t ns = 0;                 // bus time the step took
  BusPhase next = BusPhase::BusFree;  // the phase the target is in afterwards
  std::vector<uint8_t> messageIn;  // messages the target sent during the step
  // Command and reselection: the bytes the target has for the in-phase or wants in the
  // out-phase; whether it disconnected, and after how long it is ready to reselect.
  uint32_t dataLength = 0;
  bool disconnected = false;
  uint64_t readyNs = 0;
  // Data phases.
  uint32_t moved = 0;
  uint32_t residual = 0;   // bytes the initiator offered that were not moved
  bool overrun = false;    // the target has (or wants) more than the initiator offered
  bool parityError = false;
  // Status.
  uint8_t status = kNoStatus;
  // Reselection: the nexus the target reconnected with.
  Nexus nexus;
};

// One command as the target received it.
struct CommandRecord {
  uint8_t initiator = 0;
  uint8_t target = 0;
  uint8_t lun = 0;
  std::optional<Tag> tag;
  std::vector<uint8_t> cdb;
  std::vector<uint8_t> dataOut;
  uint32_t moved = 0;            // bytes of the data phase
  uint8_t status = kNoStatus;    // the status sent, kNoStatus when none was
  Sense sense;                   // held for the initiator after the command
  Agreement agreement;           // in force when the command arrived
};

// A whole command as a chip runs it without interruption (see Bus::Run).
struct Exchange {
  StepOutcome outcome = StepOutcome::Done;
  uint8_t status = kNoStatus;
  uint32_t moved = 0;
  uint32_t residual = 0;
  bool overrun = false;
  bool parityError = false;
  std::optional<std::vector<uint8_t>> sense;  // autosense data, after CHECK CONDITION
  std::vector<uint8_t> messageIn;             // every message the target sent
  uint64_t ns = 0;
};

class Bus {
 public:
  explicit Bus(Timing timing = {});
  ~Bus();
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  // Puts a target at an id (replacing one there); a null target empties the id.
  void Attach(uint8_t id, std::shared_ptr<Target> target);
  std::shared_ptr<Target> TargetAt(uint8_t id) const;
  Timing& timing() { return timing_; }

  // Selection with the IDENTIFY message and, for a tagged command, its tag message. A target
  // that opens a negotiation sends its message here; one without tagged queuing rejects the tag.
  Step Select(const Nexus& nexus);
  // Messages from the initiator; the target's answers come back in messageIn.
  Step MessageOut(std::span<const uint8_t> messages);
  Step Command(std::span<const uint8_t> cdb);
  // The in-phase into the initiator's buffer, up to its size. A target with more stays in the
  // in-phase (overrun), so a chip can go on with its next segment.
  Step DataIn(std::span<uint8_t> buffer);
  // The out-phase from the initiator's data, up to what the target still wants; the command is
  // carried out once all of it came. A target that wants more stays in the out-phase (overrun).
  Step DataOut(std::span<const uint8_t> data);
  // Status and COMMAND COMPLETE; the bus goes free. From a data phase the initiator has nothing
  // more to take or give: in-data left over is dropped, and a command still short of out-data
  // ends with CHECK CONDITION (data phase error) without being carried out.
  Step Status();
  // A target that disconnected reconnects with its next finished command.
  Step Reselect(uint8_t target);
  // Resets the bus: every command is dropped, every agreement lost, and every target has a
  // unit attention pending for every initiator. Returns the bus time.
  uint64_t ResetBus();

  // A whole command: selection, the extra messages, command, one offer of data each way,
  // status, reconnection when the target disconnects, and (with autosense) REQUEST SENSE after
  // CHECK CONDITION. A negotiation the target opens is left unanswered.
  Exchange Run(const Nexus& nexus, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut,
               std::span<uint8_t> dataIn, bool autosense, std::span<const uint8_t> messages = {});
  // REQUEST SENSE as a chip's autosense issues it: untagged, without disconnection; the sense
  // bytes come back in `sense`.
  Exchange RequestSense(uint8_t initiator, uint8_t target, uint8_t lun, uint8_t allocation);

  Agreement AgreementOf(uint8_t initiator, uint8_t target) const;
  // Commands a target holds (disconnected, not yet finished on the bus).
  size_t Outstanding(uint8_t target) const;
  BusPhase phase() const;
  std::vector<CommandRecord> Records() const;
  void ClearRecords() { records_.clear(); }

  struct Task;
  struct Slot;
  struct Connection;

 private:
  enum class Pending : uint8_t { None, Sdtr, Wdtr, Ppr };

  Step Fail(StepOutcome outcome) const;
  uint64_t AsyncBytes(size_t n) const { return timing_.asyncTransferNs * n; }
  uint64_t DataNs(uint8_t initiator, uint8_t target, uint32_t bytes) const;
  // What the bus side of a target answers before the device sees a command: an absent LUN,
  // the REQUEST SENSE of a held sense or unit attention, a pending unit attention.
  std::optional<Target::Answer> Intercept(Slot& slot, const Task& task);
  // QUEUE FULL, BUSY or an overlapped command, by the target's queue.
  std::optional<Target::Answer> QueueRule(Slot& slot, Task& task);
  // Marks the task with the faults that strike it; BUSY comes back as the answer.
  std::optional<Target::Answer> StrikeFaults(Target& target, Task& task);
  // The device carries out the command of a task (after its out-phase, if any).
  void Execute(Slot& slot, Task& task, std::span<const uint8_t> dataOut);
  // Takes an answer into the task: status, in-phase shaped by the faults, held sense, record.
  void Finish(Slot& slot, Task& task, Target::Answer answer);
  // After the command phase or out-phase: wait for the next phase, or disconnect.
  void AfterTransfer(Step& step);
  Step ReselectTask(uint8_t target, std::deque<std::shared_ptr<Task>>::iterator it);
  void EndConnection();
  void DropTasks(Slot& slot, uint8_t initiator, bool allInitiators, uint8_t lun, std::optional<uint8_t> tag);
  void ResetTarget(uint8_t id, const Sense& attention);
  // Messages and negotiation (negotiation.cpp).
  void HandleMessages(std::span<const uint8_t> messages, Step& step);
  void Negotiate(uint8_t code, std::span<const uint8_t> body, Step& step);
  std::vector<uint8_t> OpeningMessage(Slot& slot, uint8_t initiator);
  // The command phase came while the target still waited for an answer to its message.
  void SettleUnanswered();
  Agreement& AgreementRef(uint8_t initiator, uint8_t target) { return agreements_[initiator * kBusIds + target]; }

  Timing timing_;
  std::array<std::unique_ptr<Slot>, kBusIds> slots_;
  std::array<Agreement, kBusIds * kBusIds> agreements_{};
  std::unique_ptr<Connection> connection_;
  std::vector<std::shared_ptr<CommandRecord>> records_;
  std::weak_ptr<Task> lastTask_;  // the task of the latest command phase
  uint64_t arrivals_ = 0;
};

}  // namespace emulator::scsibus
