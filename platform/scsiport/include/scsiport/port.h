// The port driver: loads a miniport on a machine, finds its adapters through ScsiPortInitialize,
// and carries requests from hosts to the miniport: start, interrupts, BUSY resubmission,
// time-outs with bus reset, and completion. What the miniport does wrong is recorded as a fault.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scsiport/machine.h"
#include "scsiport/miniport.h"

namespace scsiport {

enum class FaultKind {
  SecondCompletion,   // an SRB completed again
  UnknownCompletion,  // a completion of an SRB the miniport does not hold
  BadTranslation,     // a physical address asked for memory the rules do not cover
  BadArenaValue,      // a pointer or 32-bit value outside the arena
  PortIoOutsideCall,  // port I/O with no port library call in progress
  UnclaimedInterrupt, // a raised line that no adapter claimed
  ExtensionOverrun,   // bytes written past an SRB extension
  BadCall,            // a service called with an unknown device extension or out of its time
};
struct Fault {
  FaultKind kind;
  std::string text;
};
// Faults of the whole process, oldest first. A test takes them and expects none unless it
// provoked them.
std::vector<Fault> TakeFaults();
size_t FaultCount();

struct NotificationRecord {
  uint64_t timeUs;
  int adapter;
  SCSI_NOTIFICATION_TYPE type;
  SCSI_REQUEST_BLOCK* srb;  // RequestComplete
  UCHAR pathId, targetId, lun;  // NextLuRequest
};

struct ErrorLogRecord {
  uint64_t timeUs;
  int adapter;
  SCSI_REQUEST_BLOCK* srb;
  UCHAR pathId, targetId, lun;
  ULONG errorCode, uniqueId;
};

struct CompletionRecord {
  uint64_t timeUs;
  int adapter;
  SCSI_REQUEST_BLOCK* srb;
  UCHAR srbStatus;
};

struct PortOptions {
  unsigned busyRetries = 20;            // resubmissions of an SRB completed BUSY
  uint64_t busyDelayUs = 250000;        // delay before each resubmission
  unsigned resetRetries = 8;            // HwResetBus calls after a refusal
  uint64_t resetRetryDelayUs = 1000000;  // between them
  ULONG defaultTimeOutSeconds = 10;     // for an SRB with TimeOutValue 0
  bool letOnePast = false;              // hand the next SRB over even when it breaks the adapter's limits
  bool scanOnInitialize = true;         // INQUIRY to LUN 0 of each target after HwInitialize
  unsigned maxAgainCalls = 16;          // calls at one ISA or EISA place while *Again
  uint64_t maxPumpSteps = 1000000;
  // Delivers an adapter's raised interrupt inside its miniport's stalls too (one nested
  // HwInterrupt at a time), as a machine whose interrupts are not masked during a call would.
  bool interruptsInStalls = false;
  // Called when an adapter gets its uncached extension, so that a test can break or shift the
  // block's physical pages.
  std::function<void(void* block, size_t bytes)> onUncachedExtension;
};

// One adapter found by a miniport.
struct Adapter {
  int index = 0;
  INTERFACE_TYPE interfaceType = Internal;
  ULONG bus = 0, slot = 0;
  ULONG placeStart = 0;  // where the port library looked (the miniport may move the range)
  void* deviceExtension = nullptr;
  PORT_CONFIGURATION_INFORMATION config{};
  std::vector<ACCESS_RANGE> ranges;
  HW_INITIALIZATION_DATA hw{};
  bool found = false;    // HwFindAdapter said FOUND
  bool started = false;  // and HwInitialize TRUE
  void* uncached = nullptr;
  ULONG uncachedSize = 0;
  std::array<std::vector<uint8_t>, 16> inquiry;  // LUN 0 INQUIRY data of each target that answered

