// The Fast SCSI host adapter chip and the boards it sits on (ISA, VL, ISA Plug and Play, EISA
// with one or two channels, PCI 0x1100/0x1200/0x1300 and PCI Ultra), as the miniport sees them
// through the machine's I/O space: the banked register file, chip RAM with or without the
// extended part, the serial EEPROM with its command protocol, and the RISC that runs only the
// microcode image it recognises.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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
};

class FastChip : public scsiport::IoDevice {
 public:
  FastChip(scsiport::Machine& machine, uint16_t base, uint8_t version, bool extendedRam);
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

 private:
  unsigned Bank() const { return (control & 3) == 2 ? 1 : (control & 3) == 3 ? 2 : 0; }
  uint16_t Status() const;
  void WriteControl(uint8_t value);
  bool MicrocodeRecognised() const;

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
  FastBoard(scsiport::Machine& machine, const BoardSetup& setup);
  ~FastBoard();
  FastBoard(const FastBoard&) = delete;
  FastBoard& operator=(const FastBoard&) = delete;

  size_t ChipCount() const { return chips_.size(); }
  FastChip& chip(size_t i = 0) { return *chips_[i]; }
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
