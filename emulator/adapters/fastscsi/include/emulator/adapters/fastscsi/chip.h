// The Fast SCSI host adapter chip and the boards it sits on (ISA, VL, ISA Plug and Play, EISA
// with one or two channels, PCI 0x1100/0x1200/0x1300 and PCI Ultra), as the miniport sees them
// through the machine's I/O space: the banked register file, chip RAM with or without the
// extended part, the serial EEPROM with its command protocol, and the RISC that runs only the
// microcode image it recognises. The running microcode serves the request queue the miniport
// keeps in chip RAM: it picks up the blocks marked queued, runs them on the SCSI bus, links the
// finished ones behind the done tail and interrupts, and halts for the host when a message,
// a REQUEST SENSE, a full queue or the asynchronous-transfer fix needs a decision.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "emulator/scsibus/bus.h"
#include "scsiport/machine.h"

namespace emulator::fastscsi {

enum class BoardKind { Isa, Vl, IsaPnp, Eisa, EisaTwoChannel, Pci1100, Pci1200, Pci1300, PciUltra };

constexpr uint16_t kVendorId = 0x10CD;
constexpr uint32_t kEisaProductOne = 0x01745004;
constexpr uint32_t kEisaProductTwo = 0x01755004;
constexpr unsigned kEepromWords = 64;
constexpr uint32_t kRamSize = 0x8000;         // with extended RAM
constexpr uint32_t kBaseRamSize = 0x4800;     // without it: no room past the 20 queue blocks

// Faults a test can put into a chip.
struct ChipFaults {
  bool irqStuck = false;          // interrupt code bits of register 2 read 0 after a write
  bool dmaStuck = false;          // DMA channel bits read 0 after a write
  bool scsiIdStuck = false;       // SCSI id bits read 0 after a write
  bool testRegisterBroken = false;
  bool haltFails = false;         // the RISC never reports halted
  int32_t ramReadFlip = -1;       // a RAM word address whose reads come back with bit 0 flipped
  bool resetNeverEnds = false;    // status bit 3 (SCSI reset in progress) stays set
  bool busResetRequest = false;   // bank 1 register 0x09 reads non-zero
  bool statusWarning = false;     // status bit 0x4000
  uint32_t dropBlocks = 0;        // the next blocks picked up are lost by the microcode (never run)
  bool breakChains = false;       // finished requests are linked with a broken forward link
};

// Halt codes the microcode leaves at RAM word 0x40 when it halts for the host.
namespace halt {
constexpr uint16_t kMessageIn = 0x8000;
constexpr uint16_t kMessageRejected = 0x4000;
constexpr uint16_t kRequestSense = 0x8100;
constexpr uint16_t kQueueFull = 0x8200;
constexpr uint16_t kAsyncOn = 0x8300;
constexpr uint16_t kAsyncOff = 0x8400;
}  // namespace halt

// Host status codes the microcode writes into a finished block.
namespace hoststatus {
constexpr uint8_t kSelectionTimeout = 0x11;
constexpr uint8_t kDataOverrun = 0x12;
constexpr uint8_t kBusFree = 0x13;
constexpr uint8_t kPhaseSequence = 0x14;
constexpr uint8_t kBadRequest = 0x16;  // a block or list the microcode cannot use, or a DMA fault
constexpr uint8_t kParity = 0x17;
constexpr uint8_t kSenseFailed = 0x43;
constexpr uint8_t kBusReset = 0x48;
}  // namespace hoststatus

// One command as the microcode put it on the bus.
struct RunRecord {
  uint8_t block = 0;
  uint8_t target = 0;
  uint8_t lun = 0;
  uint8_t opcode = 0;
  uint8_t tagByte = 0;       // the block's tag message byte
  bool tagged = false;       // it went with a queue tag
  uint8_t control = 0;       // the block's control byte when it started
  uint8_t syncRegister = 0;  // the target's synchronous register at its selection
  uint8_t splitBytes = 0;
  uint8_t sgBlocks = 0;              // scatter-gather blocks behind the head block
  std::vector<uint8_t> messagesOut;  // every message the microcode sent for it
  bool requestSense = false;         // the autosense REQUEST SENSE of a block
};

class FastChip : public scsiport::IoDevice {
 public:
  FastChip(scsiport::Machine& machine, uint16_t base, uint8_t version, bool extendedRam,
           std::shared_ptr<scsibus::Bus> bus = nullptr);
  ~FastChip() override;
  FastChip(const FastChip&) = delete;
  FastChip& operator=(const FastChip&) = delete;

