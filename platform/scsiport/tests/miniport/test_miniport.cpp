// A small miniport for the test chip (tests/test_chip.h), loaded by the port driver as
// "TestPort.mpd". It imports only the port library's services. Tests steer it, and make it
// misbehave, through the exported TestMiniportSet.
#include <cstring>

#include "scsiport/miniport.h"

namespace {

enum Knob {
  kInterfaces,         // bit 0 Isa, bit 1 Eisa, bit 2 PCI
  kAgain,              // ISA and EISA places hold a second chip at +0x10, found with *Again
  kNextLu,             // NextLuRequest instead of NextRequest
  kGate,               // next request only after a completion
  kMultiLu,            // MultipleRequestPerLu
  kOverrun,            // write one byte past the SRB extension
  kCompleteTwice,      // complete the next finished request twice
  kRefuseReset,        // HwResetBus refusals left
  kCompleteAllOpcode,  // an operation code that completes the target's held requests as aborted
  kBadTranslation,     // ask the physical address of a stack variable
  kDataWithoutSrb,     // ask the physical address of the data buffer with a null SRB
  kMaxTransfer,
  kBreaks,
  kAlignment,
  kLogError,         // log an error at each HwFindAdapter
  kFindCalls,        // read: HwFindAdapter calls
  kCompleteNextSrb,  // complete the SRB that NextSrb names, which it was never given
  kTagged,           // ConfigInfo->TaggedQueuing
  kKnobCount
};

const char* const kNames[kKnobCount] = {"interfaces",     "again",           "nextLu",
                                        "gate",           "multiLu",         "overrun",
                                        "completeTwice",  "refuseReset",     "completeAllOpcode",
                                        "badTranslation", "dataWithoutSrb",  "maxTransfer",
                                        "breaks",         "alignment",       "logError",
                                        "findCalls",      "completeNextSrb", "tagged"};
ULONG gKnobs[kKnobCount];

void ResetKnobs() {
  std::memset(gKnobs, 0, sizeof gKnobs);
  gKnobs[kInterfaces] = 4;
  gKnobs[kMaxTransfer] = 0x10000;
  gKnobs[kBreaks] = 15;
}

const struct KnobDefaults {
  KnobDefaults() { ResetKnobs(); }
} gKnobDefaults;

struct Extension {
  ULONG ioBase;
  PVOID uncached;
  ULONG srbExtensionSize;
};

struct FindContext {
  ULONG second;  // the next call is for the second chip of an ISA or EISA place
};

constexpr ULONG kRecordSize = 0xA0;
constexpr ULONG kMaxSegments = 16;
constexpr ULONG kEisaId = 0x0100AB1A;
constexpr ULONG kCommonBufferSize = 0x1100;

PUCHAR Reg(const Extension* e, ULONG offset) {
  return reinterpret_cast<PUCHAR>(static_cast<uintptr_t>(e->ioBase + offset));
}

void Next(Extension* e, PSCSI_REQUEST_BLOCK srb) {
  if (gKnobs[kNextLu])
    ScsiPortNotification(NextLuRequest, e, srb->PathId, srb->TargetId, srb->Lun);
  else
    ScsiPortNotification(NextRequest, e);
}

void Finish(Extension* e, PSCSI_REQUEST_BLOCK srb, UCHAR status) {
  srb->SrbStatus = status;
  ScsiPortNotification(RequestComplete, e, srb);
  ScsiPortNotification(NextRequest, e);
}

ULONG HwFindAdapter(PVOID deviceExtension, PVOID hwContext, PVOID, PCHAR, PPORT_CONFIGURATION_INFORMATION config,
                    PBOOLEAN again) {
  auto* e = static_cast<Extension*>(deviceExtension);
  auto* context = static_cast<FindContext*>(hwContext);
  ++gKnobs[kFindCalls];
  *again = FALSE;
  if (gKnobs[kLogError]) ScsiPortLogError(e, nullptr, 0, 0, 0, SP_INTERNAL_ADAPTER_ERROR, 0x1000 + gKnobs[kFindCalls]);
  ACCESS_RANGE& range = ScsiPortAccessRange(config, 0);
  ULONG base = range.RangeStart.LowPart;
  if (config->AdapterInterfaceType == PCIBus) {
    UCHAR space[256];
    if (ScsiPortGetBusData(e, PCIConfiguration, config->SystemIoBusNumber, config->SlotNumber, space, 256) != 256)
      return SP_RETURN_NOT_FOUND;
    if ((space[0] | space[1] << 8) != 0x1A2B) return SP_RETURN_NOT_FOUND;
    if (((space[0x10] | space[0x11] << 8) & ~3u) != base) return SP_RETURN_NOT_FOUND;
  } else {
    if (config->AdapterInterfaceType == Eisa) {
      auto* id = reinterpret_cast<PULONG>(static_cast<uintptr_t>((base & 0xF000) | 0xC80));
      if (ScsiPortReadPortUlong(id) != kEisaId) return SP_RETURN_NOT_FOUND;
    }
    if (gKnobs[kAgain]) {
      if (context->second) {
        context->second = 0;
        base += 0x10;
      } else {
        context->second = 1;
        *again = TRUE;
      }
    }
  }
  PVOID mapped = ScsiPortGetDeviceBase(e, config->AdapterInterfaceType, config->SystemIoBusNumber,
                                       ScsiPortConvertUlongToPhysicalAddress(base), 0x10, TRUE);
  if (!mapped) return SP_RETURN_ERROR;
  e->ioBase = static_cast<ULONG>(reinterpret_cast<uintptr_t>(mapped));
  if (ScsiPortReadPortUchar(Reg(e, 0)) != 0x5A) return SP_RETURN_NOT_FOUND;
  range.RangeStart = ScsiPortConvertUlongToPhysicalAddress(base);
  range.RangeLength = 0x10;
  config->NumberOfBuses = 1;
  config->InitiatorBusId[0] = 7;
  config->MaximumTransferLength = gKnobs[kMaxTransfer];
  config->NumberOfPhysicalBreaks = gKnobs[kBreaks];
  config->AlignmentMask = gKnobs[kAlignment];
  config->ScatterGather = TRUE;
  config->Master = TRUE;
  config->TaggedQueuing = gKnobs[kTagged] ? TRUE : FALSE;
  config->Dma32BitAddresses = config->AdapterInterfaceType != Isa;
  config->MaximumNumberOfTargets = 8;
  if (config->AdapterInterfaceType != Isa) config->InterruptMode = LevelSensitive;
  if (config->AdapterInterfaceType == Eisa) config->BusInterruptLevel = ScsiPortReadPortUchar(Reg(e, 0x0E));
  e->srbExtensionSize = config->SrbExtensionSize;
  // A common buffer of more than a page that must be physically contiguous.
  e->uncached = ScsiPortGetUncachedExtension(e, config, kCommonBufferSize);
  if (!e->uncached) return SP_RETURN_ERROR;
  ULONG length = 0;
  ScsiPortGetPhysicalAddress(e, nullptr, e->uncached, &length);
  if (length < kCommonBufferSize) return SP_RETURN_ERROR;
  return SP_RETURN_FOUND;
}

BOOLEAN HwInitialize(PVOID deviceExtension) {
  auto* e = static_cast<Extension*>(deviceExtension);
  ScsiPortWritePortUchar(Reg(e, 0x0C), 1);
  for (int i = 0; i < 1000; ++i) {
    if (ScsiPortReadPortUchar(Reg(e, 0x0D)) == 1) return TRUE;
    ScsiPortStallExecution(10);
  }
  return FALSE;
}

BOOLEAN HwResetBus(PVOID deviceExtension, ULONG pathId) {
  auto* e = static_cast<Extension*>(deviceExtension);
  if (gKnobs[kRefuseReset]) {
    --gKnobs[kRefuseReset];
    return FALSE;
  }
  ScsiPortWritePortUchar(Reg(e, 0x0C), 1);
  ScsiPortCompleteRequest(e, static_cast<UCHAR>(pathId), 0xFF, 0xFF, SRB_STATUS_BUS_RESET);
  ScsiPortNotification(ResetDetected, e);
  return TRUE;
}

void PutUlong(PUCHAR record, ULONG offset, ULONG value) { std::memcpy(record + offset, &value, 4); }

BOOLEAN HwStartIo(PVOID deviceExtension, PSCSI_REQUEST_BLOCK srb) {
  auto* e = static_cast<Extension*>(deviceExtension);
  if (srb->Function == SRB_FUNCTION_RESET_BUS) {
    Finish(e, srb, HwResetBus(e, srb->PathId) ? SRB_STATUS_SUCCESS : SRB_STATUS_ERROR);
    return TRUE;
  }
  if (srb->Function != SRB_FUNCTION_EXECUTE_SCSI) {
    Finish(e, srb, SRB_STATUS_INVALID_REQUEST);
    return TRUE;
  }
  if (gKnobs[kCompleteAllOpcode] && srb->Cdb[0] == gKnobs[kCompleteAllOpcode]) {
    ScsiPortCompleteRequest(e, srb->PathId, srb->TargetId, 0xFF, SRB_STATUS_ABORTED);
    Finish(e, srb, SRB_STATUS_SUCCESS);
    return TRUE;
  }
  if (gKnobs[kCompleteNextSrb] && srb->NextSrb) {
    gKnobs[kCompleteNextSrb] = 0;
    srb->NextSrb->SrbStatus = SRB_STATUS_ABORTED;
    ScsiPortNotification(RequestComplete, e, srb->NextSrb);
  }
  auto* record = static_cast<PUCHAR>(srb->SrbExtension);
  if (gKnobs[kOverrun]) {
    gKnobs[kOverrun] = 0;
    record[e->srbExtensionSize] = 0xAA;
  }
  ULONG length = 0;
  if (gKnobs[kBadTranslation]) {
    gKnobs[kBadTranslation] = 0;
    UCHAR local = 0;
    ScsiPortGetPhysicalAddress(e, nullptr, &local, &length);
    if (length == 0) {
      Finish(e, srb, SRB_STATUS_INVALID_REQUEST);
      return TRUE;
    }
  }
  if (gKnobs[kDataWithoutSrb] && srb->DataTransferLength) {
    gKnobs[kDataWithoutSrb] = 0;
    ScsiPortGetPhysicalAddress(e, nullptr, srb->DataBuffer, &length);
    if (length == 0) {
      Finish(e, srb, SRB_STATUS_INVALID_REQUEST);
      return TRUE;
    }
  }
  std::memset(record, 0, kRecordSize);
  PutUlong(record, 0x00, ScsiPortArenaToUlong(srb));
  record[4] = srb->TargetId;
  record[5] = srb->Lun;
  record[6] = srb->Cdb[0];
  record[7] = (srb->SrbFlags & SRB_FLAGS_DATA_IN) ? 1 : 0;
  PutUlong(record, 0x08, srb->DataTransferLength);
  auto* p = static_cast<PUCHAR>(srb->DataBuffer);
  ULONG left = srb->DataTransferLength, segments = 0;
  while (left && segments < kMaxSegments) {
    SCSI_PHYSICAL_ADDRESS physical = ScsiPortGetPhysicalAddress(e, srb, p, &length);
    if (length == 0) break;
    if (length > left) length = left;
    PutUlong(record, 0x20 + 8 * segments, physical.LowPart);
    PutUlong(record, 0x24 + 8 * segments, length);
    ++segments;
    p += length;
    left -= length;
  }
  if (left) {
    Finish(e, srb, SRB_STATUS_INVALID_REQUEST);
    return TRUE;
  }
  PutUlong(record, 0x0C, segments);
  SCSI_PHYSICAL_ADDRESS physical = ScsiPortGetPhysicalAddress(e, nullptr, record, &length);
  if (length < kRecordSize) {
    Finish(e, srb, SRB_STATUS_INVALID_REQUEST);
    return TRUE;
  }
  ScsiPortWritePortUlong(reinterpret_cast<PULONG>(Reg(e, 0x04)), physical.LowPart);
  if (!gKnobs[kGate]) Next(e, srb);
  return TRUE;
}

BOOLEAN HwInterrupt(PVOID deviceExtension) {
  auto* e = static_cast<Extension*>(deviceExtension);
  if (!(ScsiPortReadPortUchar(Reg(e, 0x01)) & 1)) return FALSE;
  for (int i = 0; i < 64; ++i) {
    ULONG cookie = ScsiPortReadPortUlong(reinterpret_cast<PULONG>(Reg(e, 0x08)));
    if (!cookie) break;
    auto* srb = static_cast<PSCSI_REQUEST_BLOCK>(ScsiPortUlongToArena(cookie));
    if (!srb) continue;
    auto* record = static_cast<PUCHAR>(srb->SrbExtension);
    ULONG residual;
    std::memcpy(&residual, record + 0x14, 4);
    if (residual && residual <= srb->DataTransferLength) srb->DataTransferLength -= residual;
    srb->SrbStatus = record[0x10] == 1   ? SRB_STATUS_SUCCESS
                     : record[0x10] == 3 ? SRB_STATUS_BUSY
                                         : SRB_STATUS_SELECTION_TIMEOUT;
    ScsiPortNotification(RequestComplete, e, srb);
    if (gKnobs[kCompleteTwice]) {
      gKnobs[kCompleteTwice] = 0;
      ScsiPortNotification(RequestComplete, e, srb);
    }
    if (gKnobs[kGate]) Next(e, srb);
  }
  ScsiPortWritePortUchar(Reg(e, 0x01), 1);
  return TRUE;
}

BOOLEAN HwAdapterState(PVOID, PVOID, BOOLEAN) { return FALSE; }

}  // namespace

