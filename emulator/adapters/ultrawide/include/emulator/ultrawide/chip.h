// The Ultra-Wide PCI SCSI host adapter chip, types 1 to 3 (PCI devices 0x2300, 0x2500, 0x2700 of
// vendor 0x10CD), as a PCI function of the machine: its configuration space, its I/O registers
// decoded by offset and width, the chip RAM behind the address/data window, the serial EEPROM,
// the RISC that runs a recognised microcode image, and the request and response queues of
// carriers in host memory that the RISC walks by DMA, running each request on the SCSI bus.
//
// Interrupt status (byte read at 0): bit 0 responses were posted, bit 1 an asynchronous event
// code waits in RAM byte 0x9B. Reading the byte acknowledges it and drops the interrupt line.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "emulator/scsibus/bus.h"
#include "scsiport/machine.h"

namespace emulator::ultrawide {

constexpr uint16_t kVendorId = 0x10CD;
constexpr uint16_t kIdentityWord = 0x04C1;
constexpr uint8_t kIdentityByte = 0x25;
constexpr size_t kEepromWords = 30;
constexpr uint16_t kBiosSignature = 0x55AA;

// Registers (offsets from the I/O base).
namespace reg {
constexpr uint32_t kStatus = 0x00;      // word: identity; byte: interrupt status
constexpr uint32_t kIdentity = 0x01;    // byte
constexpr uint32_t kControl = 0x02;     // word 0xC6 hold in reset, 0xC5 release; byte 0x81 queues ready
constexpr uint32_t kRevision = 0x03;
constexpr uint32_t kRamAddress = 0x04;
constexpr uint32_t kRamData = 0x06;
constexpr uint32_t kRiscControl = 0x0A;  // 0x4000 run
constexpr uint32_t kScsiConfig = 0x0E;
constexpr uint32_t kFunctionSense = 0x12;  // type 3
constexpr uint32_t kStopper = 0x14;        // type 3, dword: request doorbell
constexpr uint32_t kFunctionProbe = 0x16;  // type 3
constexpr uint32_t kEepromCommand = 0x1A;
constexpr uint32_t kEepromData = 0x1C;
constexpr uint32_t kDmaConfig = 0x20;
constexpr uint32_t kDoorbell = 0x22;   // 1 request queued, 2 idle command posted
constexpr uint32_t kRiscStart = 0x2A;
constexpr uint32_t kBusLines = 0x34;
constexpr uint32_t kSelfTest = 0x38;
}  // namespace reg

constexpr uint16_t kHoldReset = 0xC6;
constexpr uint16_t kReleaseReset = 0xC5;
constexpr uint16_t kRiscRun = 0x4000;
constexpr uint16_t kEepromFinished = 0x200;
constexpr uint16_t kBusLinesStuck = 0x3F07;

// Idle command codes (RAM 0xA6) and host status codes written into request records.
namespace idle {
constexpr uint16_t kAbort = 0x08;
constexpr uint16_t kResetTarget = 0x10;
constexpr uint16_t kBusResetBegin = 0x20;
constexpr uint16_t kBusResetEnd = 0x40;
}  // namespace idle
namespace host {
constexpr uint8_t kNone = 0x00;
constexpr uint8_t kSelectionTimeout = 0x11;
constexpr uint8_t kDataOverrun = 0x12;
constexpr uint8_t kBusFree = 0x13;
constexpr uint8_t kBadRequest = 0x16;  // a record or scatter-gather list the chip cannot use, or a DMA fault
constexpr uint8_t kParity = 0x17;
constexpr uint8_t kPhaseSequence = 0x24;
constexpr uint8_t kBusReset = 0x30;
constexpr uint8_t kSenseFailed = 0x43;    // no sense data came after CHECK CONDITION
constexpr uint8_t kSenseDmaFailed = 0x44; // the sense could not be written to the host
constexpr uint8_t kBadTarget = 0x45;
}  // namespace host

// Done status of a request record.
constexpr uint8_t kDoneGood = 1;
constexpr uint8_t kDoneAborted = 2;
constexpr uint8_t kDoneError = 4;
// Flags in a response carrier's next word.
constexpr uint32_t kResponseDone = 0x1;
constexpr uint32_t kResponseShortGood = 0x2;

// The serial EEPROM's contents: it outlives a chip object so that a later discovery on the same
// machine finds what an earlier one wrote.
struct Eeprom {
  std::array<uint16_t, kEepromWords> words{};
  // The built-in default image of a chip type with its checksum in word 21.
  static Eeprom Defaults(uint8_t chipType);
  uint16_t Sum() const;  // 16-bit sum of words 0-20
  void Seal() { words[21] = Sum(); }
};

struct ChipOptions {
  uint8_t chipType = 1;  // 1, 2 or 3
  uint8_t pciBus = 0, pciDevice = 4, pciFunction = 0;
  uint16_t ioBase = 0xE800;
  uint8_t interruptLine = 11;
  uint8_t revision = 3;
  uint8_t pciCommand = 0;        // configuration byte 0x04 at power-up
  uint8_t latencyTimer = 0;      // configuration byte 0x0D
  bool refuseCommandWrites = false;
  bool refuseLatencyWrites = false;
  uint16_t scsiConfig = 0x0007;  // cable and termination sense of register 0x0E
  bool functionSense = false;    // type 3: register 0x12 bit 0
  // Power up as an adapter BIOS leaves the chip: a microcode signature and version in RAM and
  // every transfer mode enabled.
  bool biosRan = false;
  uint16_t biosVersion = 0x3100;
  // Always answer with the full response (done status written into the record), never the
  // short-good flag.
  bool fullResponses = false;
  uint64_t eepromReadUs = 30;
  uint64_t eepromWriteUs = 5'000;
  uint64_t selfTestUs = 2'000;
  uint64_t fetchUs = 5;     // from doorbell to the carrier being read
  uint64_t idleUs = 200;    // from the idle doorbell to the idle status
};

// Faults the chip shows on demand.
struct ChipFaults {
  bool ramWordChanged = false;  // the word at ramFaultAddress reads back XOR ramFaultMask
  uint16_t ramFaultAddress = 0;
  uint16_t ramFaultMask = 0x0001;
  bool selfTestSilent = false;  // the self-test never sets its answered bit
  uint8_t selfTestFailure = 0;  // non-zero: the RAM test reports these low bits
  bool wrongIdentity = false;
  bool busLinesStuck = false;
  uint16_t scsiConfigErrors = 0;  // bits ORed into register 0x0E
  bool idleSilent = false;        // idle commands are never answered
};

struct DmaFault {
  uint32_t physical;
  uint32_t bytes;
  bool write;
};

class UltraWideChip : public scsiport::IoDevice {
 public:
  // Adds the PCI function and maps the registers. A type 3 card is two functions of one
  // device: make one chip per function, each with its own bus.
  UltraWideChip(scsiport::Machine& machine, std::shared_ptr<scsibus::Bus> bus, ChipOptions options,
                std::shared_ptr<Eeprom> eeprom = nullptr);
  ~UltraWideChip() override;
  UltraWideChip(const UltraWideChip&) = delete;
  UltraWideChip& operator=(const UltraWideChip&) = delete;

