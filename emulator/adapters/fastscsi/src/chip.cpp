// The Fast SCSI chip model and its boards.
#include "emulator/adapters/fastscsi/chip.h"

#include <cstring>

#include "fastscsi_microcode.h"

namespace emulator::fastscsi {

namespace {

constexpr uint16_t kSignatureWord = 0x04C1;
constexpr uint8_t kSignatureByte = 0x25;

// The EISA slot's interrupt word at slot base + 0xC86 (mapped from 0xC84).
class EisaSlotRegisters : public scsiport::IoDevice {
 public:
  explicit EisaSlotRegisters(unsigned irq) : irqWord_(static_cast<uint16_t>(((irq - 10) & 7) << 8)) {}
  uint32_t IoRead(uint32_t offset, unsigned width) override {
    uint32_t v = 0;
    for (unsigned i = 0; i < width; ++i) {
      uint32_t o = offset + i;
      uint32_t b = o == 2 ? irqWord_ & 0xFF : o == 3 ? irqWord_ >> 8 : 0;
      v |= b << (8 * i);
    }
    return v;
  }
  void IoWrite(uint32_t, unsigned, uint32_t) override {}

 private:
  uint16_t irqWord_;
};

}  // namespace

bool IsPci(BoardKind kind) {
  return kind == BoardKind::Pci1100 || kind == BoardKind::Pci1200 || kind == BoardKind::Pci1300 ||
         kind == BoardKind::PciUltra;
}
bool IsEisa(BoardKind kind) { return kind == BoardKind::Eisa || kind == BoardKind::EisaTwoChannel; }

uint8_t DefaultVersion(BoardKind kind) {
  switch (kind) {
    case BoardKind::Isa: return 0x12;
    case BoardKind::Vl: return 0x03;
    case BoardKind::IsaPnp: return 0x21;
    case BoardKind::Eisa:
    case BoardKind::EisaTwoChannel: return 0x41;
    case BoardKind::PciUltra: return 0x0B;
    default: return 0x09;
  }
}

uint16_t EncodeIrq(BoardKind kind, unsigned level) {
  if (kind == BoardKind::Vl) {
    static const uint8_t kCodes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 5, 6};
    return static_cast<uint16_t>(kCodes[level & 15] << 2);
  }
  if (kind == BoardKind::Isa || kind == BoardKind::IsaPnp)
    return static_cast<uint16_t>((level == 15 ? 3 : (level - 10) & 3) << 2);
  return 0;
}

uint16_t EncodeDma(unsigned channel) {
  switch (channel) {
    case 5: return 1;
    case 6: return 2;
    case 0: return 3;
    default: return 0;  // 7
  }
}

// ---------------------------------------------------------------- chip

uint16_t FastChip::RamWord(uint32_t address) const {
  address &= ~1u;
  if (address + 1 >= ram.size()) return 0xFFFF;
  uint16_t v = static_cast<uint16_t>(ram[address] | ram[address + 1] << 8);
  if (faults.ramReadFlip >= 0 && address == static_cast<uint32_t>(faults.ramReadFlip)) v ^= 1;
  return v;
}

