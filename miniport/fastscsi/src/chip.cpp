// Finding, identifying and preparing the Fast SCSI chip: registers, bus types, interrupt and
// DMA settings, EISA and PCI identification, the EEPROM configuration, the defaults, the
// microcode download and the start of the RISC.
#include "fastscsi.h"
#include "fastscsi_microcode.h"
#include "io.h"

namespace {

LONG gPciMode = -1;        // decided once per load of the driver
UCHAR gPciModeDecided = 0;

constexpr UCHAR kPeriods[8] = {25, 30, 35, 40, 50, 60, 70, 85};
constexpr UCHAR kUltraPeriods[16] = {12, 19, 25, 32, 38, 44, 50, 57, 63, 69, 75, 82, 88, 94, 100, 107};

void PulseStatus(USHORT base) {
  Out16(base + kRegStatus, 0x1000);
  Out16(base + kRegStatus, 0);
}

// An EEPROM register write: written, 1 ms, read back; up to 22 attempts until it reads back.
UCHAR VerifiedWrite(ULONG port, USHORT value, bool word) {
  for (int attempt = 0; attempt < 22; ++attempt) {
    if (word)
      Out16(port, value);
    else
      Out8(port, static_cast<UCHAR>(value));
    FastDelayMs(1);
    if ((word ? In16(port) : In8(port)) == value) return 1;
  }
  return 0;
}

UCHAR CommandWrite(USHORT base, UCHAR value) { return VerifiedWrite(base + kRegEepromCommand, value, false); }
UCHAR DataWrite(USHORT base, USHORT value) { return VerifiedWrite(base + kRegEepromData, value, true); }

void ConfigAddresses(USHORT busType, UCHAR* addresses) {
  UCHAR first = busType == kBusVl ? 2 : 0x20;
  addresses[0] = 0;
  addresses[1] = 1;
  for (UCHAR i = 0; i < 13; ++i) addresses[2 + i] = static_cast<UCHAR>(first + i);
  addresses[15] = busType == kBusVl ? 0x0F : 0x2D;
}

UCHAR ImageByte(const USHORT* words, ULONG index) {
  return static_cast<UCHAR>(index & 1 ? words[index / 2] >> 8 : words[index / 2]);
}

void SetImageByte(USHORT* words, ULONG index, UCHAR value) {
  USHORT& w = words[index / 2];
  w = index & 1 ? static_cast<USHORT>((w & 0x00FF) | value << 8) : static_cast<USHORT>((w & 0xFF00) | value);
}

USHORT BusTypeFromVersion(UCHAR version, USHORT base) {
  if (version >= 1 && version <= 7)
    return ((base & 0xC30) == 0xC30 || (base & 0xC50) == 0xC50) ? kBusEisa : kBusVl;
  if (version >= 0x11 && version <= 0x20) return kBusIsa;
  if (version >= 0x21 && version <= 0x27) return kBusIsaPnp;
  if (version >= 9 && version <= 15) return kBusPci;
  return 0;
}

ULONG PciSlot(USHORT location) {
  ULONG devfn = location >> 8;
  return (devfn >> 3) | (devfn & 7) << 5;
}

void Defaults(HW_DEVICE_EXTENSION* ext) {
  FAST_ADAPTER_CONFIG* cfg = ext->config;
  USHORT base = ext->ioBase;
  if (!(ext->busType & 0x47)) {
    ext->errorCode = kErrBusType;
    return;
  }
  Out8(base + kRegControl, 0x20);
  Out16(base + kRegStatus, 0);
  ext->syncWanted = ext->syncDone = ext->taggedInUse = ext->heldTargets = ext->queueFullTargets = 0;
  ext->asyncFixMask = ext->asyncFixExempt = 0;
  ext->blocksInUse = ext->sgReserve = 0;
  cfg->tagAbleMask = cfg->tagEnableMask = 0;
  ext->controlWord = 0xFFFF;
  ext->resetWaitSeconds = 3;
  ext->maxQueueBlocks = 240;
  cfg->startMotorMask = 0xFF;
  cfg->syncEnableMask = cfg->disconnectMask = 0xFF;
  cfg->scsiIdAndSpeed = 7 | 4 << 4;
  cfg->chipVersion = FastChipVersion(base, ext->busType);
  for (int i = 0; i < 8; ++i) ext->periodTable[i] = kPeriods[i];
  ext->periodHighest = 7;
  ext->periodLowest = 0;
  if (ext->busType & kBusPci) {
    if (cfg->chipVersion > 9) {
      ext->busType = kBusPciUltra;
      for (int i = 0; i < 16; ++i) ext->periodTable[i] = kUltraPeriods[i];
      ext->periodHighest = 15;
      Out8(base + kRegExtraControl, cfg->chipVersion == 10 ? 0x60 : 0x50);
    } else {
      Out8(base + kRegExtraControl, 0x60);
    }
  }
  if (BusTypeFromVersion(cfg->chipVersion, base) == kBusIsaPnp) {
    Out8(base + kRegExtraControl, 0x49);
    ext->busType = kBusIsaPnp;
  }
  ext->physicalMask = (ext->busType & kBusPci) ? 0xFFFFFFFFu
                      : (ext->busType & kBusIsa) ? 0xFFFFFFu
                                                 : 0x7FFFFFFu;
  if (ext->busType & kBusIsa) cfg->dmaChannel = FastGetDmaChannel(base);
  for (int t = 0; t < 8; ++t) {
    ext->queuedCount[t] = 0;
    ext->queueLimit[t] = 4;
    cfg->maxTags[t] = 16;
  }
}

USHORT EepromConfiguration(HW_DEVICE_EXTENSION* ext) {
  FAST_ADAPTER_CONFIG* cfg = ext->config;
  USHORT base = ext->ioBase;
  USHORT warnings = 0;
  FastRamWriteWord(base, 0x40, 0x00FE);
  FastStopMicrocode(ext);
  FastHaltChip(base);
  FastSelectBank(base, 1);
  UCHAR resetAsked = In8(base + kRegResetRequest);
  FastSelectBank(base, 0);
  if (!FastIsHalted(base) || resetAsked) {
    ext->busResetDuringConfig = 1;
    FastResetScsiBus(base);
    FastDelayMs(ext->resetWaitSeconds * 1000u);
  }
  if (!FastIsHalted(base)) {
    ext->errorCode = kErrRiscState;
    return warnings;
  }
  Out16(base + kRegTest, 0x80);
  if (In16(base + kRegTest) != 0x80) {
    ext->errorCode = kErrTestRegister;
    return warnings;
  }
  USHORT high = In16(base + kRegConfigHigh);
  if (high & 0x3080) {
    Out16(base + kRegConfigHigh, static_cast<USHORT>(high & ~0x3080));
    warnings |= 0x40;
  }
  USHORT words[16];
  USHORT sum = FastEepromReadConfig(base, ext->busType, words);
  if (sum == 0) sum = 0xAA55;
  if (In16(base + kRegStatus) & kStatusWarning) {
    warnings |= 0x08;
    if (cfg->chipVersion == 3) {
      USHORT low = In16(base + kRegConfigLow), hi = In16(base + kRegConfigHigh);
      if (words[0] != low || words[1] != hi) {
        words[0] = low;
        words[1] = hi;
        warnings |= 0x20;
      }
    }
  }
  words[1] = static_cast<USHORT>(words[1] & ~0x3080);
  words[0] |= 0x20;
  UCHAR rewrite = 0;
  if (sum != words[15]) {
    if (cfg->chipVersion == 11) {
      words[2] = 0xFFFF;                     // synchronous-enable and disconnect
      words[3] = 0xFF00;                     // tag-enable 0, start-motor 0xFF
      words[4] = 240 | 32 << 8;              // queue blocks, tags per target
      words[14] = 0xBFFF;
      SetImageByte(words, 12, 0);
      SetImageByte(words, 13, static_cast<UCHAR>((ImageByte(words, 13) & 0xF8) | 7));
    } else {
      warnings |= 0x02;
      rewrite = 1;
    }
  }
  cfg->syncEnableMask = ImageByte(words, 4);
  cfg->disconnectMask = ImageByte(words, 5);
  cfg->tagEnableMask = ImageByte(words, 6);
  cfg->startMotorMask = ImageByte(words, 7);
  cfg->scsiIdAndSpeed = static_cast<UCHAR>((cfg->scsiIdAndSpeed & 0x0F) | (ImageByte(words, 13) & 0xF0));
  ext->controlWord = words[14];
  cfg->eepromByte12 = ImageByte(words, 12);

  USHORT saved = FastRamReadWord(base, 0x7C40);
  FastRamWriteWord(base, 0x7C40, 0x55AA);
  FastDelayMs(10);
  UCHAR extended = FastRamReadWord(base, 0x7C40) == 0x55AA;
  UCHAR tags;
  if (extended) {
    FastRamWriteWord(base, 0x7C40, saved);
    UCHAR blocks = ImageByte(words, 8);
    ext->maxQueueBlocks = blocks < 7 ? 7 : blocks > 240 ? 240 : blocks;
    tags = ImageByte(words, 9);
    if (tags < 4) tags = 4;
    if (tags > ext->maxQueueBlocks) tags = ext->maxQueueBlocks;
  } else if (ext->busType == kBusPciUltra) {
    ext->maxQueueBlocks = 16;
    tags = 8;
  } else {
    Out16(base + kRegConfigHigh, static_cast<USHORT>(In16(base + kRegConfigHigh) | 0x0800));
    words[1] |= 0x0800;
    ext->maxQueueBlocks = 20;
    tags = 16;
  }
  if (cfg->tagEnableMask & ~cfg->disconnectMask) {
    cfg->disconnectMask = cfg->tagEnableMask;
    SetImageByte(words, 5, cfg->disconnectMask);
    warnings |= 0x10;
  }
  if (ext->busType & (kBusIsa | kBusEisa | kBusVl)) ext->interruptLevel = FastGetIrq(base, ext->busType);
  cfg->scsiIdAndSpeed = static_cast<UCHAR>((cfg->scsiIdAndSpeed & 0xF8) | (ImageByte(words, 13) & 7));
  if (ext->busType == kBusPciUltra && !(ext->controlWord & 0x4000)) ext->periodLowest = 2;
  for (int t = 0; t < 8; ++t) {
    cfg->targetBytes[t] = ImageByte(words, 14 + t);
    cfg->maxTags[t] = tags;
    cfg->syncData[t] = static_cast<UCHAR>(ext->periodLowest << 4 | 0x0F);
  }
  words[1] = In16(base + kRegConfigHigh);
  if (rewrite) FastEepromWriteConfig(base, ext->busType, words);
  return warnings;
}

}  // namespace