  // Request state (the port's, read by tests).
  std::deque<SCSI_REQUEST_BLOCK*> pending;
  std::vector<SCSI_REQUEST_BLOCK*> outstanding;  // handed to HwStartIo, not completed
  bool nextAllowed = true;
  bool lineMasked = false;
};

class PortDriver {
 public:
  explicit PortDriver(Machine& machine, PortOptions options = {});
  ~PortDriver();
  PortDriver(const PortDriver&) = delete;
  PortDriver& operator=(const PortDriver&) = delete;

  Machine& machine() { return machine_; }
  PortOptions& options() { return options_; }

  // Loads the miniport by module name ("Sarnel.mpd") and calls its DriverEntry. The result is
  // DriverEntry's status; STATUS_DEVICE_DOES_NOT_EXIST when the module or its entry is missing.
  ULONG Load(const char* moduleName);
  // Calls an entry point directly (a miniport linked into the test).
  ULONG Run(PDRIVER_ENTRY entry);
  HMODULE module() const { return module_; }
  // A module's exported function, as its real type.
  void* Export(const char* name) const;

  size_t AdapterCount() const { return adapters_.size(); }
  Adapter& adapter(size_t i) { return *adapters_[i]; }

  // ---- Requests. An SRB with its SRB extension and a sense buffer, zeroed, in the arena.
  SCSI_REQUEST_BLOCK* NewSrb(size_t adapter, UCHAR function = SRB_FUNCTION_EXECUTE_SCSI);
  // An EXECUTE SCSI SRB with a fresh data buffer of dataLength bytes (data in unless dataOut).
  SCSI_REQUEST_BLOCK* NewScsiSrb(size_t adapter, UCHAR target, UCHAR lun, std::initializer_list<UCHAR> cdb,
                                 ULONG dataLength, bool dataOut = false);
  // Frees the SRB, its extension, its sense buffer and a data buffer made by NewScsiSrb. An SRB
  // that the miniport still holds is kept until the port driver goes.
  void FreeSrb(SCSI_REQUEST_BLOCK* srb);
  // Queues the SRB; it is handed to HwStartIo by the pump.
  void Submit(size_t adapter, SCSI_REQUEST_BLOCK* srb);
  // Runs interrupts, starts, resubmissions, time-outs and device events until nothing is left to
  // do or the clock has moved by maxUs. True when idle.
  bool Pump(uint64_t maxUs = 60000000);
  // Submits, pumps until the SRB completes (or maxUs passes) and returns its final SRB status,
  // or SRB_STATUS_PENDING when it did not complete.
  UCHAR Execute(size_t adapter, SCSI_REQUEST_BLOCK* srb, uint64_t maxUs = 60000000);
  bool Completed(const SCSI_REQUEST_BLOCK* srb) const;

  const std::vector<CompletionRecord>& completions() const { return completions_; }
  const std::vector<NotificationRecord>& notifications() const { return notifications_; }
  const std::vector<ErrorLogRecord>& errorLog() const { return errorLog_; }
  // Times HwResetBus was called, and what it answered.
  struct ResetRecord {
    uint64_t timeUs;
    int adapter;
    ULONG pathId;
    bool accepted;
  };
  const std::vector<ResetRecord>& resets() const { return resets_; }
  // Number of HwStartIo calls so far.
  size_t startCount() const { return startCount_; }

  void RecordNotification(const NotificationRecord& record) { notifications_.push_back(record); }
  void RecordError(const ErrorLogRecord& record) { errorLog_.push_back(record); }

  struct Impl;

 private:
  Machine& machine_;
  PortOptions options_;
  HMODULE module_ = nullptr;
  std::vector<std::unique_ptr<Adapter>> adapters_;
  std::vector<CompletionRecord> completions_;
  std::vector<NotificationRecord> notifications_;
  std::vector<ErrorLogRecord> errorLog_;
  std::vector<ResetRecord> resets_;
  size_t startCount_ = 0;
  std::unique_ptr<Impl> impl_;
  friend struct Impl;
};

}  // namespace scsiport
