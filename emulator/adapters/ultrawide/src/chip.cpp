// Registers, RAM window, reset, self-test, EEPROM and RISC start of the Ultra-Wide chip.
#include "emulator/ultrawide/chip.h"

#include "emulator/ultrawide/microcode.h"

namespace emulator::ultrawide {

namespace {

constexpr uint16_t kDeviceIds[] = {0x2300, 0x2500, 0x2700};
constexpr uint16_t kEepromRead = 0x80;
constexpr uint16_t kEepromWriteEnable = 0x30;
constexpr uint16_t kEepromWrite = 0x40;
constexpr uint16_t kEepromWriteDisable = 0x00;
constexpr uint8_t kSelfTestPattern = 0x40;
constexpr uint8_t kSelfTestRam = 0x80;
constexpr uint8_t kSelfTestAnswered = 0x10;
constexpr uint8_t kSelfTestPatternAnswer = 0x05;
constexpr uint8_t kPciCommandBits = 0x47;  // I/O, memory, bus master, parity error response

uint32_t AllOnes(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }

}  // namespace

Eeprom Eeprom::Defaults(uint8_t chipType) {
  Eeprom e;
  const uint16_t speed = chipType == 2 ? 0x4444 : chipType == 3 ? 0x5555 : 0xFFFF;
  e.words[0] = 0x4000;
  e.words[2] = e.words[3] = 0xFFFF;
  e.words[4] = speed;
  e.words[5] = e.words[6] = e.words[7] = 0xFFFF;
  e.words[9] = 0x0007;
  e.words[10] = 0x0003;
  e.words[12] = 0xFFE7;
  e.words[13] = speed;
  e.words[14] = chipType == 1 ? 0 : speed;
  e.words[15] = 0x3FFD;
  e.words[17] = chipType == 1 ? 0 : speed;
  e.Seal();
  return e;
}

uint16_t Eeprom::Sum() const {
  uint16_t sum = 0;
  for (size_t i = 0; i <= 20; ++i) sum = static_cast<uint16_t>(sum + words[i]);
  return sum;
}

UltraWideChip::UltraWideChip(scsiport::Machine& machine, std::shared_ptr<scsibus::Bus> bus, ChipOptions options,
                             std::shared_ptr<Eeprom> eeprom)
    : machine_(machine), bus_(std::move(bus)), options_(options), eeprom_(std::move(eeprom)) {
  if (options_.chipType < 1 || options_.chipType > 3) options_.chipType = 1;
  if (!bus_) bus_ = std::make_shared<scsibus::Bus>();
  if (!eeprom_) eeprom_ = std::make_shared<Eeprom>(Eeprom::Defaults(options_.chipType));
  ram_.assign(ShapeOf(options_.chipType)->ramBytes, 0);
  pci_ = &machine_.AddPciFunction(options_.pciBus, options_.pciDevice, options_.pciFunction, kVendorId,
                                  PciDeviceId(), options_.ioBase | 1u, options_.interruptLine);
  pci_->bar0Length = RangeLength();
  pci_->config[0x04] = options_.pciCommand;
  pci_->config[0x0D] = options_.latencyTimer;
  pci_->config[0x0A] = 0x00;  // SCSI storage controller
  pci_->config[0x0B] = 0x01;
  pci_->config[0x08] = options_.revision;
  if (options_.chipType == 3 && options_.pciFunction == 0) pci_->config[0x0E] = 0x80;  // two functions
  pci_->writable[0x04] = options_.refuseCommandWrites ? 0 : kPciCommandBits;
  pci_->writable[0x05] = 0;
  pci_->writable[0x0D] = options_.refuseLatencyWrites ? 0 : 0xFF;
  for (uint32_t o = 0x10; o < 0x14; ++o) pci_->writable[o] = 0;  // the range is fixed
  pci_->writable[0x3C] = 0;
  machine_.MapIo(options_.ioBase, RangeLength(), this);
  if (options_.biosRan) {
    SetRamWord(0x58, kBiosSignature);
    SetRamWord(0x5A, options_.biosVersion);
    for (uint32_t a : {0x9Cu, 0x9Eu, 0xA0u, 0xA2u, 0x120u}) SetRamWord(a, 0xFFFF);
    if (options_.chipType == 3) SetRamWord(0x17A, 0xFFFF);
    for (uint32_t t = 0; t < 16; ++t) ram_[0xD0 + t] = 32;
  }
}

UltraWideChip::~UltraWideChip() {
  machine_.UnmapIo(this);
  machine_.SetLine(options_.interruptLine, this, false);
}

uint16_t UltraWideChip::PciDeviceId() const { return kDeviceIds[options_.chipType - 1]; }

uint16_t UltraWideChip::RamWord(uint32_t address) const {
  const size_t n = ram_.size();
  return static_cast<uint16_t>(ram_[address % n] | ram_[(address + 1) % n] << 8);
}

void UltraWideChip::SetRamWord(uint32_t address, uint16_t value) {
  const size_t n = ram_.size();
  ram_[address % n] = static_cast<uint8_t>(value);
  ram_[(address + 1) % n] = static_cast<uint8_t>(value >> 8);
}

void UltraWideChip::Schedule(uint64_t delayUs, std::function<void()> event) {
  std::weak_ptr<bool> alive = alive_;
  const uint64_t epoch = epoch_;
  machine_.Schedule(machine_.Now() + delayUs, [this, alive, epoch, event = std::move(event)] {
    if (alive.expired() || epoch != epoch_) return;
    event();
  });
}

void UltraWideChip::UpdateLine() { machine_.SetLine(options_.interruptLine, this, interruptStatus_ & 0x07); }

void UltraWideChip::RaiseEvent(uint8_t code) {
  ram_[0x9B] = code;
  interruptStatus_ |= 0x02;
  UpdateLine();
}

uint16_t UltraWideChip::WindowWord() {
  uint16_t w = RamWord(ramAddress_);
  if (faults_.ramWordChanged && (ramAddress_ % ram_.size()) == faults_.ramFaultAddress) w ^= faults_.ramFaultMask;
  return w;
}

uint32_t UltraWideChip::IoRead(uint32_t offset, unsigned width) {
  const uint32_t v = ReadRegister(offset, width);
  return v & AllOnes(width);
}

uint32_t UltraWideChip::ReadRegister(uint32_t offset, unsigned width) {
  const uint8_t type = options_.chipType;
  const uint64_t now = machine_.Now();
  switch (offset) {
    case reg::kStatus:
      if (width == 1) {
        const uint8_t s = interruptStatus_;
        interruptStatus_ = 0;
        UpdateLine();
        return s;
      }
      return faults_.wrongIdentity ? 0x04C0 : kIdentityWord;
    case reg::kIdentity:
      return width == 1 ? (faults_.wrongIdentity ? 0x00 : kIdentityByte) : AllOnes(width);
    case reg::kRevision: return options_.revision;
    case reg::kRamAddress: return ramAddress_;
    case reg::kRamData: {
      if (width == 1) {
        const uint32_t a = ramAddress_ % ram_.size();
        uint8_t b = ram_[a];
        if (faults_.ramWordChanged && a == faults_.ramFaultAddress) b ^= static_cast<uint8_t>(faults_.ramFaultMask);
        if (faults_.ramWordChanged && a == faults_.ramFaultAddress + 1u) b ^= static_cast<uint8_t>(faults_.ramFaultMask >> 8);
        ramAddress_ = static_cast<uint16_t>(ramAddress_ + 1);
        return b;
      }
      const uint16_t w = WindowWord();
      ramAddress_ = static_cast<uint16_t>(ramAddress_ + 2);
      return w;
    }
    case reg::kRiscControl: return riscControl_;
    case reg::kScsiConfig:
      return static_cast<uint16_t>(options_.scsiConfig | scsiConfigSet_ | faults_.scsiConfigErrors);
    case reg::kFunctionSense: return type == 3 && width == 1 ? (options_.functionSense ? 1u : 0u) : AllOnes(width);
    case reg::kEepromCommand:
      return static_cast<uint16_t>((eepromCommand_ & 0xFF) | (now >= eepromReadyAt_ ? kEepromFinished : 0));
    case reg::kEepromData: return eepromData_;
    case reg::kDmaConfig: return dmaConfig_;
    case reg::kRiscStart: return riscStart_;
    case reg::kBusLines: return faults_.busLinesStuck ? kBusLinesStuck : 0;
    case reg::kSelfTest: {
      if (type == 1) return AllOnes(width);
      const bool ready = now >= selfTestReadyAt_ && !faults_.selfTestSilent;
      if (selfTestCommand_ == kSelfTestPattern) return ready ? kSelfTestAnswered | kSelfTestPatternAnswer : 0;
      if (selfTestCommand_ == kSelfTestRam) return ready ? kSelfTestAnswered | (faults_.selfTestFailure & 0x0F) : 0;
      return 0;
    }
    default: return AllOnes(width);
  }
}

void UltraWideChip::IoWrite(uint32_t offset, unsigned width, uint32_t value) {
  const uint8_t type = options_.chipType;
  switch (offset) {
    case reg::kControl:
      if (width == 2 && value == kHoldReset) {
        HoldReset();
      } else if (width == 2 && value == kReleaseReset) {
        inReset_ = false;
      } else if (width == 1 && value == 0x81) {
        queuesReady_ = true;
      }
      return;
    case reg::kRamAddress:
      if (width == 2) ramAddress_ = static_cast<uint16_t>(value);
      return;
    case reg::kRamData:
      if (width == 1) {
        ram_[ramAddress_ % ram_.size()] = static_cast<uint8_t>(value);
        ramAddress_ = static_cast<uint16_t>(ramAddress_ + 1);
      } else if (width == 2) {
        SetRamWord(ramAddress_, static_cast<uint16_t>(value));
        ramAddress_ = static_cast<uint16_t>(ramAddress_ + 2);
      }
      return;
    case reg::kRiscControl:
      if (width != 2) return;
      riscControl_ = static_cast<uint16_t>(value);
      if (value & kRiscRun) {
        TryStartRisc();
      } else {
        running_ = false;
      }
      return;
    case reg::kScsiConfig:
      if (width == 2) scsiConfigSet_ = static_cast<uint16_t>(value & 0x4000);
      return;
    case reg::kStopper:
      if (type == 3 && width == 4) Kick();
      return;
    case reg::kFunctionProbe: return;
    case reg::kEepromCommand:
      if (width == 2) EepromCommand(static_cast<uint16_t>(value));
      return;
    case reg::kEepromData:
      if (width == 2) eepromData_ = static_cast<uint16_t>(value);
      return;
    case reg::kDmaConfig:
      if (width == 1) dmaConfig_ = static_cast<uint8_t>(value);
      return;
    case reg::kDoorbell:
      if (width != 1) return;
      if (value == 1) Kick();
      if (value == 2) RunIdleCommand();
      return;
    case reg::kRiscStart:
      if (width == 2) riscStart_ = static_cast<uint16_t>(value);
      return;
    case reg::kSelfTest:
      if (type == 1 || width != 1) return;
      selfTestCommand_ = static_cast<uint8_t>(value);
      selfTestReadyAt_ = machine_.Now() + options_.selfTestUs;
      return;
    default: return;
  }
}

void UltraWideChip::HoldReset() {
  inReset_ = true;
  running_ = false;
  queuesReady_ = false;
  busy_ = false;
  ++epoch_;
  interruptStatus_ = 0;
  riscControl_ = 0;
  abortedCookies_.clear();
  UpdateLine();
}

void UltraWideChip::EepromCommand(uint16_t command) {
  const uint64_t now = machine_.Now();
  if (now < eepromReadyAt_) {
    ++eepromIgnored_;  // the part is still busy with the last command
    return;
  }
  eepromCommand_ = command;
  uint64_t takes = options_.eepromReadUs;
  const uint16_t address = command & 0x3F;
  if ((command & 0xC0) == kEepromRead) {
    eepromData_ = address < kEepromWords ? eeprom_->words[address] : 0xFFFF;
  } else if ((command & 0xC0) == kEepromWrite) {
    if (eepromWriteEnabled_ && address < kEepromWords) {
      eeprom_->words[address] = eepromData_;
      takes = options_.eepromWriteUs;
    }
  } else if (command == kEepromWriteEnable) {
    eepromWriteEnabled_ = true;
  } else if (command == kEepromWriteDisable) {
    eepromWriteEnabled_ = false;
  }
  eepromReadyAt_ = now + takes;
}

void UltraWideChip::TryStartRisc() {
  if (inReset_ || running_) return;
  // The image must be one of ours for this chip type, started at its code section, with the
  // code sum the loader wrote.
  const uint16_t start = RamWord(kCodeStartAddress), end = RamWord(kCodeEndAddress);
  const bool recognised = RamWord(0) == kMicrocodeSignature && RamWord(2) == options_.chipType && start < end &&
                          end <= ram_.size() && (start & 1) == 0 && (end & 1) == 0 && riscStart_ == start;
  if (!recognised) return;
  uint16_t sum = 0;
  for (uint32_t a = start; a < end; a += 2) sum = static_cast<uint16_t>(sum + RamWord(a));
  if (sum != RamWord(kCodeSumAddress)) return;
  version_ = RamWord(4);
  running_ = true;
  SetRamWord(0x58, kBiosSignature);
  SetRamWord(0x5A, version_);
  scsiId_ = RamWord(0xAC) & 0x0F;
  requestCarrier_ = RamWord(0x160) | static_cast<uint32_t>(RamWord(0x162)) << 16;
  responseTail_ = RamWord(0x164) | static_cast<uint32_t>(RamWord(0x166)) << 16;
  busy_ = false;
  Kick();
}

}  // namespace emulator::ultrawide