// ---------------------------------------------------------------- registers

UCHAR FastSignaturePresent(USHORT base) {
  if (In8(base + kRegSignatureByte) != 0x25) return 0;
  USHORT w = In16(base + kRegSignature);
  return w == 0x04C1 || w == 0x00C1;
}

UCHAR FastChipVersion(USHORT base, USHORT busType) {
  if (busType == kBusEisa) return static_cast<UCHAR>(In8((base & 0xF000u) | 0xC83) + 0x40);
  return In8(base + kRegVersion);
}

UCHAR FastGetIrq(USHORT base, USHORT busType) {
  if (busType == kBusEisa) {
    UCHAR level = static_cast<UCHAR>(((In16((base & 0xF000u) | 0xC86) >> 8) & 7) + 10);
    return level == 13 || level > 15 ? 0 : level;
  }
  if (busType == kBusVl) {
    UCHAR code = (In16(base + kRegConfigLow) >> 2) & 7;
    return code == 0 || code == 4 || code == 7 ? 0 : static_cast<UCHAR>(code + 9);
  }
  if (busType & kBusIsa) {
    UCHAR code = (In16(base + kRegConfigLow) >> 2) & 3;
    return code == 3 ? 15 : static_cast<UCHAR>(code + 10);
  }
  return 0;
}

