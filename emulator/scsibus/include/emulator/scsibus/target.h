// A device on the emulated SCSI bus: its INQUIRY identity, the transfer limits it negotiates by,
// its queue and timing settings, its fault script, and the commands it carries out. The bus
// (bus.h) runs the phases, the messages, the unit attentions and the held sense around it;
// a device only answers commands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/sense.h"

namespace emulator::scsibus {

// Status bytes.
constexpr uint8_t kGood = 0x00;
constexpr uint8_t kCheckCondition = 0x02;
constexpr uint8_t kConditionMet = 0x04;
constexpr uint8_t kBusy = 0x08;
constexpr uint8_t kQueueFull = 0x28;

// Operation codes the bus itself looks at.
constexpr uint8_t kOpTestUnitReady = 0x00;
constexpr uint8_t kOpRequestSense = 0x03;
constexpr uint8_t kOpInquiry = 0x12;

// Messages.
namespace msg {
constexpr uint8_t kCommandComplete = 0x00;
constexpr uint8_t kExtended = 0x01;
constexpr uint8_t kSaveDataPointer = 0x02;
constexpr uint8_t kDisconnect = 0x04;
constexpr uint8_t kInitiatorDetectedError = 0x05;
constexpr uint8_t kAbort = 0x06;
constexpr uint8_t kMessageReject = 0x07;
constexpr uint8_t kNoOperation = 0x08;
constexpr uint8_t kBusDeviceReset = 0x0C;
constexpr uint8_t kAbortTag = 0x0D;
constexpr uint8_t kClearQueue = 0x0E;
constexpr uint8_t kSimpleQueueTag = 0x20;
constexpr uint8_t kHeadOfQueueTag = 0x21;
constexpr uint8_t kOrderedQueueTag = 0x22;
constexpr uint8_t kIdentify = 0x80;          // | kIdentifyDisconnect | LUN
constexpr uint8_t kIdentifyDisconnect = 0x40;
// Extended message codes.
constexpr uint8_t kSdtr = 0x01;
constexpr uint8_t kWdtr = 0x03;
constexpr uint8_t kPpr = 0x04;
// PPR protocol options: double-transition clocking.
constexpr uint8_t kPprDt = 0x02;

std::vector<uint8_t> Sdtr(uint8_t period, uint8_t offset);
std::vector<uint8_t> Wdtr(uint8_t width);
std::vector<uint8_t> Ppr(uint8_t period, uint8_t offset, uint8_t width, uint8_t options);
}  // namespace msg

// The transfer agreement between one initiator and one target. Asynchronous and 8 bits wide
// until negotiated, and again after a bus reset or a BUS DEVICE RESET.
struct Agreement {
  uint8_t width = 0;   // width exponent: 0 = 8 bits, 1 = 16 bits, 2 = 32 bits
  uint8_t period = 0;  // transfer period factor (synchronous only)
  uint8_t offset = 0;  // REQ/ACK offset; 0 = asynchronous
  bool dt = false;     // double-transition clocking (agreed by PPR only)
  bool operator==(const Agreement&) const = default;
};

// Duration of one transfer for a period factor, in picoseconds (factors 9 to 12 are the fixed
// fast periods; above them a factor counts 4 ns).
uint64_t PeriodPicoseconds(uint8_t factor);

// INQUIRY byte 7 and byte 56 bits.
constexpr uint8_t kInquiryWide32 = 0x40;
constexpr uint8_t kInquiryWide16 = 0x20;
constexpr uint8_t kInquirySync = 0x10;
constexpr uint8_t kInquiryLinked = 0x08;
constexpr uint8_t kInquiryCmdQue = 0x02;
constexpr uint8_t kInquiryClockingDt = 0x04;  // byte 56

// The standard INQUIRY data, settable field by field. Texts are padded with spaces to their
// fields; bytes past the named fields are zero.
struct Inquiry {
  uint8_t qualifier = 0;       // byte 0 bits 5-7
  uint8_t deviceType = 0;      // byte 0 bits 0-4
  bool removable = false;      // byte 1 bit 7
  uint8_t version = 2;         // byte 2
  uint8_t responseFormat = 2;  // byte 3 bits 0-3
  uint8_t flags7 = 0;          // byte 7
  uint8_t byte56 = 0;          // clocking, QAS, IUS
  std::string vendor;          // bytes 8-15
  std::string product;         // bytes 16-31
  std::string revision;        // bytes 32-35
  std::optional<uint8_t> additionalLength;  // byte 4; default: total length - 5
  uint16_t totalLength = 36;   // bytes the device has for a standard INQUIRY (at least 5)
  std::vector<uint8_t> Bytes() const;
};

// How a target settles transfer agreements. Whether it takes SDTR, WDTR and PPR at all (or
// answers MESSAGE REJECT) follows its INQUIRY bits: synchronous, wide, DT clocking.
struct TransferLimits {
  uint8_t minPeriod = 0x0C;  // fastest period factor it runs (0x09 only with DT)
  uint8_t maxOffset = 15;
  // Answers every negotiation with its own limits instead of the nearer of the offer and its
  // limits, as some devices do: a larger offset or a shorter period than the initiator offered.
  bool answersWithOwnLimits = false;
  // Sends its own WDTR or SDTR (its limits) at the first selection after a reset when the
  // initiator has not negotiated.
  bool opensNegotiation = false;
};

struct TargetSettings {
  Inquiry inquiry;
  TransferLimits limits;
  uint8_t luns = 1;          // logical units 0 .. luns-1 are present
  uint8_t queueDepth = 8;    // commands the target holds at once
  bool disconnects = true;   // disconnects while it works when the initiator allows it
  uint64_t latencyNs = 50'000;  // time the target works on a command before data or status
};

// What a fault does to the commands (or selections) it matches.
enum class FaultKind : uint8_t {
  Busy,            // status BUSY, the command is not carried out
  CheckCondition,  // CHECK CONDITION with `sense`, the command is not carried out
  ShortData,       // the in-phase delivers at most `length` bytes
  Overrun,         // the target has `length` bytes more than the command's data (in) or wants them (out)
  NeverEnds,       // the command is taken and never finishes
  ParityError,     // a parity error on the bus: on the in-phase data, else detected by the target
  NoSelection,     // the target does not answer its selection
};

struct Fault {
  FaultKind kind = FaultKind::Busy;
  std::vector<uint8_t> opcodes;  // only commands with these operation codes; empty: any (not NoSelection)
  uint32_t skip = 0;             // matching commands (selections for NoSelection) let through first
  uint32_t times = 1;            // matching commands the fault acts on
  Sense sense;                   // CheckCondition
  uint32_t length = 0;           // ShortData, Overrun
};

class Bus;

class Target {
 public:
  explicit Target(TargetSettings settings) : settings_(std::move(settings)) {}
  virtual ~Target() = default;
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  TargetSettings& settings() { return settings_; }
  const TargetSettings& settings() const { return settings_; }