extern "C" PELMO_EXPORT void TestMiniportSet(const char* name, ULONG value) {
  if (std::strcmp(name, "reset") == 0) {
    ResetKnobs();
    return;
  }
  for (int i = 0; i < kKnobCount; ++i)
    if (std::strcmp(name, kNames[i]) == 0) gKnobs[i] = value;
}

extern "C" PELMO_EXPORT ULONG TestMiniportGet(const char* name) {
  for (int i = 0; i < kKnobCount; ++i)
    if (std::strcmp(name, kNames[i]) == 0) return gKnobs[i];
  return 0;
}

// Port I/O made from outside any port library call, as a stray timer of a careless driver would.
extern "C" PELMO_EXPORT UCHAR TestMiniportReadOutside(ULONG port) {
  return ScsiPortReadPortUchar(reinterpret_cast<PUCHAR>(static_cast<uintptr_t>(port)));
}

extern "C" PELMO_EXPORT ULONG DriverEntry(PVOID driverObject, PVOID argument2) {
  HW_INITIALIZATION_DATA hw;
  std::memset(&hw, 0, sizeof hw);
  hw.HwInitializationDataSize = sizeof hw;
  hw.HwInitialize = HwInitialize;
  hw.HwStartIo = HwStartIo;
  hw.HwInterrupt = HwInterrupt;
  hw.HwFindAdapter = HwFindAdapter;
  hw.HwResetBus = HwResetBus;
  hw.HwAdapterState = HwAdapterState;
  hw.DeviceExtensionSize = sizeof(Extension);
  hw.SrbExtensionSize = kRecordSize;
  hw.NumberOfAccessRanges = 1;
  hw.NeedPhysicalAddresses = TRUE;
  hw.AutoRequestSense = TRUE;
  hw.MultipleRequestPerLu = gKnobs[kMultiLu] ? TRUE : FALSE;
  static char vendor[] = "1a2b";
  static char device[] = "0";
  hw.VendorIdLength = 4;
  hw.VendorId = vendor;
  hw.DeviceIdLength = 1;
  hw.DeviceId = device;
  ULONG result = STATUS_NO_SUCH_DEVICE;
  const INTERFACE_TYPE types[] = {Isa, Eisa, PCIBus};
  for (int i = 0; i < 3; ++i) {
    if (!(gKnobs[kInterfaces] >> i & 1)) continue;
    hw.AdapterInterfaceType = types[i];
    FindContext context{};
    ULONG status = ScsiPortInitialize(driverObject, argument2, &hw, &context);
    if (status < result) result = status;
  }
  return result;
}