UCHAR FastSetIrq(USHORT base, USHORT busType, UCHAR level) {
  USHORT value = In16(base + kRegConfigLow);
  if (busType == kBusVl) {
    USHORT code = level >= 10 && level <= 15 ? level - 9 : 0;
    Out16(base + kRegConfigLow, static_cast<USHORT>((value & 0xFFF3) | 0x10));
    PulseStatus(base);
    Out16(base + kRegConfigLow, static_cast<USHORT>((value & 0xFFE0) | code << 2));
    PulseStatus(base);
  } else if (busType & kBusIsa) {
    UCHAR written = level == 15 ? 13 : level;
    Out16(base + kRegConfigLow, static_cast<USHORT>((value & 0xFFF3) | ((written - 2) & 3) << 2));
  } else {
    return 0;
  }
  return FastGetIrq(base, busType);
}

UCHAR FastGetDmaChannel(USHORT base) {
  static const UCHAR kChannels[4] = {7, 5, 6, 0};
  return kChannels[In16(base + kRegConfigLow) & 3];
}

UCHAR FastSetDmaChannel(USHORT base, UCHAR channel) {
  if (channel >= 5 && channel <= 7) {
    USHORT code = channel == 7 ? 0 : channel - 4;
    Out16(base + kRegConfigLow, static_cast<USHORT>((In16(base + kRegConfigLow) & 0xFFFC) | code));
  }
  return FastGetDmaChannel(base);
}