  uint32_t IoRead(uint32_t offset, unsigned width) override;
  void IoWrite(uint32_t offset, unsigned width, uint32_t value) override;

  uint16_t base() const { return base_; }
  ChipFaults faults;

  // Register state.
  uint16_t configLow = 0;
  uint16_t configHigh = 0;
  uint8_t version = 0;
  uint8_t control = 0x20;
  uint8_t extraControl = 0;     // last value written to 0x0D
  bool extraControlWritten = false;
  uint8_t dmaSpeed = 0;
  uint16_t testRegister = 0;
  std::array<uint8_t, 8> syncRegister{};
  bool running = false;          // the RISC runs recognised microcode
  unsigned scsiResets = 0;       // SCSI bus resets driven (control 0xE0)
  std::vector<uint16_t> bank1Words;  // halt and reset words written to bank 1 offset 2

  // EEPROM and RAM.
  std::array<uint16_t, kEepromWords> eeprom{};
  unsigned eepromWrites = 0;
  std::vector<uint8_t> ram;
  uint16_t RamWord(uint32_t address) const;
  void SetRamWord(uint32_t address, uint16_t value);
  bool extendedRam() const { return ram.size() == kRamSize; }

  // The SCSI bus the chip drives (none: every selection times out) and its interrupt line.
  void AttachBus(std::shared_ptr<scsibus::Bus> bus) { bus_ = std::move(bus); }
  scsibus::Bus* bus() { return bus_.get(); }
  unsigned irqLine = 0;
  // Microcode timing.
  uint64_t fetchUs = 5;         // from the queued mark to the block being taken
  uint64_t answerUs = 20;       // from a handshake write to the microcode's answer
  uint64_t retryFullUs = 2000;  // before a command that met a full queue is sent again
  // A SCSI bus reset made by another initiator: the reset interrupt, with status bit 3 held
  // for resetHoldUs.
  void ExternalBusReset();
  uint64_t resetHoldUs = 2000;
  // The next selection of the target brings this message from it (as a target that sends a
  // message the bus model would not).
  void SendMessageIn(uint8_t target, std::vector<uint8_t> message) { injected_[target & 7] = std::move(message); }

  std::vector<RunRecord> runs;           // commands run, oldest first
  bool Stuck() const { return stuck_; }  // the microcode hangs on a bus that never moves on
  size_t QueuedAtChip() const { return pending_.size() + (active_ ? 1 : 0); }
  unsigned haltsForHost = 0;
  uint8_t RamByte(uint32_t address) const { return address < ram.size() ? ram[address] : 0xFF; }

 private:
  struct Active;
  enum class Stage : uint8_t;
  unsigned Bank() const { return (control & 3) == 2 ? 1 : (control & 3) == 3 ? 2 : 0; }
  uint16_t Status() const;
  void WriteControl(uint8_t value);
  bool MicrocodeRecognised() const;

  // The microcode (microcode.cpp).
  void SetRamByte(uint32_t address, uint8_t value) {
    if (address < ram.size()) ram[address] = value;
  }
  void OnRamWrite(uint16_t address, uint16_t value);
  void OnRiscRun();
  void ResetMicrocode();
  void UpdateLine();
  bool DoneWaiting() const;
  void Later(uint64_t us, void (FastChip::*step)());
  void PickUp();
  void Handshake();
  void Kick();
  void StartNext();
  void Continue();
  void RunStage();
  void HaltForHost(uint16_t code);
  void Finish(uint8_t done, uint8_t hostStatus, uint8_t scsiStatus, uint32_t residual);
  void LinkDone(uint8_t block);
  void DropAborted();
  bool ReadSegments();
  uint8_t MessageRound(std::span<const uint8_t> messageIn);
  void DataPhases();
  void AfterStatus();

