// The Ultra-Wide miniport's request layer: registration, PCI discovery, request records with
// their scatter-gather blocks, the carrier queues, interrupt service and completion, idle
// commands, chip and bus reset, and the transfer modes enabled after an INQUIRY.
#include "sarnel.h"

namespace sarnel {
namespace {


constexpr int kIdleAbort = 0x08;
constexpr int kIdleResetTarget = 0x10;
constexpr int kIdleBusResetBegin = 0x20;
constexpr int kIdleBusResetEnd = 0x40;

constexpr UCHAR kOpVendorAA = 0xAA;

// Error log unique ids.
constexpr ULONG kLogNoConfig = 0x325B0000;
constexpr ULONG kLogVendorFFFF = 0x32910000;
constexpr ULONG kLogVendor = 0x329E0000;
constexpr ULONG kLogDevice = 0x32B80000;
constexpr ULONG kLogIrq = 0x42D40000;
constexpr ULONG kLogBase = 0x32F60000;
constexpr ULONG kLogSameBase = 0x33040000;
constexpr ULONG kLogConfigWarning = 0x23880000;
constexpr ULONG kLogConfigFailed = 0x13930000;
constexpr ULONG kLogStartWarning = 0x24470000;
constexpr ULONG kLogStartFailed = 0x14530000;
constexpr ULONG kLogBuildFailed = 0x753E0000;
constexpr ULONG kLogFunction = 0x66220000;
constexpr ULONG kLogNoSrb = 0x8AA50000;
constexpr ULONG kLogResidual = 0x9AD70000;
constexpr ULONG kLogHostStatus = 0x9B5A0000;
constexpr ULONG kLogEvent1 = 0xAC1C0000;

HW_DEVICE_EXTENSION* Ext(PVOID p) { return static_cast<HW_DEVICE_EXTENSION*>(p); }

void Log(HW_DEVICE_EXTENSION* ext, ULONG unique) {
  ScsiPortLogError(ext->PortHandle, nullptr, 0, 0, 0, SP_INTERNAL_ADAPTER_ERROR, unique);
}

PUCHAR Port(HW_DEVICE_EXTENSION* ext, ULONG reg) {
  return reinterpret_cast<PUCHAR>(static_cast<uintptr_t>(ext->IoBase + reg));
}

void Zero(void* p, ULONG bytes) {
  auto* b = static_cast<volatile UCHAR*>(p);
  for (ULONG i = 0; i < bytes; ++i) b[i] = 0;
}

WIDE_REQUEST* RequestOf(PSCSI_REQUEST_BLOCK srb) {
  if (!srb || !srb->SrbExtension) return nullptr;
  const auto* head = static_cast<const WIDE_SRB_EXTENSION_HEAD*>(srb->SrbExtension);
  return static_cast<WIDE_REQUEST*>(ScsiPortUlongToArena(head->Request));
}

// The port library's slot number of a stored PCI location.
ULONG SlotOf(USHORT location) {
  PCI_SLOT_NUMBER slot;
  slot.u.AsULONG = 0;
  slot.u.bits.DeviceNumber = location >> 11;
  slot.u.bits.FunctionNumber = location >> 8 & 7;
  return slot.u.AsULONG;
}

void Ring(HW_DEVICE_EXTENSION* ext, UCHAR value) {
  WideOutByte(ext, reg::kDoorbell, value);
  if (ext->ChipType == kChip2300) WideOutByte(ext, reg::kDoorbell, 0);
}

// The carrier whose physical address the chip handed back; null for an address that is not one.
WIDE_CARRIER* CarrierAt(HW_DEVICE_EXTENSION* ext, ULONG physical) {
  for (USHORT i = 0; i < ext->CarrierSlots; ++i) {
    WIDE_CARRIER* c = ext->CarrierArea + i;
    if (c->Virtual && c->Physical == physical) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------- requests

int WideBuildSgList(HW_DEVICE_EXTENSION* ext, WIDE_REQUEST* request) {
  auto* srb = static_cast<PSCSI_REQUEST_BLOCK>(ScsiPortUlongToArena(request->Srb));
  auto* area = static_cast<UCHAR*>(ScsiPortUlongToArena(request->SgVirtual));
  UCHAR* const areaEnd = area + kSgBlocks * kSgBlockBytes;
  ULONG run = 0;
  ULONG blockPhysical = WideGetPhysicalAddress(ext, nullptr, area, 256, &run);
  if (run < kSgBlockBytes) return -1;
  request->SgPhysical = blockPhysical;
  auto* block = reinterpret_cast<WIDE_SG_BLOCK*>(area);
  UCHAR* runEnd = area + run;  // end of the contiguous run that holds the current block
  auto* address = static_cast<UCHAR*>(ScsiPortUlongToArena(request->DataVirtual));
  ULONG remaining = request->DataCount;
  for (;;) {
    ULONG used = 0;
    while (used < kSgEntries && remaining) {
      ULONG length = 0;
      const ULONG physical = WideGetPhysicalAddress(ext, srb, address, remaining, &length);
      // A translation that moves nothing would walk forever; an address in the first page is
      // not a buffer.
      if (physical < 0x1000 || length == 0) return -1;
      if (length > remaining) length = remaining;
      block->Entry[used].Physical = physical;
      block->Entry[used].Length = length;
      ++used;
      address += length;
      remaining -= length;
    }
    block->Count = static_cast<UCHAR>(used);
    if (!remaining) {
      block->Next = 0;
      return 1;
    }
    UCHAR* next = reinterpret_cast<UCHAR*>(block) + kSgBlockBytes;
    if (next + kSgBlockBytes > areaEnd) return -1;  // the list would leave the three-block area
    ULONG nextPhysical;
    if (runEnd >= next + kSgBlockBytes) {
      nextPhysical = blockPhysical + kSgBlockBytes;
    } else {
      next = runEnd > next ? runEnd : next;
      if (next + kSgBlockBytes > areaEnd) return -1;
      nextPhysical = WideGetPhysicalAddress(ext, nullptr, next, 256, &run);
      if (run < kSgBlockBytes) return -1;
      runEnd = next + run;
    }
    block->Next = nextPhysical;
    block = reinterpret_cast<WIDE_SG_BLOCK*>(next);
    blockPhysical = nextPhysical;
  }
}

int WideBuildRequest(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb) {
  auto* extension = static_cast<UCHAR*>(srb->SrbExtension);
  if (!extension) return 0;
  auto* head = reinterpret_cast<WIDE_SRB_EXTENSION_HEAD*>(extension);
  auto* request = reinterpret_cast<WIDE_REQUEST*>(reinterpret_cast<uintptr_t>(extension + 15) & ~uintptr_t{7});
  UCHAR* sgArea = reinterpret_cast<UCHAR*>(reinterpret_cast<uintptr_t>(extension + 0x60) & ~uintptr_t{7});
  head->Request = ScsiPortArenaToUlong(request);
  head->SgArea = ScsiPortArenaToUlong(sgArea);
  Zero(request, sizeof(WIDE_REQUEST));
  request->Srb = ScsiPortArenaToUlong(srb);
  request->TargetId = srb->TargetId;
  request->Lun = srb->Lun;
  const ULONG direction = srb->SrbFlags & (SRB_FLAGS_DATA_IN | SRB_FLAGS_DATA_OUT);
  request->Control = direction == SRB_FLAGS_DATA_OUT ? 0x03 : direction == SRB_FLAGS_DATA_IN ? 0x01 : 0;
  // The record holds 12 CDB bytes: a longer CDB cannot be sent.
  if (srb->CdbLength > kCdbBytes) return 0;
  request->CdbLength = srb->CdbLength;
  for (ULONG i = 0; i < srb->CdbLength; ++i) request->Cdb[i] = srb->Cdb[i];
  if (srb->CdbLength && srb->Cdb[0] == SCSIOP_START_STOP_UNIT && ext->DeviceType[srb->TargetId & 0xF] == 0)
    request->Control2 |= 0x02;
  request->DataCount = srb->DataTransferLength;
  if (request->DataCount) {
    request->DataVirtual = ScsiPortArenaToUlong(srb->DataBuffer);
    ULONG run = 0;
    request->DataPhysical = WideGetPhysicalAddress(ext, srb, srb->DataBuffer, request->DataCount, &run);
    if (run == 0) return 0;
    if (run < request->DataCount) {
      request->SgVirtual = head->SgArea;
      if (WideBuildSgList(ext, request) != 1) return 0;
    }
  }
  if (!(srb->SrbFlags & SRB_FLAGS_DISABLE_AUTOSENSE) && srb->SenseInfoBufferLength && srb->SenseInfoBuffer) {
    ULONG run = 0;
    request->SensePhysical = WideGetPhysicalAddress(ext, srb, srb->SenseInfoBuffer, srb->SenseInfoBufferLength, &run);
    request->SenseLength = static_cast<UCHAR>(run < srb->SenseInfoBufferLength ? run : srb->SenseInfoBufferLength);
  }
  return 1;
}

int WideExecuteRequest(HW_DEVICE_EXTENSION* ext, WIDE_REQUEST* request) {
  if (request->TargetId > 15) {
    request->HostStatus = 0x45;
    request->DoneStatus = 4;
    return -1;
  }
  WIDE_CARRIER* carrier = ext->FreeList;
  if (!carrier) return 0;
  ext->FreeList = static_cast<WIDE_CARRIER*>(ScsiPortUlongToArena(carrier->Next));
  ++ext->CarriersInUse;
  carrier->Next = 0;
  carrier->Request = 0;
  request->HostFlags &= static_cast<UCHAR>(~0x02);
  ULONG run = 0;
  request->RecordPhysical = WideGetPhysicalAddress(ext, nullptr, request, kRequestFetchBytes, &run);
  request->RecordVirtual = ScsiPortArenaToUlong(request);
  WIDE_CARRIER* stopper = ext->Stopper;
  request->CarrierVirtual = stopper->Virtual;
  request->CarrierPhysical = stopper->Physical;
  stopper->Request = request->RecordPhysical;
  stopper->Next = carrier->Physical;
  ext->Stopper = carrier;
  if (request->Cdb[0] == kOpVendorAA) ++ext->OutstandingAA;
  if (ext->ChipType == kChip2700) WideOutDword(ext, reg::kStopper, carrier->Physical);
  else Ring(ext, 1);
  return 1;
}

void WideEnableTransferModes(HW_DEVICE_EXTENSION* ext, WIDE_REQUEST* request) {
  auto* srb = static_cast<PSCSI_REQUEST_BLOCK>(ScsiPortUlongToArena(request->Srb));
  const ULONG allocation = request->Cdb[4];
  // Only bytes that came back are read: those of the buffer less the residual.
  ULONG offered = allocation;
  if (srb && srb->DataTransferLength < offered) offered = srb->DataTransferLength;
  if (!srb) offered = 0;
  const ULONG received = request->DataCount > offered ? 0 : offered - request->DataCount;
  if (allocation < 8 || received < 8) return;
  const auto* data = static_cast<const UCHAR*>(ScsiPortUlongToArena(request->DataVirtual));
  if (!data) return;
  if ((data[3] & 0xF) < 2 && (data[2] & 0x7) < 2) return;
  const UCHAR target = request->TargetId & 0xF;
  const USHORT mask = static_cast<USHORT>(1u << target);
  if ((ext->WideMask & mask) && (data[7] & 0x20)) {
    const USHORT wide = WideReadRam(ext, 0x9C);
    if (!(wide & mask)) {
      WideWriteRam(ext, 0x9C, wide | mask);
      WideWriteRam(ext, 0xB6, WideReadRam(ext, 0xB6) & ~mask);
      WideWriteRam(ext, 0x124, WideReadRam(ext, 0x124) & ~mask);
    }
  }
  if ((ext->SyncMask & mask) && (data[7] & 0x10)) {
    const USHORT sync = WideReadRam(ext, 0x9E);
    if (!(sync & mask)) {
      WideWriteRam(ext, 0x9E, sync | mask);
      WideWriteRam(ext, 0xB6, WideReadRam(ext, 0xB6) & ~mask);
    }
  }
  if (ext->ChipType == kChip2700 && allocation >= 57 && received >= 57 && (data[56] & 0x04)) {
    ext->DtMask = WideReadRam(ext, 0x17A) | mask;
    WideWriteRam(ext, 0x17A, ext->DtMask);
  }
  if ((ext->TagMask & mask) && (data[7] & 0x02)) {
    WideWriteRam(ext, 0xA0, WideReadRam(ext, 0xA0) | mask);
    WideWriteRamByte(ext, static_cast<USHORT>(0xD0 + target), ext->MaxTags);
  }
}

int WideServiceInterrupt(HW_DEVICE_EXTENSION* ext) {
  const UCHAR status = WideInByte(ext, reg::kInterruptStatus);
  if (!(status & 0x7)) return 0;
  if (status & 0x2) ext->AsyncEvent(ext, WideReadRamByte(ext, 0x9B));
  // At most as many responses as carriers are out: a broken chain cannot loop.
  const USHORT limit = ext->CarriersInUse;
  for (USHORT walked = 0; walked < limit;) {
    WIDE_CARRIER* head = ext->ResponseHead;
    const ULONG next = head->Next;
    if (!(next & 1)) break;
    WIDE_CARRIER* following = CarrierAt(ext, next & ~0xFu);
    if (!following) break;
    auto* request = static_cast<WIDE_REQUEST*>(ScsiPortUlongToArena(head->Request));
    if (next & 2 && request) {
      request->DoneStatus = 1;
      request->ScsiStatus = 0;
      request->HostStatus = 0;
      request->DataCount = 0;
    }
    ext->ResponseHead = following;
    head->Next = ext->FreeList ? ext->FreeList->Virtual : 0;
    head->Request = 0;
    ext->FreeList = head;
    --ext->CarriersInUse;
    ++walked;
    if (!request) continue;
    request->Control = 0;
    if (request->DoneStatus == 1 && request->Cdb[0] == SCSIOP_INQUIRY && request->Lun == 0 &&
        !(request->Cdb[1] & 0x3))
      WideEnableTransferModes(ext, request);
    request->HostFlags |= 0x02;
    ext->Complete(ext, request);
  }
  return 1;
}

UCHAR WideMapHostStatus(UCHAR host) {
  switch (host) {
    case 0x11: return SRB_STATUS_SELECTION_TIMEOUT;
    case 0x12: return SRB_STATUS_DATA_OVERRUN;
    case 0x13: case 0x22: return SRB_STATUS_UNEXPECTED_BUS_FREE;
    case 0x15: case 0x32: return SRB_STATUS_ABORTED;
    case 0x16: case 0x18: case 0x19: case 0x20: case 0x25: case 0x42: case 0x47: return SRB_STATUS_ERROR;
    case 0x17: return SRB_STATUS_PARITY_ERROR;
    case 0x21: case 0x41: return SRB_STATUS_COMMAND_TIMEOUT;
    case 0x24: case 0x35: case 0x36: return SRB_STATUS_PHASE_SEQUENCE_FAILURE;
    case 0x30: case 0x31: return SRB_STATUS_BUS_RESET;
    case 0x43: case 0x44: return SRB_STATUS_REQUEST_SENSE_FAILED;
    case 0x45: return SRB_STATUS_NO_DEVICE;
    default: return 0;
  }
}

void WideCompleteRequest(HW_DEVICE_EXTENSION* ext, WIDE_REQUEST* request) {
  auto* srb = static_cast<PSCSI_REQUEST_BLOCK>(ScsiPortUlongToArena(request->Srb));
  if (!srb) {
    Log(ext, kLogNoSrb);
    return;
  }
  const ULONG done = request->DoneStatus, host = request->HostStatus;
  bool underrun = false;
  if (request->ScsiStatus != SCSISTAT_BUSY && srb->DataTransferLength && request->DataCount) {
    if (request->DataCount <= srb->DataTransferLength) {
      srb->DataTransferLength -= request->DataCount;
      underrun = true;
    } else {
      Log(ext, kLogResidual + (done << 8) + host);
    }
  }
  if (srb->Cdb[0] == kOpVendorAA && ext->OutstandingAA > 0) --ext->OutstandingAA;
  if (done == 1) {
    srb->SrbStatus = underrun ? SRB_STATUS_DATA_OVERRUN : SRB_STATUS_SUCCESS;
    srb->ScsiStatus = 0;
    // The device type is taken only from data that came back.
    if (srb->Cdb[0] == SCSIOP_INQUIRY && srb->Lun == 0 && srb->DataTransferLength && srb->DataBuffer)
      ext->DeviceType[srb->TargetId & 0xF] = static_cast<const UCHAR*>(srb->DataBuffer)[0] & 0x1F;
  } else if (done == 2) {
    srb->SrbStatus = SRB_STATUS_ABORTED;
    srb->ScsiStatus = 0;
  } else if (request->ScsiStatus) {
    srb->ScsiStatus = request->ScsiStatus;
    srb->SrbStatus = SRB_STATUS_ERROR;
    if (request->ScsiStatus == SCSISTAT_BUSY) srb->SrbStatus = SRB_STATUS_BUSY;
    // Sense is valid only when the record asked the chip to fetch it.
    if (request->ScsiStatus == SCSISTAT_CHECK_CONDITION && host != 0x43 && host != 0x44 && request->SenseLength)
      srb->SrbStatus |= SRB_STATUS_AUTOSENSE_VALID;
  } else {
    const UCHAR mapped = WideMapHostStatus(static_cast<UCHAR>(host));
    srb->SrbStatus = mapped ? mapped : SRB_STATUS_ERROR;
    if (!mapped) Log(ext, kLogHostStatus + (done << 8) + host);
  }
  ScsiPortNotification(RequestComplete, ext->PortHandle, srb);
}

int WideIdleCommand(HW_DEVICE_EXTENSION* ext, USHORT code, ULONG parameter) {
  WideWriteRam(ext, 0xA4, 0);
  WideWriteRam(ext, 0xA8, static_cast<USHORT>(parameter));
  WideWriteRam(ext, 0xAA, static_cast<USHORT>(parameter >> 16));
  WideWriteRam(ext, 0xA6, code);
  Ring(ext, 2);
  for (ULONG i = 0; i < 100 * 1000; ++i) {
    const USHORT status = WideReadRam(ext, 0xA4);
    if (status) return status;
    WideStallUs(1);
  }
  return -1;
}

int WideResetChip(HW_DEVICE_EXTENSION* ext) {
  const bool type3 = ext->ChipType == kChip2700;
  const USHORT wide = WideReadRam(ext, 0x9C), sync = WideReadRam(ext, 0x9E), tags = WideReadRam(ext, 0xA0);
  const USHORT dt = type3 ? WideReadRam(ext, 0x17A) : 0;
  UCHAR depth[16];
  for (USHORT t = 0; t < 16; ++t) depth[t] = WideReadRamByte(ext, static_cast<USHORT>(0xD0 + t));
  const USHORT signature = WideReadRam(ext, 0x58);
  WideWriteRam(ext, 0x58, 0);
  WideOutWord(ext, reg::kRiscControl, 0);
  WideOutWord(ext, reg::kControl, 0xC6);
  WideDelayMs(100);
  WideOutWord(ext, reg::kControl, 0xC5);
  ext->ErrorWord = 0;
  const int result = WideInitChip(ext) == 0 ? 1 : 0;
  WideWriteRam(ext, 0x58, signature);
  WideWriteRam(ext, 0x9C, wide);
  WideWriteRam(ext, 0x9E, sync);
  if (type3) WideWriteRam(ext, 0x17A, dt);
  WideWriteRam(ext, 0xA0, tags);
  for (USHORT t = 0; t < 16; ++t) WideWriteRamByte(ext, static_cast<USHORT>(0xD0 + t), depth[t]);
  return result;
}

void WideAsyncEvent(HW_DEVICE_EXTENSION* ext, UCHAR code) {
  if (code == 1) {
    Log(ext, kLogEvent1);
    HwResetBus(ext, 0);
  } else if (code == 2 || code == 0x80) {
    ext->OutstandingAA = 0;
    ScsiPortNotification(ResetDetected, ext->PortHandle);
  }
}

// ---------------------------------------------------------------- discovery

// 0 not found, 1 found, 2 error.
int WideProbePciAdapter(HW_DEVICE_EXTENSION* ext, WIDE_FIND_CONTEXT* context, ULONG givenBase,
                        PPORT_CONFIGURATION_INFORMATION config, bool walking) {
  PCI_SLOT_NUMBER slot;
  slot.u.AsULONG = 0;
  slot.u.bits.DeviceNumber = config->SlotNumber & 0x1F;
  slot.u.bits.FunctionNumber = config->SlotNumber >> 5 & 0x7;
  PCI_COMMON_CONFIG pci;
  ULONG got = ScsiPortGetBusData(ext, PCIConfiguration, config->SystemIoBusNumber, slot.u.AsULONG, &pci, 256);
  // The walk covers the buses itself: there a slot without a full configuration is empty.
  if (got < 256 && walking) return 0;
  if (got < 256) {
    bool found = false;
    for (ULONG bus = 0; bus < 8 && !found; ++bus) {
      config->SystemIoBusNumber = bus;
      got = ScsiPortGetBusData(ext, PCIConfiguration, bus, slot.u.AsULONG, &pci, 256);
      found = got == 256 && pci.VendorID == kVendorId &&
              (pci.DeviceID == 0x2300 || pci.DeviceID == 0x2500 || pci.DeviceID == 0x2700);
    }
    if (!found) {
      Log(ext, kLogNoConfig + got);
      return 0;
    }
  }
  if (pci.VendorID == 0xFFFF) {
    if (!walking) Log(ext, kLogVendorFFFF + pci.VendorID);
    return 0;
  }
  if (pci.VendorID != kVendorId) {
    if (!walking) Log(ext, kLogVendor + pci.VendorID);
    return 0;
  }
  switch (pci.DeviceID) {
    case 0x2300: ext->ChipType = kChip2300; break;
    case 0x2500: ext->ChipType = kChip2500; break;
    case 0x2700: ext->ChipType = kChip2700; break;
    default:
      if (!walking) Log(ext, kLogDevice + pci.DeviceID);
      return 0;
  }
  config->BusInterruptLevel = pci.InterruptLine;
  if (pci.InterruptLine <= 2) {
    Log(ext, kLogIrq + pci.InterruptLine);
    return 0;
  }
  const ULONG base = pci.BaseAddresses[0] & ~1u;
  ACCESS_RANGE& range = ScsiPortAccessRange(config, 0);
  if (walking) {
    // The base read from the register is what tells adapters apart on the walk.
    if (base == 0 || base == context->LastBase) {
      Log(ext, kLogSameBase + base);
      return 0;
    }
    context->LastBase = static_cast<USHORT>(base);
    range.RangeStart = ScsiPortConvertUlongToPhysicalAddress(base);
    range.RangeLength = ext->ChipType == kChip2300 ? 0x40 : 0x100;
    range.RangeInMemory = FALSE;
  } else if (givenBase != base) {
    Log(ext, kLogBase + base);
    return 0;
  }
  PVOID mapped = ScsiPortGetDeviceBase(ext, config->AdapterInterfaceType, config->SystemIoBusNumber,
                                       range.RangeStart, range.RangeLength, range.RangeInMemory ? FALSE : TRUE);
  ext->IoBase = static_cast<USHORT>(reinterpret_cast<uintptr_t>(mapped));
  ext->Complete = WideCompleteRequest;
  ext->AsyncEvent = WideAsyncEvent;
  ext->InterruptLevel = pci.InterruptLine;
  ext->Config = &ext->ConfigRecord;
  ext->Config->PciLocation = static_cast<USHORT>(slot.u.bits.DeviceNumber << 11 | slot.u.bits.FunctionNumber << 8 |
                                                 (config->SystemIoBusNumber & 0xFF));
  ext->PortHandle = ext;
  if (!ext->IoBase) return 2;
  const int warnings = WideConfigureAdapter(ext);
  if (warnings != 0 && warnings != -1) Log(ext, kLogConfigWarning + static_cast<ULONG>(warnings));
  if (ext->ErrorWord) {
    Log(ext, kLogConfigFailed + ext->ErrorWord);
    ext->IoBase = 0;
    return 2;
  }
  config->NumberOfBuses = 1;
  config->InitiatorBusId[0] = ext->ScsiId;
  config->MaximumTransferLength = ext->ChipType == kChip2700 ? 0xF000 : 0xFFFFFFFFu;
  config->Master = TRUE;
  config->NeedPhysicalAddresses = TRUE;
  config->Dma32BitAddresses = TRUE;
  config->TaggedQueuing = TRUE;
  config->ScatterGather = TRUE;
  config->InterruptMode = LevelSensitive;
  config->AdapterInterfaceType = PCIBus;
  config->AlignmentMask = 0;
  config->BufferAccessScsiPortControlled = FALSE;
  config->MaximumNumberOfTargets = 16;
  config->AdapterScansDown = FALSE;
  config->NumberOfPhysicalBreaks = 17;
  ext->Uncached = static_cast<UCHAR*>(ScsiPortGetUncachedExtension(ext, config, kUncachedBytes));
  if (!ext->Uncached) return 2;
  for (int t = 0; t < 16; ++t) ext->DeviceType[t] = 0x1F;
  ext->OutstandingAA = 0;
  return 1;
}

ULONG FindResult(int probe, PBOOLEAN again) {
  if (probe == 1) {
    *again = TRUE;
    return SP_RETURN_FOUND;
  }
  if (probe == 2) {
    *again = TRUE;
    return SP_RETURN_ERROR;
  }
  return SP_RETURN_NOT_FOUND;
}

}  // namespace

// ---------------------------------------------------------------- chip access

UCHAR WideInByte(HW_DEVICE_EXTENSION* ext, ULONG reg) { return ScsiPortReadPortUchar(Port(ext, reg)); }
USHORT WideInWord(HW_DEVICE_EXTENSION* ext, ULONG reg) {
  return ScsiPortReadPortUshort(reinterpret_cast<PUSHORT>(Port(ext, reg)));
}
void WideOutByte(HW_DEVICE_EXTENSION* ext, ULONG reg, UCHAR value) { ScsiPortWritePortUchar(Port(ext, reg), value); }
void WideOutWord(HW_DEVICE_EXTENSION* ext, ULONG reg, USHORT value) {
  ScsiPortWritePortUshort(reinterpret_cast<PUSHORT>(Port(ext, reg)), value);
}
void WideOutDword(HW_DEVICE_EXTENSION* ext, ULONG reg, ULONG value) {
  ScsiPortWritePortUlong(reinterpret_cast<PULONG>(Port(ext, reg)), value);
}
USHORT WideReadRam(HW_DEVICE_EXTENSION* ext, USHORT address) {
  WideOutWord(ext, reg::kRamAddress, address);
  return WideInWord(ext, reg::kRamData);
}
void WideWriteRam(HW_DEVICE_EXTENSION* ext, USHORT address, USHORT value) {
  WideOutWord(ext, reg::kRamAddress, address);
  WideOutWord(ext, reg::kRamData, value);
}
UCHAR WideReadRamByte(HW_DEVICE_EXTENSION* ext, USHORT address) {
  WideOutWord(ext, reg::kRamAddress, address);
  return WideInByte(ext, reg::kRamData);
}
void WideWriteRamByte(HW_DEVICE_EXTENSION* ext, USHORT address, UCHAR value) {
  WideOutWord(ext, reg::kRamAddress, address);
  WideOutByte(ext, reg::kRamData, value);
}

void WideDelayMs(ULONG ms) {
  for (ULONG i = 0; i < ms; ++i) ScsiPortStallExecution(1000);
}
void WideStallUs(ULONG us) { ScsiPortStallExecution(us); }

ULONG WideGetPhysicalAddress(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb, PVOID address, ULONG asked,
                             ULONG* length) {
  ULONG run = 0;
  const SCSI_PHYSICAL_ADDRESS physical = ScsiPortGetPhysicalAddress(ext->PortHandle, srb, address, &run);
  *length = run < asked ? run : asked;
  return physical.LowPart;
}

UCHAR WidePciReadConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset) {
  UCHAR space[256];
  Zero(space, sizeof space);
  const USHORT location = ext->Config->PciLocation;
  ScsiPortGetBusData(ext->PortHandle, PCIConfiguration, location & 0xFF, SlotOf(location), space, sizeof space);
  return space[offset & 0xFF];
}

void WidePciWriteConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset, UCHAR value) {
  const USHORT location = ext->Config->PciLocation;
  ScsiPortSetBusDataByOffset(ext->PortHandle, PCIConfiguration, location & 0xFF, SlotOf(location), &value, offset, 1);
}

int WideResetScsiBus(HW_DEVICE_EXTENSION* ext) {
  int status = WideIdleCommand(ext, kIdleBusResetBegin, 0);
  if (status != 1) return status;
  WideStallUs(60);
  status = WideIdleCommand(ext, kIdleBusResetEnd, 0);
  if (status != 1) return status;
  ext->AsyncEvent(ext, 0x80);
  return 1;
}

// ---------------------------------------------------------------- port library entries

ULONG HwFindAdapter(PVOID deviceExtension, PVOID hwContext, PVOID, PCHAR, PPORT_CONFIGURATION_INFORMATION configInfo,
                    PBOOLEAN again) {
  HW_DEVICE_EXTENSION* ext = Ext(deviceExtension);
  auto* context = static_cast<WIDE_FIND_CONTEXT*>(hwContext);
  *again = FALSE;
  ext->PortHandle = ext;
  ext->Config = &ext->ConfigRecord;
  const ULONG start = ScsiPortAccessRange(configInfo, 0).RangeStart.LowPart;
  if (start) return FindResult(WideProbePciAdapter(ext, context, start, configInfo, false), again);
  // No range given: walk the slots from where the last call stopped, passing over slots
  // without the adapter and over a base already found.
  for (; context->Bus < 16; ++context->Bus, context->Slot = 0) {
    for (; context->Slot < 32; ++context->Slot) {
      configInfo->SystemIoBusNumber = context->Bus;
      configInfo->SlotNumber = context->Slot;
      const int probe = WideProbePciAdapter(ext, context, 0, configInfo, true);
      if (probe != 0) {
        ++context->Slot;
        return FindResult(probe, again);
      }
    }
  }
  return SP_RETURN_NOT_FOUND;
}

BOOLEAN HwInitialize(PVOID deviceExtension) {
  HW_DEVICE_EXTENSION* ext = Ext(deviceExtension);
  if (!ext->IoBase) return FALSE;
  const int result = WideInitChip(ext);
  if (result != 0 && ext->ErrorWord == 0) Log(ext, kLogStartWarning + static_cast<ULONG>(result));
  if (ext->ErrorWord) {
    Log(ext, kLogStartFailed + ext->ErrorWord);
    return FALSE;
  }
  return TRUE;
}

BOOLEAN HwStartIo(PVOID deviceExtension, PSCSI_REQUEST_BLOCK srb) {
  HW_DEVICE_EXTENSION* ext = Ext(deviceExtension);
  auto finish = [ext, srb](UCHAR status) {
    srb->SrbStatus = status;
    ScsiPortNotification(RequestComplete, ext->PortHandle, srb);
    ScsiPortNotification(NextRequest, ext->PortHandle);
  };
  switch (srb->Function) {
    case SRB_FUNCTION_EXECUTE_SCSI: {
      if (!WideBuildRequest(ext, srb)) {
        Log(ext, kLogBuildFailed);
        finish(SRB_STATUS_INVALID_REQUEST);
        return FALSE;
      }
      WIDE_REQUEST* request = RequestOf(srb);
      const UCHAR path = srb->PathId, target = srb->TargetId, lun = srb->Lun;
      switch (WideExecuteRequest(ext, request)) {
        case 1:
          ScsiPortNotification(NextLuRequest, ext->PortHandle, path, target, lun);
          break;
        case 0:
          srb->SrbStatus = SRB_STATUS_BUSY;
          ScsiPortNotification(RequestComplete, ext->PortHandle, srb);
          break;
        default:
          finish(SRB_STATUS_BAD_FUNCTION);
          break;
      }
      return TRUE;
    }
    case SRB_FUNCTION_ABORT_COMMAND: {
      // Only a request this driver built and still holds can be aborted.
      PSCSI_REQUEST_BLOCK victim = srb->NextSrb;
      WIDE_REQUEST* request = RequestOf(victim);
      const bool ours = request && request->Srb == ScsiPortArenaToUlong(victim);
      const int status = ours ? WideIdleCommand(ext, kIdleAbort, ScsiPortArenaToUlong(request)) : -1;
      srb->SrbStatus = status == 1 ? SRB_STATUS_SUCCESS : SRB_STATUS_ABORT_FAILED;
      if (ours) WideServiceInterrupt(ext);
      finish(srb->SrbStatus);
      return TRUE;
    }
    case SRB_FUNCTION_RESET_DEVICE: {
      const int status = WideIdleCommand(ext, kIdleResetTarget, srb->TargetId);
      srb->SrbStatus = status == 1 ? SRB_STATUS_SUCCESS : SRB_STATUS_ERROR;
      WideServiceInterrupt(ext);
      finish(srb->SrbStatus);
      return TRUE;
    }
    case SRB_FUNCTION_RESET_BUS:
      finish(HwResetBus(ext, 0) ? SRB_STATUS_SUCCESS : SRB_STATUS_ERROR);
      return TRUE;
    case SRB_FUNCTION_IO_CONTROL:
      finish(SRB_STATUS_INVALID_REQUEST);
      return TRUE;
    default:
      ScsiPortLogError(ext->PortHandle, srb, srb->PathId, srb->TargetId, srb->Lun, SP_INTERNAL_ADAPTER_ERROR,
                       kLogFunction + srb->Function);
      finish(SRB_STATUS_INVALID_REQUEST);
      return TRUE;
  }
}

BOOLEAN HwInterrupt(PVOID deviceExtension) {
  HW_DEVICE_EXTENSION* ext = Ext(deviceExtension);
  if (!WideServiceInterrupt(ext)) return FALSE;
  ScsiPortNotification(NextRequest, ext->PortHandle);
  return TRUE;
}

BOOLEAN HwResetBus(PVOID deviceExtension, ULONG pathId) {
  HW_DEVICE_EXTENSION* ext = Ext(deviceExtension);
  if (ext->OutstandingAA > 0) return FALSE;
  const int restarted = WideResetChip(ext);
  ext->OutstandingAA = 0;
  ScsiPortCompleteRequest(ext->PortHandle, static_cast<UCHAR>(pathId), 0xFF, 0xFF, SRB_STATUS_BUS_RESET);
  return restarted == 1 ? TRUE : FALSE;
}

BOOLEAN HwAdapterState(PVOID, PVOID, BOOLEAN) { return FALSE; }

ULONG SarnelDriverEntry(PVOID driverObject, PVOID argument2) {
  HW_INITIALIZATION_DATA hw;
  Zero(&hw, sizeof hw);
  hw.HwInitializationDataSize = sizeof hw;
  hw.AdapterInterfaceType = PCIBus;
  hw.HwInitialize = HwInitialize;
  hw.HwStartIo = HwStartIo;
  hw.HwInterrupt = HwInterrupt;
  hw.HwFindAdapter = HwFindAdapter;
  hw.HwResetBus = HwResetBus;
  hw.HwAdapterState = HwAdapterState;
  hw.DeviceExtensionSize = sizeof(HW_DEVICE_EXTENSION);
  hw.SpecificLuExtensionSize = 0;
  hw.SrbExtensionSize = kSrbExtensionSize;
  hw.NumberOfAccessRanges = 1;
  hw.MapBuffers = TRUE;
  hw.NeedPhysicalAddresses = TRUE;
  hw.TaggedQueuing = TRUE;
  hw.AutoRequestSense = TRUE;
  hw.MultipleRequestPerLu = TRUE;
  hw.ReceiveEvent = FALSE;
  static char vendor[] = "10CD";
  static char devices[3][5] = {"2700", "2500", "2300"};
  hw.VendorIdLength = 4;
  hw.VendorId = vendor;
  hw.DeviceIdLength = 4;
  ULONG result = 0;
  for (int i = 0; i < 3; ++i) {
    WIDE_FIND_CONTEXT context;
    Zero(&context, sizeof context);
    hw.DeviceId = devices[i];
    const ULONG status = ScsiPortInitialize(driverObject, argument2, &hw, &context);
    if (i == 0 || status < result) result = status;
  }
  return result;
}

}  // namespace sarnel