void FastSetDmaSpeed(USHORT base, UCHAR speed) {
  FastSelectBank(base, 1);
  Out8(base + kRegEepromCommand, speed & 7);
  FastSelectBank(base, 0);
}

UCHAR FastGetScsiId(USHORT base) { return (In16(base + kRegConfigLow) >> 8) & 7; }

UCHAR FastSetScsiId(USHORT base, UCHAR id) {
  if (FastGetScsiId(base) != id)
    Out16(base + kRegConfigLow, static_cast<USHORT>((In16(base + kRegConfigLow) & 0xF8FF) | (id & 7) << 8));
  return FastGetScsiId(base);
}

ULONG FastEisaProductId(USHORT base) {
  ULONG slot = base & 0xF000u;
  return In16(slot | 0xC80) | static_cast<ULONG>(In16(slot | 0xC82)) << 16;
}

void FastSelectBank(USHORT base, UCHAR bank) {
  UCHAR c = static_cast<UCHAR>(In8(base + kRegControl) & 0x28);
  Out8(base + kRegControl, static_cast<UCHAR>(c | (bank == 1 ? 0x02 : bank == 2 ? 0x03 : 0)));
}

UCHAR FastHaltChip(USHORT base) {
  Out8(base + kRegControl, static_cast<UCHAR>((In8(base + kRegControl) & 0xEA) | 0x20));
  FastSelectBank(base, 1);
  Out16(base + kRegConfigLow, 0x6280);
  Out16(base + kRegConfigLow, 0x7380);
  FastSelectBank(base, 0);
  return (In16(base + kRegStatus) & kStatusHalted) ? 1 : 0;
}

UCHAR FastIsHalted(USHORT base) {
  return (In16(base + kRegStatus) & kStatusHalted) && (In8(base + kRegControl) & 0x20);
}

UCHAR FastRunChip(USHORT base) {
  Out8(base + kRegControl, 0);
  return (In16(base + kRegStatus) & kStatusHalted) ? 0 : 1;
}