  uint32_t IoRead(uint32_t offset, unsigned width) override;
  void IoWrite(uint32_t offset, unsigned width, uint32_t value) override;

  const ChipOptions& options() const { return options_; }
  ChipFaults& faults() { return faults_; }
  std::shared_ptr<Eeprom> eeprom() const { return eeprom_; }
  scsibus::Bus& bus() { return *bus_; }
  scsiport::PciFunction& pci() { return *pci_; }
  uint16_t PciDeviceId() const;
  uint32_t RamBytes() const { return static_cast<uint32_t>(ram_.size()); }
  uint32_t RangeLength() const { return options_.chipType == 1 ? 0x40 : 0x100; }

  // Chip RAM seen directly, without the window and its faults.
  uint16_t RamWord(uint32_t address) const;
  void SetRamWord(uint32_t address, uint16_t value);
  uint8_t RamByte(uint32_t address) const { return ram_[address % ram_.size()]; }

  bool InReset() const { return inReset_; }
  bool Running() const { return running_; }
  uint8_t ScsiId() const { return scsiId_; }
  uint8_t InterruptStatus() const { return interruptStatus_; }  // without acknowledging
  uint32_t EepromCommandsWhileBusy() const { return eepromIgnored_; }
  const std::vector<DmaFault>& DmaFaults() const { return dmaFaults_; }
  uint32_t RequestsRun() const { return requestsRun_; }

  // Raises an asynchronous event (1, 2 or 0x80 are the ones the driver knows).
  void RaiseEvent(uint8_t code);

 private:
  struct Result {
    uint8_t done = kDoneGood;
    uint8_t scsiStatus = 0;
    uint8_t hostStatus = host::kNone;
    uint32_t residual = 0;
    uint64_t us = 0;
  };
  struct Segment {
    uint32_t physical, bytes;
  };

  uint16_t WindowWord();
  uint32_t ReadRegister(uint32_t offset, unsigned width);
  void EepromCommand(uint16_t command);
  void TryStartRisc();
  void HoldReset();
  bool Dma(uint32_t physical, void* data, size_t bytes, bool write);
  uint32_t HostDword(uint32_t physical, bool* ok);
  void Schedule(uint64_t delayUs, std::function<void()> event);
  void UpdateLine();
  void Kick();
  void ProcessNext();
  Result RunRequest(const std::vector<uint8_t>& record);
  bool Segments(const std::vector<uint8_t>& record, uint32_t count, std::vector<Segment>* out);
  std::vector<uint8_t> Negotiation(uint8_t target);
  void Complete(uint32_t carrier, uint32_t request, Result result);
  void RunIdleCommand();
  uint16_t WideMaskAddress() const;
  void LoseAgreements(uint16_t targets);

  scsiport::Machine& machine_;
  std::shared_ptr<scsibus::Bus> bus_;
  ChipOptions options_;
  ChipFaults faults_;
  std::shared_ptr<Eeprom> eeprom_;
  scsiport::PciFunction* pci_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  uint64_t epoch_ = 0;  // a chip reset voids the events scheduled before it

  std::vector<uint8_t> ram_;
  uint16_t ramAddress_ = 0;
  uint8_t interruptStatus_ = 0;
  bool inReset_ = false;
  bool running_ = false;
  bool queuesReady_ = false;
  uint16_t riscControl_ = 0, riscStart_ = 0, scsiConfigSet_ = 0;
  uint8_t dmaConfig_ = 0, selfTestCommand_ = 0;
  uint64_t selfTestReadyAt_ = 0;

  uint16_t eepromCommand_ = 0, eepromData_ = 0;
  bool eepromWriteEnabled_ = false;
  uint64_t eepromReadyAt_ = 0;
  uint32_t eepromIgnored_ = 0;

  uint8_t scsiId_ = 7;
  uint16_t version_ = 0;
  uint32_t requestCarrier_ = 0, responseTail_ = 0;
  bool busy_ = false;
  uint32_t inFlightCookie_ = 0;
  bool inFlightAborted_ = false, inFlightReset_ = false;
  std::set<uint32_t> abortedCookies_;
  uint8_t nextTag_ = 0;
  uint32_t requestsRun_ = 0;
  std::vector<DmaFault> dmaFaults_;
};

}  // namespace emulator::ultrawide