  void AddFault(const Fault& fault) { faults_.push_back({fault, 0, 0}); }
  void ClearFaults() { faults_.clear(); }

  // False while the device is gone: it answers no selection.
  virtual bool Present() const { return true; }

 protected:
  struct Answer {
    uint8_t status = kGood;
    std::vector<uint8_t> data;  // the in-phase
    Sense sense;                // held for the initiator after CHECK CONDITION
    bool vanished = false;      // the device went away during the command
  };
  static Answer Good() { return {}; }
  static Answer Check(const Sense& sense) { return {kCheckCondition, {}, sense, false}; }
  // Data cut to an allocation length.
  static Answer Data(std::vector<uint8_t> data, uint32_t allocation);

  // Bytes of the out-phase the command asks for; 0 for none.
  virtual uint32_t DataOutLength(std::span<const uint8_t> cdb) const = 0;
  // Carries out a command for a present LUN. Unit attentions, absent LUNs and the REQUEST SENSE
  // of a sense the bus holds are answered before; the device answers its own INQUIRY.
  virtual Answer Execute(uint8_t lun, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut) = 0;

 private:
  friend class Bus;
  struct FaultSlot {
    Fault fault;
    uint32_t seen = 0;
    uint32_t acted = 0;
  };
  // The faults that act on a command with this operation code, in the order they were set;
  // a fault that stops the command (BUSY, CHECK CONDITION, never ends) ends the list.
  std::vector<Fault> StrikeCommand(uint8_t opcode);
  // True when a NoSelection fault swallows this selection.
  bool StrikeSelection();

  TargetSettings settings_;
  std::vector<FaultSlot> faults_;
};

}  // namespace emulator::scsibus