void FastWaitResetDone(USHORT base) {
  // Not for ever: a chip that keeps the bit set is taken as done after one second.
  for (int poll = 0; poll < 1000 && (In16(base + kRegStatus) & kStatusResetBusy); ++poll) FastDelayMs(1);
}

void FastResetScsiBus(USHORT base) {
  // A reset still in progress is waited for first.
  FastWaitResetDone(base);
  FastHaltChip(base);
  Out8(base + kRegControl, 0xE0);
  ScsiPortStallExecution(60);
  FastSelectBank(base, 1);
  Out16(base + kRegConfigLow, 0x7380);
  Out16(base + kRegConfigLow, 0x6280);
  Out8(base + kRegControl, 0xA0);
  Out8(base + kRegControl, 0x20);
  FastDelayMs(200);
  PulseStatus(base);
}

// ---------------------------------------------------------------- chip RAM

USHORT FastRamReadWord(USHORT base, USHORT address) {
  Out16(base + kRegRamAddress, address);
  return In16(base + kRegRamData);
}

void FastRamWriteWord(USHORT base, USHORT address, USHORT value) {
  Out16(base + kRegRamAddress, address);
  Out16(base + kRegRamData, value);
}

UCHAR FastRamReadByte(USHORT base, USHORT address) {
  USHORT w = FastRamReadWord(base, static_cast<USHORT>(address & ~1u));
  return static_cast<UCHAR>(address & 1 ? w >> 8 : w);
}

void FastRamWriteByte(USHORT base, USHORT address, UCHAR value) {
  USHORT even = static_cast<USHORT>(address & ~1u);
  USHORT w = FastRamReadWord(base, even);
  w = address & 1 ? static_cast<USHORT>((w & 0x00FF) | value << 8) : static_cast<USHORT>((w & 0xFF00) | value);
  FastRamWriteWord(base, even, w);
}

ULONG FastLoadMicrocode(USHORT base, USHORT start, const UCHAR* image, ULONG length) {
  ULONG words = length / 2;
  Out16(base + kRegRamAddress, start);
  for (ULONG i = 0; i < words; ++i) Out16(base + kRegRamData, 0);
  Out16(base + kRegRamAddress, start);
  for (ULONG i = 0; i < words; ++i)
    Out16(base + kRegRamData, static_cast<USHORT>(image[2 * i] | image[2 * i + 1] << 8));
  Out16(base + kRegRamAddress, start);
  ULONG sum = 0;
  for (ULONG i = 0; i < words; ++i) sum += In16(base + kRegRamData);
  USHORT codeSum = 0;
  Out16(base + kRegRamAddress, 0x80);
  for (ULONG i = 0; i < (length - start - 0x80) / 2; ++i)
    codeSum = static_cast<USHORT>(codeSum + In16(base + kRegRamData));
  FastRamWriteWord(base, 0x32, codeSum);
  FastRamWriteWord(base, 0x34, static_cast<USHORT>(length));
  return sum;
}

// ---------------------------------------------------------------- EEPROM

USHORT FastEepromReadWord(USHORT base, UCHAR address) {
  CommandWrite(base, 0);
  CommandWrite(base, static_cast<UCHAR>(0x80 | address));
  USHORT value = In16(base + kRegEepromData);
  FastDelayMs(1);
  return value;
}

UCHAR FastEepromWriteWord(USHORT base, UCHAR address, USHORT value) {
  if (FastEepromReadWord(base, address) == value) return 1;
  CommandWrite(base, 0x30);
  DataWrite(base, value);
  CommandWrite(base, static_cast<UCHAR>(0x40 | address));
  FastDelayMs(20);
  CommandWrite(base, 0);
  return FastEepromReadWord(base, address) == value;
}

USHORT FastEepromReadConfig(USHORT base, USHORT busType, USHORT* words) {
  UCHAR addresses[16];
  ConfigAddresses(busType, addresses);
  USHORT sum = 0;
  for (int i = 0; i < 16; ++i) {
    words[i] = FastEepromReadWord(base, addresses[i]);
    if (i < 15) sum = static_cast<USHORT>(sum + words[i]);
  }
  return sum;
}