void FastChip::SetRamWord(uint32_t address, uint16_t value) {
  address &= ~1u;
  if (address + 1 >= ram.size()) return;
  ram[address] = static_cast<uint8_t>(value);
  ram[address + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t FastChip::Status() const {
  uint16_t s = 0;
  if (intPending_ || DoneWaiting()) s |= 0x0001;
  if (resetLatch_) s |= 0x0002;
  if (faults.resetNeverEnds || m_.Now() < resetBusyUntil_) s |= 0x0008;
  if (!running && (control & 0x20) && !faults.haltFails) s |= 0x0010;
  if (!running && !(control & 0x20)) s |= 0x0010;  // stopped: no recognised microcode
  if (faults.statusWarning) s |= 0x4000;
  return s;
}

bool FastChip::MicrocodeRecognised() const {
  if (RamWord(0x34) != kFastMicrocodeLength) return false;
  uint16_t sum = 0;
  for (uint32_t a = 0x80; a < kFastMicrocodeLength; a += 2) {
    if (ram[a] != kFastMicrocode[a] || ram[a + 1] != kFastMicrocode[a + 1]) return false;
    sum = static_cast<uint16_t>(sum + RamWord(a));
  }
  return RamWord(0x32) == sum;
}

void FastChip::WriteControl(uint8_t value) {
  bool wasRunning = running;
  if (value == 0xE0) {
    // The chip drives a SCSI bus reset: every command on the bus is gone, and the microcode
    // starts over with an empty queue.
    ++scsiResets;
    resetLatch_ = true;
    ResetMicrocode();
    if (bus_) bus_->ResetBus();
  }
  control = value;
  if (value & 0x20) {
    running = false;
  } else if (!wasRunning) {
    running = MicrocodeRecognised();
    if (running) {
      SetRamWord(0x44, kFastMicrocodeDate);
      SetRamWord(0x46, kFastMicrocodeVersion);
      OnRiscRun();
    }
  }
}

uint32_t FastChip::IoRead(uint32_t offset, unsigned width) {
  const bool word = width == 2;
  switch (offset) {
    case 0x00: return word ? kSignatureWord : kSignatureWord & 0xFF;
    case 0x01: return kSignatureByte;
    case 0x02: return word ? configLow : configLow & 0xFF;
    case 0x03: return version;
    case 0x04: return word ? configHigh : configHigh & 0xFF;
    case 0x05: return Bank() == 1 ? 1u << targetSelect_ : 0;
    case 0x06: return eepromLatch_;
    case 0x07: return Bank() == 1 ? dmaSpeed : eepromCommand_;
    case 0x08: {
      uint16_t v = RamWord(ramAddress_);
      if (word) ramAddress_ = static_cast<uint16_t>(ramAddress_ + 2);
      return word ? v : v & 0xFF;
    }
    case 0x09: return Bank() == 1 && faults.busResetRequest ? 1 : 0;
    case 0x0A: return ramAddress_;
    case 0x0B: return Bank() == 0 ? syncRegister[targetSelect_ & 7] : 0;
    case 0x0C: return faults.testRegisterBroken ? 0 : testRegister;
    case 0x0E: return Status();
    case 0x0F: return control;
    default: return 0xFFFFFFFFu;
  }
}

void FastChip::IoWrite(uint32_t offset, unsigned width, uint32_t value) {
  const auto w = static_cast<uint16_t>(value);
  const auto b = static_cast<uint8_t>(value);
  switch (offset) {
    case 0x02:
      if (Bank() == 1) {
        bank1Words.push_back(w);
      } else if (width == 2) {
        // A broken field latches 0 whatever is written to it.
        uint16_t broken = 0;
        if (faults.dmaStuck) broken |= 0x0003;
        if (faults.irqStuck) broken |= 0x001C;
        if (faults.scsiIdStuck) broken |= 0x0700;
        configLow = static_cast<uint16_t>(w & ~broken);
        UpdateLine();
      }
      break;
    case 0x04:
      if (width == 2) configHigh = w;
      break;
    case 0x05:
      if (Bank() == 1) targetSelect_ = b & 7;
      break;
    case 0x06:
      eepromLatch_ = w;
      break;
    case 0x07:
      if (Bank() == 1) {
        dmaSpeed = b & 7;
        break;
      }
      eepromCommand_ = b;
      if (b & 0x80) {
        eepromLatch_ = eeprom[b & (kEepromWords - 1)];
      } else if (b == 0x30) {
        eepromWriteEnabled_ = true;
      } else if ((b & 0xC0) == 0x40) {
        if (eepromWriteEnabled_) {
          eeprom[b & (kEepromWords - 1)] = eepromLatch_;
          ++eepromWrites;
        }
      } else if (b == 0) {
        eepromWriteEnabled_ = false;
      }
      break;
    case 0x08:
      if (width == 2) {
        const uint16_t at = ramAddress_;
        SetRamWord(at, w);
        ramAddress_ = static_cast<uint16_t>(ramAddress_ + 2);
        OnRamWrite(at, w);
      }
      break;
    case 0x0A:
      ramAddress_ = w;
      break;
    case 0x0B:
      if (Bank() == 0) syncRegister[targetSelect_ & 7] = b;
      break;
    case 0x0C:
      testRegister = w;
      break;
    case 0x0D:
      extraControl = b;
      extraControlWritten = true;
      break;
    case 0x0E:
      if (w == 0x1000) {
        clearArmed_ = true;
      } else if (w == 0 && clearArmed_) {
        clearArmed_ = false;
        resetLatch_ = false;
      } else if (w == 0x0100) {
        intPending_ = false;  // acknowledged
      }
      UpdateLine();
      break;
    case 0x0F:
      WriteControl(b);
      UpdateLine();
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- boards

FastBoard::FastBoard(scsiport::Machine& machine, const BoardSetup& setup,
                     std::vector<std::shared_ptr<scsibus::Bus>> buses)
    : m_(machine), setup_(setup) {
  uint8_t version = setup.version ? setup.version : DefaultVersion(setup.kind);
  uint16_t low = static_cast<uint16_t>(0x20 | (setup.scsiId & 7) << 8 | EncodeIrq(setup.kind, setup.irq));
  if (setup.kind == BoardKind::Isa || setup.kind == BoardKind::IsaPnp) low |= EncodeDma(setup.dmaChannel);
  auto add = [&](uint16_t base) {
    // Each chip drives a bus of its own: the one given for it, or a new empty one.
    const size_t i = chips_.size();
    auto bus = i < buses.size() && buses[i] ? buses[i] : std::make_shared<scsibus::Bus>();
    chips_.push_back(std::make_unique<FastChip>(m_, base, version, setup.extendedRam, bus));
    chips_.back()->configLow = low;
    chips_.back()->irqLine = setup.irq;
  };
  switch (setup.kind) {
    case BoardKind::Isa:
    case BoardKind::Vl:
    case BoardKind::IsaPnp: {
      add(setup.ioBase);
      scsiport::IsaAdapterSetting s;
      s.base = setup.ioBase;
      s.length = 0x10;
      s.interruptLevel = setup.configuredIrq ? setup.configuredIrq : setup.irq;
      s.dmaChannel = setup.configuredDma ? setup.configuredDma : setup.dmaChannel;
      m_.AddIsaAdapter(s);
      break;
    }
    case BoardKind::Eisa:
    case BoardKind::EisaTwoChannel: {
      uint16_t slotBase = static_cast<uint16_t>(setup.eisaSlot << 12);
      m_.AddEisaSlot(setup.eisaSlot, setup.kind == BoardKind::Eisa ? kEisaProductOne : kEisaProductTwo);
      eisaSlotRegisters_ = std::make_unique<EisaSlotRegisters>(setup.irq);
      m_.MapIo(static_cast<uint16_t>(slotBase | 0xC84), 4, eisaSlotRegisters_.get());
      add(static_cast<uint16_t>(slotBase | 0xC30));
      if (setup.kind == BoardKind::EisaTwoChannel) add(static_cast<uint16_t>(slotBase | 0xC50));
      break;
    }
    default: {
      uint16_t device = setup.kind == BoardKind::Pci1100 ? 0x1100 : setup.kind == BoardKind::Pci1300 ? 0x1300 : 0x1200;
      m_.AddPciBus(setup.pciBus);
      pci_ = &m_.AddPciFunction(setup.pciBus, setup.pciDevice, 0, kVendorId, device, setup.ioBase | 1u,
                                static_cast<uint8_t>(setup.irq));
      pci_->writable[0x04] = 0x07;  // I/O, memory and bus master enables
      pci_->writable[0x0D] = 0xFF;  // latency timer
      pci_->config[0x0D] = 0x40;
      add(setup.ioBase);
      break;
    }
  }
  WriteConfig(DefaultConfig());
}

FastBoard::~FastBoard() {
  chips_.clear();
  if (eisaSlotRegisters_) m_.UnmapIo(eisaSlotRegisters_.get());
}

std::array<uint8_t, 16> FastBoard::ConfigAddresses(BoardKind kind) {
  std::array<uint8_t, 16> a{};
  uint8_t first = kind == BoardKind::Vl ? 2 : 0x20;
  a[0] = 0;
  a[1] = 1;
  for (uint8_t i = 0; i < 13; ++i) a[2 + i] = static_cast<uint8_t>(first + i);
  a[15] = kind == BoardKind::Vl ? 0x0F : 0x2D;
  return a;
}

std::array<uint16_t, 16> FastBoard::DefaultConfig() const {
  std::array<uint16_t, 16> w{};
  w[0] = chips_.front()->configLow;
  w[1] = chips_.front()->configHigh;
  w[2] = 0xFFFF;                                          // synchronous-enable, disconnect
  w[3] = 0xFF00;                                          // tag-enable 0, start-motor 0xFF
  w[4] = 240 | 16 << 8;                                   // queue blocks, tags per target
  w[6] = static_cast<uint16_t>(((setup_.scsiId & 7) | 4 << 4) << 8);  // byte 12 = 0, byte 13 id and speed
  w[14] = 0xFDFF;                                         // control word: no reset at start
  return w;
}

void FastBoard::WriteConfig(std::array<uint16_t, 16> words, bool keepSum) {
  if (!keepSum) {
    uint16_t sum = 0;
    for (int i = 0; i < 15; ++i) sum = static_cast<uint16_t>(sum + words[i]);
    words[15] = sum;
  }
  auto addr = ConfigAddresses(setup_.kind);
  for (auto& chip : chips_)
    for (int i = 0; i < 16; ++i) chip->eeprom[addr[i]] = words[i];
}

std::array<uint16_t, 16> FastBoard::ReadConfig(size_t chip) const {
  std::array<uint16_t, 16> w{};
  auto addr = ConfigAddresses(setup_.kind);
  for (int i = 0; i < 16; ++i) w[i] = chips_[chip]->eeprom[addr[i]];
  return w;
}

}  // namespace emulator::fastscsi