  std::shared_ptr<scsibus::Bus> bus_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  uint64_t epoch_ = 0;  // a reset voids the microcode's scheduled steps
  std::deque<uint8_t> candidates_;
  std::deque<uint8_t> pending_;
  std::unique_ptr<Active> active_;
  bool stopped_ = false;   // stopped through the handshake byte
  bool hostHalt_ = false;  // halted for the host, waiting to be let run
  bool parked_ = false;    // a step came due while the RISC was halted
  bool stuck_ = false;
  bool intPending_ = false;
  uint64_t resetBusyUntil_ = 0;
  uint8_t nextTag_ = 0;
  std::map<uint8_t, std::vector<uint8_t>> injected_;

  scsiport::Machine& m_;
  uint16_t base_;
  uint16_t ramAddress_ = 0;
  uint8_t eepromCommand_ = 0;
  uint16_t eepromLatch_ = 0;
  bool eepromWriteEnabled_ = false;
  uint8_t targetSelect_ = 0;
  bool resetLatch_ = false;
  bool clearArmed_ = false;
};

// A board: its chip or chips placed in the machine with their bus's configuration.
struct BoardSetup {
  BoardKind kind = BoardKind::Isa;
  uint16_t ioBase = 0x330;        // ISA, VL, Plug and Play; PCI: the I/O base in BAR0
  unsigned eisaSlot = 1;
  uint8_t pciBus = 0, pciDevice = 3;
  unsigned irq = 11;              // the chip's own interrupt level
  unsigned dmaChannel = 5;        // ISA boards
  unsigned scsiId = 7;
  uint8_t version = 0;            // 0: the kind's usual version
  bool extendedRam = true;
  // What the system is configured with for an ISA-type board (0 / unset: the chip's own).
  unsigned configuredIrq = 0;
  uint32_t configuredDma = 0;     // 0: the chip's channel; 0xFFFFFFFF: none given
};

class FastBoard {
 public:
  // Chip i drives buses[i] when given, else a bus of its own.
  FastBoard(scsiport::Machine& machine, const BoardSetup& setup, std::vector<std::shared_ptr<scsibus::Bus>> buses = {});
  ~FastBoard();
  FastBoard(const FastBoard&) = delete;
  FastBoard& operator=(const FastBoard&) = delete;

  size_t ChipCount() const { return chips_.size(); }
  FastChip& chip(size_t i = 0) { return *chips_[i]; }
  scsibus::Bus& bus(size_t i = 0) { return *chips_[i]->bus(); }
  const BoardSetup& setup() const { return setup_; }
  scsiport::PciFunction* pci() { return pci_; }

  // The EEPROM word addresses of the 16 configuration words on this board.
  static std::array<uint8_t, 16> ConfigAddresses(BoardKind kind);
  // Writes a 16-word configuration image into every chip's EEPROM, with the right checksum
  // unless keepSum.
  void WriteConfig(std::array<uint16_t, 16> words, bool keepSum = false);
  std::array<uint16_t, 16> ReadConfig(size_t chip = 0) const;
  // A sound configuration for this board.
  std::array<uint16_t, 16> DefaultConfig() const;

 private:
  scsiport::Machine& m_;
  BoardSetup setup_;
  std::vector<std::unique_ptr<FastChip>> chips_;
  std::unique_ptr<scsiport::IoDevice> eisaSlotRegisters_;
  scsiport::PciFunction* pci_ = nullptr;
};

// Register encodings of a board kind.
uint16_t EncodeIrq(BoardKind kind, unsigned level);
uint16_t EncodeDma(unsigned channel);
uint8_t DefaultVersion(BoardKind kind);
bool IsPci(BoardKind kind);
bool IsEisa(BoardKind kind);

}  // namespace emulator::fastscsi