ULONG FastEepromWriteConfig(USHORT base, USHORT busType, USHORT* words) {
  UCHAR addresses[16];
  ConfigAddresses(busType, addresses);
  ULONG differences = 0;
  for (int pass = 0; pass < 21; ++pass) {
    USHORT sum = 0;
    for (int i = 0; i < 15; ++i) {
      FastEepromWriteWord(base, addresses[i], words[i]);
      sum = static_cast<USHORT>(sum + words[i]);
    }
    words[15] = sum;
    FastEepromWriteWord(base, addresses[15], sum);
    differences = 0;
    for (int i = 0; i < 16; ++i) differences += FastEepromReadWord(base, addresses[i]) != words[i];
    if (!differences) break;
  }
  return differences;
}

// ---------------------------------------------------------------- PCI configuration space

LONG FastPciAccessMode() { return gPciModeDecided ? gPciMode : -1; }

void FastPciForgetAccessMode() {
  gPciMode = -1;
  gPciModeDecided = 0;
}

USHORT FastPciReadWord(LONG mode, ULONG bus, ULONG device, ULONG function, ULONG offset) {
  if (mode == 1) {
    Out32(0xCF8, 0x80000000u | bus << 16 | device << 11 | function << 8 | (offset & 0xFC));
    ULONG v = In32(0xCFC);
    return static_cast<USHORT>(offset & 2 ? v >> 16 : v);
  }
  if (mode == 2) {
    // Mechanism #2 reaches 16 devices; configuration space is turned off again after each access.
    if (device > 15) return 0xFFFF;
    Out8(0xCFA, static_cast<UCHAR>(bus));
    Out8(0xCF8, static_cast<UCHAR>((function | 8) << 1));
    USHORT v = In16(0xC000 | device << 8 | (offset & 0xFF));
    Out8(0xCF8, 0);
    return v;
  }
  return 0xFFFF;
}

ULONG FastPciReadSpace(HW_DEVICE_EXTENSION* ext, LONG mode, ULONG bus, ULONG device, ULONG function,
                       USHORT* space) {
  if (mode == 0)
    return ScsiPortGetBusData(ext, PCIConfiguration, bus, device | function << 5, space, 256);
  if (mode == 1 || mode == 2) {
    for (ULONG i = 0; i < 128; ++i) space[i] = FastPciReadWord(mode, bus, device, function, i * 2);
    return 256;
  }
  space[0] = 0xFFFF;
  return 2;
}

LONG FastPciDetectAccessMode(HW_DEVICE_EXTENSION* ext, ULONG bus, LONG firstMode) {
  for (LONG mode = firstMode; mode <= 2; ++mode) {
    for (ULONG device = 0; device < 32; ++device) {
      if (mode == 0) {
        USHORT space[128];
        if (ScsiPortGetBusData(ext, PCIConfiguration, bus, device, space, 256) == 256) return mode;
      } else if (FastPciReadWord(mode, 0, device, 0, 0) != 0xFFFF) {
        return mode;
      }
    }
  }
  return -1;
}

USHORT FastPciFindDeviceId(HW_DEVICE_EXTENSION* ext, ULONG bus) {
  if (!gPciModeDecided) {
    gPciMode = FastPciDetectAccessMode(ext, bus, 0);
    gPciModeDecided = 1;
  }
  // Only the identity words are looked at, so only they are read.
  for (ULONG b = 0; b < 16; ++b)
    for (ULONG device = 0; device < 32; ++device)
      for (ULONG function = 0; function < 8; ++function) {
        USHORT ids[2] = {0xFFFF, 0xFFFF};
        if (gPciMode == 0) {
          if (ScsiPortGetBusData(ext, PCIConfiguration, b, device | function << 5, ids, 4) == 0) return 0x1200;
        } else if (gPciMode == 1 || gPciMode == 2) {
          ids[0] = FastPciReadWord(gPciMode, b, device, function, 0);
          ids[1] = FastPciReadWord(gPciMode, b, device, function, 2);
        } else {
          return 0x1200;
        }
        if (ids[0] == 0x10CD && (ids[1] == 0x1100 || ids[1] == 0x1200 || ids[1] == 0x1300)) return ids[1];
      }
  return 0x1200;
}

