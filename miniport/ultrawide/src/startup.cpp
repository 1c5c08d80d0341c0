// Chip start-up of the Ultra-Wide adapters: PCI function set-up, chip identity, the serial
// EEPROM with its built-in defaults, the microcode download and check, the RAM settings and
// termination, the queue carriers, and the RISC start.
#include "sarnel.h"

namespace sarnel {
namespace {


// Error word bits.
constexpr USHORT kErrChecksum = 0x0002;
constexpr USHORT kErrNoCarrier = 0x0004;
constexpr USHORT kErrConfigBit = 0x0100;
constexpr USHORT kErrIdentity = 0x0200;
constexpr USHORT kErrCable = 0x0400;
constexpr USHORT kErrConfig1 = 0x0800;
constexpr USHORT kErrBusStuck = 0x1000;
constexpr USHORT kErrSelfTestSilent = 0x2000;
constexpr USHORT kErrRamTest = 0x4000;
constexpr USHORT kErrChipType = 0x8000;

// Configuration warnings.
constexpr int kWarnPci = 0x0080;
constexpr int kWarnEeprom = 0x0002;
constexpr int kWarnTermination = 0x0004;

constexpr USHORT kTableWords = 253;
constexpr ULONG kStreamStart = kTableWords * 2;

ULONG RamBytesOf(UCHAR chipType) { return chipType == kChip2300 ? 8192 : 16384; }

USHORT LittleWord(const UCHAR* p) { return static_cast<USHORT>(p[0] | p[1] << 8); }

// ---- EEPROM

USHORT EepromWait(HW_DEVICE_EXTENSION* ext) {
  USHORT status = 0;
  for (int i = 0; i < 100; ++i) {
    status = WideInWord(ext, reg::kEepromCommand);
    if (status & 0x200) break;
    WideDelayMs(1);
  }
  return status;
}

USHORT EepromReadWord(HW_DEVICE_EXTENSION* ext, USHORT address) {
  WideOutWord(ext, reg::kEepromCommand, static_cast<USHORT>(0x80 | address));
  EepromWait(ext);
  return WideInWord(ext, reg::kEepromData);
}

void EepromWriteWord(HW_DEVICE_EXTENSION* ext, USHORT address, USHORT value) {
  WideOutWord(ext, reg::kEepromData, value);
  WideOutWord(ext, reg::kEepromCommand, static_cast<USHORT>(0x40 | address));
  EepromWait(ext);
}

USHORT SumOf(const USHORT* image) {
  USHORT sum = 0;
  for (int i = 0; i <= 20; ++i) sum = static_cast<USHORT>(sum + image[i]);
  return sum;
}

void Defaults(UCHAR chipType, USHORT* image) {
  for (ULONG i = 0; i < kEepromWords; ++i) image[i] = 0;
  const USHORT speed = chipType == kChip2500 ? 0x4444 : 0x5555;
  image[0] = 0x4000;
  image[2] = image[3] = 0xFFFF;
  image[5] = image[6] = image[7] = 0xFFFF;
  image[9] = 0x0007;
  image[10] = 0x0003;
  image[12] = 0xFFE7;
  image[15] = 0x3FFD;
  if (chipType == kChip2300) {
    image[4] = 0xFFFF;
    image[13] = 0xFFFF;
  } else {
    image[4] = image[13] = image[14] = image[17] = speed;
  }
}

bool SecondFunction(HW_DEVICE_EXTENSION* ext) { return (ext->Config->PciLocation >> 8 & 0x7) != 0; }

int EepromConfig(HW_DEVICE_EXTENSION* ext, UCHAR chipType) {
  if (ext->ChipType != chipType) {
    ext->ErrorWord |= kErrChipType;
    return 0;
  }
  int warnings = 0;
  USHORT image[kEepromWords];
  const USHORT sum = WideEepromReadImage(ext, image);
  if (sum != image[21]) {
    warnings |= kWarnEeprom;
    USHORT defaults[kEepromWords];
    Defaults(chipType, defaults);
    if (chipType == kChip2700 && SecondFunction(ext)) {
      USHORT high = static_cast<USHORT>((defaults[0] >> 8) & ~(0x40 | 0x08));
      WideOutByte(ext, reg::kFunctionProbe, 0);
      if (WideInByte(ext, reg::kFunctionSense) & 1) high |= 0x08;
      defaults[0] = static_cast<USHORT>(high << 8 | (defaults[0] & 0xFF));
    }
    for (int i = 18; i <= 20; ++i) defaults[i] = image[i];
    for (ULONG i = 0; i < kEepromWords; ++i) image[i] = defaults[i];
    WideEepromWriteImage(ext, image);
  }
  ext->WideMask = image[3];
  ext->TagMask = image[6];
  ext->Config->DisconnectMask = image[2];
  ext->ScsiId = static_cast<UCHAR>(image[9] & 0xF);
  ext->ControlWord = image[12];
  if (chipType == kChip2300) {
    ext->SyncMask = image[4];
    ext->UltraMask = image[13];
  } else {
    ext->Speed[0] = image[4];
    ext->Speed[1] = image[13];
    ext->Speed[2] = image[14];
    ext->Speed[3] = image[17];
    USHORT sync = 0;
    for (int t = 0; t < 16; ++t)
      if ((ext->Speed[t / 4] >> (4 * (t % 4)) & 0xF) != 0) sync |= static_cast<USHORT>(1u << t);
    ext->SyncMask = sync;
    if (chipType == kChip2700) ext->DtMask = 0;
  }
  // Queue limits: only the tag limit is used afterwards.
  UCHAR hostQueue = static_cast<UCHAR>(image[15] & 0xFF);
  UCHAR tags = static_cast<UCHAR>(image[15] >> 8);
  if (hostQueue > 253) hostQueue = 253;
  else if (hostQueue < 16) hostQueue = hostQueue == 0 ? 253 : 16;
  if (tags > 63) tags = 63;
  else if (tags < 4) tags = tags == 0 ? 63 : 4;
  if (tags > hostQueue) tags = hostQueue;
  ext->MaxTags = tags;
  // Termination.
  const UCHAR low = static_cast<UCHAR>(image[11] & 0xFF), high = static_cast<UCHAR>(image[11] >> 8);
  UCHAR termination = 0;
  if (chipType == kChip2300) {
    switch (low) {
      case 0: termination = 0; break;
      case 1: termination = 0x40; break;
      case 2: termination = 0x60; break;
      case 3: termination = 0x70; break;
      default: warnings |= kWarnTermination; break;
    }
  } else {
    switch (low) {
      case 0: case 1: break;
      case 2: termination = 0x20; break;
      case 3: termination = 0x30; break;
      default: warnings |= kWarnTermination; break;
    }
    switch (high) {
      case 0: case 1: break;
      case 2: termination = static_cast<UCHAR>(termination + 0x80); break;
      case 3: termination = static_cast<UCHAR>(termination + 0xC0); break;
      default: warnings |= kWarnTermination; break;
    }
  }
  ext->Config->Termination = termination;
  return warnings;
}

// ---- microcode

// Expands the chip type's image into chip RAM and checks its sum. The stream is read only up to
// the stored length, which must lie inside the image, and never fills more than the chip's RAM; a
// cut or oversized stream fails like a wrong sum.
bool LoadMicrocode(HW_DEVICE_EXTENSION* ext) {
  const WideMicrocode code = WideMicrocodeOf(ext->ChipType);
  if (!code.bytes || code.size < kStreamStart + 6) return false;
  const ULONG imageBytes = code.size - 6;
  const ULONG length = LittleWord(code.bytes + imageBytes);
  const UCHAR* tail = code.bytes + imageBytes + 2;
  const ULONG stored = tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<ULONG>(tail[3]) << 24;
  if (length < kStreamStart || length > imageBytes) return false;
  const ULONG ramWords = RamBytesOf(ext->ChipType) / 2;
  const UCHAR* stream = code.bytes;
  WideOutWord(ext, reg::kRamAddress, 0);
  ULONG words = 0, sum = 0;
  bool cut = false;
  for (ULONG at = kStreamStart; at < length && !cut;) {
    const UCHAR b = stream[at];
    ULONG repeat = 1;
    USHORT word;
    if (b == 0xFF) {
      if (length - at < 4) {
        cut = true;
        break;
      }
      repeat = stream[at + 1];
      word = static_cast<USHORT>(stream[at + 3] << 8 | stream[at + 2]);
      at += 4;
    } else if (b == 0xFE) {
      if (length - at < 3) {
        cut = true;
        break;
      }
      word = static_cast<USHORT>(stream[at + 2] << 8 | stream[at + 1]);
      at += 3;
    } else {
      word = LittleWord(stream + 2 * b);
      at += 1;
    }
    for (ULONG n = 0; n < repeat; ++n) {
      if (words >= ramWords) {
        cut = true;
        break;
      }
      WideOutWord(ext, reg::kRamData, word);
      sum += word;
      ++words;
    }
  }
  if (cut) return false;
  for (ULONG n = words; n < ramWords; ++n) WideOutWord(ext, reg::kRamData, 0);
  // Read the produced words back and sum them as the chip holds them.
  WideOutWord(ext, reg::kRamAddress, 0);
  ULONG readBack = 0;
  for (ULONG n = 0; n < words; ++n) readBack += WideInWord(ext, reg::kRamData);
  return readBack == stored && sum == stored;
}

void ReadSavedWords(HW_DEVICE_EXTENSION* ext, USHORT* saved) {
  WideOutWord(ext, reg::kRamAddress, 0x40);
  for (int i = 0; i < 40; ++i) saved[i] = WideInWord(ext, reg::kRamData);
}

bool SelfTest(HW_DEVICE_EXTENSION* ext) {
  for (int pass = 0; pass < 2; ++pass) {
    WideOutByte(ext, reg::kSelfTest, 0x40);
    WideDelayMs(10);
    UCHAR v = WideInByte(ext, reg::kSelfTest);
    bool ok = (v & 0x10) && (v & 0x0F) == 5;
    WideOutByte(ext, reg::kSelfTest, 0);
    WideDelayMs(10);
    if (!ok || WideInByte(ext, reg::kSelfTest) != 0) {
      ext->ErrorWord |= kErrSelfTestSilent;
      return false;
    }
  }
  WideOutByte(ext, reg::kSelfTest, 0x80);
  WideDelayMs(10);
  const UCHAR v = WideInByte(ext, reg::kSelfTest);
  if (!(v & 0x10) || (v & 0x0F) != 0) {
    ext->RamTestStatus = v;
    ext->ErrorWord |= kErrRamTest;
    return false;
  }
  WideOutByte(ext, reg::kSelfTest, 0);
  return true;
}

bool CheckScsiConfig(HW_DEVICE_EXTENSION* ext) {
  const USHORT c = WideInWord(ext, reg::kScsiConfig);
  const bool stuck = (WideInWord(ext, reg::kBusLines) & 0x3F07) == 0x3F07;
  if (ext->ChipType == kChip2300) {
    if ((c & 0x7) == 0 || (c & 0xB) == 0) ext->ErrorWord |= kErrCable;
    else if (stuck) ext->ErrorWord |= kErrBusStuck;
    else if ((c & 0x100) && !(c & 0x80)) ext->ErrorWord |= kErrConfig1;
  } else {
    if (stuck) ext->ErrorWord |= kErrBusStuck;
    else if (c & 0x1000) ext->ErrorWord |= kErrConfigBit;
  }
  return ext->ErrorWord == 0;
}

void WriteTermination(HW_DEVICE_EXTENSION* ext) {
  UCHAR t = ext->Config->Termination;
  const USHORT c = WideInWord(ext, reg::kScsiConfig);
  USHORT value;
  if (ext->ChipType == kChip2300) {
    if (t == 0) {
      t = 0x40;
      switch (c & 0xF) {
        case 1: case 5: case 9: case 10: case 12: t |= 0x20; break;
        case 3: case 7: case 11: case 13: case 14: case 15: t |= 0x30; break;
        default: break;
      }
    }
    value = static_cast<USHORT>((c & 0xFFCF) | (~t & 0x30) | 0x40);
  } else if (ext->ChipType == kChip2500) {
    if ((t & 0x30) == 0) t |= (c & 0x3) ? 0x30 : 0x20;
    if ((t & 0xC0) == 0) {
      const USHORT lvd = c & 0x0C;
      if (lvd == 4 || lvd == 8 || lvd == 0xC) t |= 0xC0;
    }
    value = static_cast<USHORT>(((c & 0xFF0F) | (~t & 0xF0)) & 0x03FF);
  } else {
    if ((t & 0x30) == 0) {
      if (c & 0x3) t |= 0x30;
      else if (SecondFunction(ext)) t |= 0x20;
    }
    value = static_cast<USHORT>(((c & 0xFFCF) | (~t & 0x30)) & 0x1FFF);
  }
  WideWriteRam(ext, 0xAE, value);
}

bool BuildCarriers(HW_DEVICE_EXTENSION* ext) {
  UCHAR* start = ext->Uncached;
  const ULONG misalign = static_cast<ULONG>(reinterpret_cast<uintptr_t>(start) & 0xF);
  const ULONG bytes = misalign ? kUncachedBytes - 16 : kUncachedBytes;
  start += misalign ? 16 - misalign : 0;
  ext->CarrierArea = reinterpret_cast<WIDE_CARRIER*>(start);
  ext->CarrierSlots = static_cast<USHORT>(bytes / 16);
  ext->FreeList = nullptr;
  for (ULONG slot = ext->CarrierSlots; slot-- > 0;) {
    WIDE_CARRIER* c = ext->CarrierArea + slot;
    ULONG run = 0;
    const ULONG physical = WideGetPhysicalAddress(ext, nullptr, c, 16, &run);
    if (run < 16) {
      c->Virtual = c->Physical = 0;
      continue;
    }
    c->Virtual = ScsiPortArenaToUlong(c);
    c->Physical = physical;
    c->Request = 0;
    c->Next = ext->FreeList ? ext->FreeList->Virtual : 0;
    ext->FreeList = c;
  }
  auto take = [ext]() -> WIDE_CARRIER* {
    WIDE_CARRIER* c = ext->FreeList;
    if (c) ext->FreeList = static_cast<WIDE_CARRIER*>(ScsiPortUlongToArena(c->Next));
    return c;
  };
  ext->Stopper = take();
  ext->ResponseHead = take();
  if (!ext->Stopper || !ext->ResponseHead) {
    ext->ErrorWord |= kErrNoCarrier;
    return false;
  }
  ext->Stopper->Next = ext->Stopper->Request = 0;
  ext->ResponseHead->Next = ext->ResponseHead->Request = 0;
  WideWriteRam(ext, 0x160, static_cast<USHORT>(ext->Stopper->Physical));
  WideWriteRam(ext, 0x162, static_cast<USHORT>(ext->Stopper->Physical >> 16));
  WideWriteRam(ext, 0x164, static_cast<USHORT>(ext->ResponseHead->Physical));
  WideWriteRam(ext, 0x166, static_cast<USHORT>(ext->ResponseHead->Physical >> 16));
  ext->CarriersInUse = 0;
  return true;
}

int InitChip(HW_DEVICE_EXTENSION* ext, UCHAR chipType) {
  if (ext->ErrorWord) return -1;
  if (ext->ChipType != chipType) {
    ext->ErrorWord |= kErrChipType;
    return -1;
  }
  const bool type3 = chipType == kChip2700;
  // What an earlier microcode left behind.
  USHORT saved[40];
  ReadSavedWords(ext, saved);
  const bool signature = saved[(0x58 - 0x40) / 2] == 0x55AA;
  USHORT savedWide = 0;
  if (chipType != kChip2300) {
    savedWide = WideReadRam(ext, 0x9C);
  } else if (signature) {
    const USHORT version = saved[(0x5A - 0x40) / 2];
    const USHORT major = version >> 12, minor = version >> 8 & 0xF;
    savedWide = WideReadRam(ext, major < 3 || (major == 3 && minor == 1) ? 0x120 : 0x9C);
  }
  const USHORT savedSync = WideReadRam(ext, 0x9E);
  const USHORT savedTags = WideReadRam(ext, 0xA0);
  UCHAR savedDepth[16];
  for (USHORT t = 0; t < 16; ++t) savedDepth[t] = WideReadRamByte(ext, static_cast<USHORT>(0xD0 + t));
  const USHORT savedDt = type3 ? WideReadRam(ext, 0x17A) : 0;

  if (chipType != kChip2300 && !SelfTest(ext)) return -1;
  if (!LoadMicrocode(ext)) {
    ext->ErrorWord |= kErrChecksum;
    return -1;
  }
  WideOutWord(ext, reg::kRamAddress, 0x40);
  for (int i = 0; i < 40; ++i) WideOutWord(ext, reg::kRamData, saved[i]);
  // Code section sum, from its start up to (not including) its end.
  const USHORT codeStart = WideReadRam(ext, 0x28), codeEnd = WideReadRam(ext, 0x2A);
  USHORT codeSum = 0;
  if (codeEnd > codeStart && codeEnd <= RamBytesOf(chipType)) {
    WideOutWord(ext, reg::kRamAddress, codeStart);
    for (ULONG a = codeStart; a < codeEnd; a += 2) codeSum = static_cast<USHORT>(codeSum + WideInWord(ext, reg::kRamData));
  }
  WideWriteRam(ext, 0x2C, codeSum);
  WideWriteRam(ext, 0x9A, chipType);
  if (chipType != kChip2300) WideOutWord(ext, reg::kScsiConfig, static_cast<USHORT>(WideInWord(ext, reg::kScsiConfig) | 0x4000));
  USHORT control = WideReadRam(ext, 0x122);
  if (ext->Config->ControlFlags & 1) control |= 1;
  if (type3 && !(ext->ControlWord & 0x2000)) control |= 2;
  WideWriteRam(ext, 0x122, control);
  WideOutByte(ext, reg::kDmaConfig, chipType == kChip2300 ? 0x0F : chipType == kChip2500 ? 0xD3 : 0x53);
  if (!(ext->ControlWord & 0x200)) {
    WideWriteRam(ext, 0x9C, ext->WideMask);
    WideWriteRam(ext, 0x9E, ext->SyncMask);
  }
  WideWriteRam(ext, 0xA2, ext->Config->DisconnectMask);
  for (int group = 0; group < 4; ++group) {
    USHORT speed = ext->Speed[group];
    if (chipType == kChip2300) {
      speed = 0;
      for (int i = 0; i < 4; ++i) {
        const int t = group * 4 + i;
        speed |= static_cast<USHORT>((ext->UltraMask >> t & 1 ? 3 : 2) << (4 * i));
      }
    }
    WideWriteRam(ext, static_cast<USHORT>(0x90 + 2 * group), speed);
  }
  WideWriteRam(ext, 0xAC, static_cast<USHORT>(ext->ScsiId | 0x2450));
  if (!CheckScsiConfig(ext)) return -1;
  WriteTermination(ext);
  WideWriteRam(ext, 0xB0, chipType == kChip2300 ? 0x48 : 0x4C);
  WideWriteRam(ext, 0xB2, static_cast<USHORT>(1u << ext->ScsiId));
  if (!BuildCarriers(ext)) return -1;
  WideOutByte(ext, reg::kControl, 0x81);
  WideOutWord(ext, reg::kRiscStart, codeStart);
  WideOutWord(ext, reg::kRiscControl, 0x4000);
  if (ext->ControlWord & 0x200) {
    if (signature) {
      // A type 1 microcode of version 3.1 or below 3 keeps its wide mask at 0x120; the new
      // microcode reads it from 0x9C, so the saved mask goes there.
      WideWriteRam(ext, 0x9C, savedWide);
      WideWriteRam(ext, 0x9E, savedSync);
      WideWriteRam(ext, 0xA0, savedTags);
      if (type3) WideWriteRam(ext, 0x17A, savedDt);
      for (USHORT t = 0; t < 16; ++t) WideWriteRamByte(ext, static_cast<USHORT>(0xD0 + t), savedDepth[t]);
    } else if (WideResetScsiBus(ext) != 1) {
      return 1;
    }
  }
  return 0;
}

}  // namespace

USHORT WideEepromReadImage(HW_DEVICE_EXTENSION* ext, USHORT* image) {
  for (USHORT a = 0; a < kEepromWords; ++a) image[a] = EepromReadWord(ext, a);
  return SumOf(image);
}

void WideEepromWriteImage(HW_DEVICE_EXTENSION* ext, const USHORT* image) {
  WideOutWord(ext, reg::kEepromCommand, 0x30);
  EepromWait(ext);
  for (USHORT a = 0; a <= 20; ++a) {
    EepromWriteWord(ext, a, image[a]);
    WideDelayMs(100);
  }
  EepromWriteWord(ext, 21, SumOf(image));
  for (USHORT a = 22; a < kEepromWords; ++a) EepromWriteWord(ext, a, image[a]);
  WideOutWord(ext, reg::kEepromCommand, 0);
  EepromWait(ext);
}

int WideConfigureAdapter(HW_DEVICE_EXTENSION* ext) {
  ext->ErrorWord = 0;
  int warnings = 0;
  UCHAR command = WidePciReadConfigByte(ext, 0x04);
  if ((command & 7) != 7) {
    WidePciWriteConfigByte(ext, 0x04, static_cast<UCHAR>(command | 7));
    command = WidePciReadConfigByte(ext, 0x04);
    if ((command & 7) != 7) warnings |= kWarnPci;
  }
  if (WidePciReadConfigByte(ext, 0x0D) < 0x20) {
    WidePciWriteConfigByte(ext, 0x0D, 0x20);
    if (WidePciReadConfigByte(ext, 0x0D) < 0x20) warnings |= kWarnPci;
  }
  if (!(command & 0x40)) ext->Config->ControlFlags |= 1;
  if (WideInByte(ext, reg::kIdentityByte) != 0x25 || WideInWord(ext, reg::kIdentityWord) != 0x04C1) {
    ext->ErrorWord |= kErrIdentity;
    return -1;
  }
  if (ext->ChipType < kChip2300 || ext->ChipType > kChip2700) {
    ext->ErrorWord |= kErrChipType;
    return -1;
  }
  WideOutWord(ext, reg::kControl, 0xC6);
  WideDelayMs(100);
  WideOutWord(ext, reg::kControl, 0xC5);
  int eeprom = 0;
  switch (ext->ChipType) {
    case kChip2300: eeprom = EepromConfig(ext, kChip2300); break;
    case kChip2500: eeprom = EepromConfig(ext, kChip2500); break;
    default: eeprom = EepromConfig(ext, kChip2700); break;
  }
  return warnings | eeprom;
}

int WideInitChip2300(HW_DEVICE_EXTENSION* ext) { return InitChip(ext, kChip2300); }
int WideInitChip2500(HW_DEVICE_EXTENSION* ext) { return InitChip(ext, kChip2500); }
int WideInitChip2700(HW_DEVICE_EXTENSION* ext) { return InitChip(ext, kChip2700); }

int WideInitChip(HW_DEVICE_EXTENSION* ext) {
  if (ext->ChipType == kChip2700) return WideInitChip2700(ext);
  if (ext->ChipType == kChip2500) return WideInitChip2500(ext);
  return WideInitChip2300(ext);
}

}  // namespace sarnel