UCHAR FastPciReadConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset) {
  UCHAR space[256];
  ULONG n = ScsiPortGetBusData(ext, PCIConfiguration, ext->config->pciLocation & 0xFF,
                               PciSlot(ext->config->pciLocation), space, 256);
  return offset < n ? space[offset] : 0xFF;
}

void FastPciWriteConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset, UCHAR value) {
  ScsiPortSetBusDataByOffset(ext, PCIConfiguration, ext->config->pciLocation & 0xFF,
                             PciSlot(ext->config->pciLocation), &value, offset, 1);
}

// ---------------------------------------------------------------- set-up

USHORT FastConfigureAdapter(HW_DEVICE_EXTENSION* ext) {
  ext->startupState = 1;
  if (ext->errorCode) return 0xFFFF;
  USHORT warnings = 0;
  FAST_ADAPTER_CONFIG* cfg = ext->config;
  if (ext->busType & kBusPci) {
    if ((FastPciReadConfigByte(ext, 0) | FastPciReadConfigByte(ext, 1) << 8) != 0x10CD) warnings |= 0x80;
    UCHAR command = FastPciReadConfigByte(ext, 0x04);
    if ((command & 7) != 7) {
      FastPciWriteConfigByte(ext, 0x04, static_cast<UCHAR>(command | 7));
      if ((FastPciReadConfigByte(ext, 0x04) & 7) != 7) warnings |= 0x80;
    }
    if (cfg->pciDeviceId == 0x1100 || cfg->pciDeviceId == 0x1200) {
      FastPciWriteConfigByte(ext, 0x0D, 0);
      if (FastPciReadConfigByte(ext, 0x0D) != 0) warnings |= 0x80;
    } else if (cfg->pciDeviceId == 0x1300 && FastPciReadConfigByte(ext, 0x0D) < 0x20) {
      FastPciWriteConfigByte(ext, 0x0D, 0x20);
      if (FastPciReadConfigByte(ext, 0x0D) < 0x20) warnings |= 0x80;
    }
  }
  if (!FastSignaturePresent(ext->ioBase)) {
    ext->errorCode = kErrSignature;
    return warnings;
  }
  Defaults(ext);
  if (ext->errorCode) return warnings;
  warnings |= EepromConfiguration(ext);
  if (ext->errorCode) return warnings;
  ext->startupState |= 0x02;
  if (ext->resetWaitSeconds > 30) ext->resetWaitSeconds = 30;
  return warnings;
}

USHORT FastApplyConfig(HW_DEVICE_EXTENSION* ext) {
  FAST_ADAPTER_CONFIG* cfg = ext->config;
  USHORT base = ext->ioBase;
  USHORT warnings = 0;
  ext->startupState |= 0x04;
  if (!FastSignaturePresent(base)) {
    ext->errorCode = kErrSignature;
    return warnings;
  }
  USHORT high = In16(base + kRegConfigHigh);
  if (high & 0x3080) {
    Out16(base + kRegConfigHigh, static_cast<USHORT>(high & ~0x3080));
    warnings |= 0x40;
  }
  if (cfg->tagEnableMask & ~cfg->disconnectMask) {
    cfg->disconnectMask = cfg->tagEnableMask;
    warnings |= 0x10;
  }
  if (In16(base + kRegStatus) & kStatusWarning) warnings |= 0x08;
  if ((ext->busType & kBusIsa) || ext->busType == kBusVl) {
    if (FastSetIrq(base, ext->busType, ext->interruptLevel) != ext->interruptLevel) {
      ext->errorCode = kErrIrq;
      return warnings;
    }
  }
  if (ext->busType & kBusPci) {
    Out16(base + kRegConfigHigh, static_cast<USHORT>(In16(base + kRegConfigHigh) & ~0x3F));
    if (ext->busType != kBusPciUltra && (cfg->pciDeviceId == 0x1100 || cfg->pciDeviceId == 0x1200))
      ext->fixFlags |= 0x03;
  }
  if (ext->busType == kBusIsaPnp && cfg->chipVersion == 0x21) ext->fixFlags |= 0x02;
  UCHAR id = cfg->scsiIdAndSpeed & 7;
  if (FastSetScsiId(base, id) != id) {
    ext->errorCode = kErrScsiId;
    return warnings;
  }
  if (ext->busType & kBusIsa) {
    // A channel that does not take would leave the chip on another channel than the system's.
    if (FastSetDmaChannel(base, cfg->dmaChannel) != cfg->dmaChannel) {
      ext->errorCode = kErrDmaChannel;
      return warnings;
    }
    FastSetDmaSpeed(base, static_cast<UCHAR>(cfg->scsiIdAndSpeed >> 4));
  }
  ext->startupState |= 0x08;
  return warnings;
}

USHORT FastInitChip(HW_DEVICE_EXTENSION* ext) {
  FAST_ADAPTER_CONFIG* cfg = ext->config;
  USHORT base = ext->ioBase;
  if ((ext->controlWord & 0x0200) && !ext->busResetDuringConfig) {
    FastResetScsiBus(base);
    FastDelayMs(ext->resetWaitSeconds * 1000u);
  }
  ext->startupState |= 0x10;
  if (ext->errorCode) return 0xFFFF;
  if (!FastSignaturePresent(base)) {
    ext->errorCode = kErrSignature;
    return 0;
  }
  Out16(base + kRegConfigLow, static_cast<USHORT>(In16(base + kRegConfigLow) & ~0x20));
  FastInitQueues(ext);
  if (FastLoadMicrocode(base, 0, kFastMicrocode, kFastMicrocodeLength) != kFastMicrocodeChecksum) {
    ext->errorCode = kErrMicrocodeSum;
    return 0;
  }
  for (USHORT t = 0; t < 8; ++t) FastRamWriteByte(base, static_cast<USHORT>(0x10 + t), cfg->syncData[t]);
  FastSetQueueVariables(ext);
  FastRamWriteByte(base, 0x52, cfg->disconnectMask);
  FastRamWriteByte(base, 0x55, static_cast<UCHAR>(1 << (cfg->scsiIdAndSpeed & 7)));
  ULONG run = 0;
  ULONG physical = cfg->overrunBuffer ? FastUncachedPhysical(ext, cfg->overrunBuffer, &run) : 0;
  if (run < 72) {
    ext->errorCode = kErrOverrunBuffer;
    return 0;
  }
  ULONG overrun = (physical & ~7u) + 8;
  FastRamWriteWord(base, 0x38, static_cast<USHORT>(overrun));
  FastRamWriteWord(base, 0x3A, static_cast<USHORT>(overrun >> 16));
  FastRamWriteWord(base, 0x3C, 0x40);
  FastRamWriteWord(base, 0x3E, 0);
  cfg->microcodeDate = FastRamReadWord(base, 0x44);
  cfg->microcodeVersion = FastRamReadWord(base, 0x46);
  Out16(base + kRegTest, 0x80);
  if (In16(base + kRegTest) != 0x80) {
    ext->errorCode = kErrTestRegister;
    return 0;
  }
  if (!FastRunChip(base)) {
    ext->errorCode = kErrRiscState;
    return 0;
  }
  ext->startupState |= 0x20;
  Out16(base + kRegConfigLow, static_cast<USHORT>(In16(base + kRegConfigLow) | 0x20));
  return 0;
}
