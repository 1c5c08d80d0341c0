// The miniport layer of Tolvane: registration on the ISA, EISA and PCI buses, discovery of each
// board kind, the SRB entry points, building the request record and completing requests.
#include <cstddef>

#include "fastscsi.h"
#include "io.h"

namespace {

constexpr ULONG kEisaProductOne = 0x01745004;
constexpr ULONG kEisaProductTwo = 0x01755004;
constexpr ULONG kUncachedSize = 256;

template <class T>
void Zero(T* record) {
  auto* p = reinterpret_cast<volatile UCHAR*>(record);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = 0;
}

bool OurPciDevice(USHORT device) { return device == 0x1100 || device == 0x1200 || device == 0x1300; }

void Complete(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb, UCHAR status) {
  srb->SrbStatus = status;
  ScsiPortNotification(RequestComplete, ext, srb);
}

ULONG FindOnEisa(HW_DEVICE_EXTENSION* ext, FAST_FIND_CONTEXT* ctx, PPORT_CONFIGURATION_INFORMATION ci,
                 PBOOLEAN again) {
  USHORT base = ext->ioBase;
  if ((base & 0xFFF) != 0xC00) return SP_RETURN_NOT_FOUND;
  ext->busType = kBusEisa;
  ci->Dma32BitAddresses = TRUE;
  ci->InterruptMode = LevelSensitive;
  ci->AlignmentMask = 3;
  ULONG product = FastEisaProductId(base);
  USHORT first = static_cast<USHORT>(base + 0x30), second = static_cast<USHORT>(base + 0x50);
  if (product == kEisaProductOne) {
    if (!FastSignaturePresent(first)) return SP_RETURN_NOT_FOUND;
    ext->ioBase = first;
  } else if (product == kEisaProductTwo) {
    if (!FastSignaturePresent(first) || !FastSignaturePresent(second)) return SP_RETURN_NOT_FOUND;
    // The second channel answers where its signature was found; once it is taken the flag is
    // cleared, so that the next two-channel board starts again with its first channel.
    if (ctx->secondEisaChannel) {
      ctx->secondEisaChannel = 0;
      ext->ioBase = second;
    } else {
      ctx->secondEisaChannel = 1;
      *again = TRUE;
      ext->ioBase = first;
    }
  } else {
    return SP_RETURN_NOT_FOUND;
  }
  return SP_RETURN_FOUND;
}

ULONG FindOnPci(HW_DEVICE_EXTENSION* ext, PPORT_CONFIGURATION_INFORMATION ci) {
  USHORT space[128];
  ULONG device = ci->SlotNumber & 0x1F;
  ULONG n = ScsiPortGetBusData(ext, PCIConfiguration, ci->SystemIoBusNumber, device, space, 256);
  if (n < 256) {
    ULONG bus = 0;
    for (; bus < 8; ++bus) {
      ci->SystemIoBusNumber = bus;
      if (ScsiPortGetBusData(ext, PCIConfiguration, bus, device, space, 256) == 256 && space[0] == 0x10CD &&
          OurPciDevice(space[1]))
        break;
    }
    if (bus == 8) return SP_RETURN_NOT_FOUND;
  } else if (space[0] != 0x10CD || !OurPciDevice(space[1])) {
    return SP_RETURN_NOT_FOUND;
  }
  ext->busType = kBusPci;
  ext->interruptLevel = static_cast<UCHAR>(ci->BusInterruptLevel);
  ci->InterruptMode = LevelSensitive;
  ci->Dma32BitAddresses = TRUE;
  // The lookup settles the PCI access mode; the adapter keeps the device id of its own space.
  FastPciFindDeviceId(ext, ci->SystemIoBusNumber);
  ext->config->pciDeviceId = space[1];
  ext->config->pciLocation = static_cast<USHORT>((ci->SystemIoBusNumber & 0xFF) | (device << 3) << 8);
  ci->AlignmentMask = space[1] == 0x1300 ? 0 : 3;
  return SP_RETURN_FOUND;
}

}  // namespace

void FastInitializationData(HW_INITIALIZATION_DATA* hw, INTERFACE_TYPE type) {
  static char vendor[] = "10CD";
  static char device[] = "1";
  Zero(hw);
  hw->HwInitializationDataSize = sizeof(HW_INITIALIZATION_DATA);
  hw->AdapterInterfaceType = type;
  hw->HwInitialize = HwInitialize;
  hw->HwStartIo = HwStartIo;
  hw->HwInterrupt = HwInterrupt;
  hw->HwFindAdapter = HwFindAdapter;
  hw->HwResetBus = HwResetBus;
  hw->HwAdapterState = HwAdapterState;
  hw->DeviceExtensionSize = kDeviceExtensionSize;
  hw->SrbExtensionSize = kSrbExtensionSize;
  hw->NumberOfAccessRanges = 1;
  hw->NeedPhysicalAddresses = TRUE;
  hw->AutoRequestSense = TRUE;
  if (type == PCIBus) {
    // Every device id that begins with 1.
    hw->VendorIdLength = 4;
    hw->VendorId = vendor;
    hw->DeviceIdLength = 1;
    hw->DeviceId = device;
  }
}

ULONG FastDriverEntry(PVOID DriverObject, PVOID RegistryPath) {
  FAST_FIND_CONTEXT context;
  Zero(&context);
  HW_INITIALIZATION_DATA hw;
  static const INTERFACE_TYPE kBuses[3] = {Isa, Eisa, PCIBus};
  ULONG status = STATUS_NO_SUCH_DEVICE;
  // The first bus on which an adapter was counted ends the registration.
  for (INTERFACE_TYPE type : kBuses) {
    FastInitializationData(&hw, type);
    status = ScsiPortInitialize(DriverObject, RegistryPath, &hw, &context);
    if (context.adapterCount) break;
  }
  return status;
}

ULONG HwFindAdapter(PVOID DeviceExtension, PVOID HwContext, PVOID, PCHAR, PPORT_CONFIGURATION_INFORMATION ci,
                    PBOOLEAN Again) {
  auto* ext = static_cast<HW_DEVICE_EXTENSION*>(DeviceExtension);
  auto* ctx = static_cast<FAST_FIND_CONTEXT*>(HwContext);
  *Again = FALSE;
  ext->ioBase = static_cast<USHORT>(ScsiPortAccessRange(ci, 0).RangeStart.LowPart & 0xFFFF);
  ext->config = &ext->configRecord;
  ext->completion = FastCompleteRequest;
  ext->queuedRoutine = nullptr;
  ci->NumberOfBuses = 1;
  USHORT base = ext->ioBase;

  switch (ci->AdapterInterfaceType) {
    case Isa: {
      if (!FastSignaturePresent(base)) return SP_RETURN_NOT_FOUND;
      ci->AlignmentMask = 3;
      UCHAR version = FastChipVersion(base, kBusIsa);
      if (version <= 7) {
        ext->busType = kBusVl;
        ci->Dma32BitAddresses = TRUE;
      } else {
        if (!(version & 0x30)) return SP_RETURN_NOT_FOUND;
        ext->busType = kBusIsa;
        ci->Dma32BitAddresses = FALSE;
        UCHAR channel = FastGetDmaChannel(base);
        if (ci->DmaChannel == SP_UNINITIALIZED_VALUE) {
          ci->DmaChannel = channel;
        } else if (ci->DmaChannel != channel) {
          ++ctx->adapterCount;
          return SP_RETURN_NOT_FOUND;
        }
      }
      if (FastGetIrq(base, ext->busType) != ci->BusInterruptLevel) {
        ++ctx->adapterCount;
        return SP_RETURN_NOT_FOUND;
      }
      break;
    }
    case Eisa: {
      ULONG found = FindOnEisa(ext, ctx, ci, Again);
      if (found != SP_RETURN_FOUND) return found;
      break;
    }
    case PCIBus: {
      ULONG found = FindOnPci(ext, ci);
      if (found != SP_RETURN_FOUND) return found;
      break;
    }
    default:
      break;
  }

  FastConfigureAdapter(ext);
  if (ext->errorCode) return SP_RETURN_ERROR;
  ext->errorCode = 0;
  FastApplyConfig(ext);
  if (ext->errorCode) return SP_RETURN_ERROR;
  // The slot's own level, when the system gave none for an EISA board.
  if (ext->busType == kBusEisa && ci->BusInterruptLevel == 0) ci->BusInterruptLevel = ext->interruptLevel;

  ci->MaximumTransferLength = 0xFFFFFFFFu;
  ci->NumberOfPhysicalBreaks = 17;
  ci->InitiatorBusId[0] = ext->config->scsiIdAndSpeed & 7;
  ci->ScatterGather = TRUE;
  ci->Master = TRUE;
  ci->NeedPhysicalAddresses = TRUE;
  ci->TaggedQueuing = TRUE;
  ci->RealModeInitialized = FALSE;

  // Without the common buffer the chip has nowhere to put overrun data: no adapter.
  ext->uncached = ScsiPortGetUncachedExtension(ext, ci, kUncachedSize);
  if (!ext->uncached) return SP_RETURN_ERROR;
  for (int t = 0; t < 8; ++t) ext->deviceType[t] = 0x1F;
  ++ctx->adapterCount;
  return SP_RETURN_FOUND;
}

BOOLEAN HwInitialize(PVOID DeviceExtension) {
  auto* ext = static_cast<HW_DEVICE_EXTENSION*>(DeviceExtension);
  ext->config->overrunBuffer = ext->uncached;
  FastInitChip(ext);
  if (ext->errorCode) return FALSE;
  ScsiPortNotification(ResetDetected, ext);
  return TRUE;
}

BOOLEAN HwStartIo(PVOID DeviceExtension, PSCSI_REQUEST_BLOCK Srb) {
  auto* ext = static_cast<HW_DEVICE_EXTENSION*>(DeviceExtension);
  switch (Srb->Function) {
    case SRB_FUNCTION_EXECUTE_SCSI: {
      if (FastBuildRequest(ext, Srb) < 0) {
        Complete(ext, Srb, SRB_STATUS_INVALID_REQUEST);
        break;
      }
      auto* request = static_cast<FAST_REQUEST*>(Srb->SrbExtension);
      request->retries = 4;
      ext->errorCode = 0;
      LONG result = FastExecuteRequest(ext, request);
      if (result == 1) {
        ScsiPortNotification(NextRequest, ext);
        return TRUE;
      }
      Complete(ext, Srb, result == 0 ? SRB_STATUS_BUSY : SRB_STATUS_INVALID_REQUEST);
      break;
    }
    case SRB_FUNCTION_ABORT_COMMAND: {
      // Nothing named, or a microcode that cannot be stopped (the request stays the chip's):
      // the abort fails and nothing else is touched.
      LONG aborted = Srb->NextSrb ? FastAbortRequest(ext, Srb->NextSrb) : -1;
      if (aborted < 0) {
        Complete(ext, Srb, SRB_STATUS_ABORT_FAILED);
        break;
      }
      // Not in the queue: the request ends here, unless it has ended already.
      if (aborted == 0 && Srb->NextSrb->SrbStatus == SRB_STATUS_PENDING) {
        Srb->NextSrb->ScsiStatus = 0;
        Complete(ext, Srb->NextSrb, SRB_STATUS_UNEXPECTED_BUS_FREE);
      }
      Complete(ext, Srb, SRB_STATUS_SUCCESS);
      break;
    }
    case SRB_FUNCTION_RESET_BUS:
      HwResetBus(ext, 0);
      Complete(ext, Srb, SRB_STATUS_SUCCESS);
      break;
    case SRB_FUNCTION_RESET_DEVICE:
      FastResetDevice(ext, static_cast<UCHAR>(Srb->TargetId + Srb->Lun * 8));
      Complete(ext, Srb, SRB_STATUS_SUCCESS);
      break;
    default:
      Complete(ext, Srb, SRB_STATUS_INVALID_REQUEST);
      break;
  }
  ScsiPortNotification(NextRequest, ext);
  return TRUE;
}

BOOLEAN HwInterrupt(PVOID DeviceExtension) {
  auto* ext = static_cast<HW_DEVICE_EXTENSION*>(DeviceExtension);
  return FastSignaturePresent(ext->ioBase) && FastServiceInterrupt(ext) != 0;
}

BOOLEAN HwResetBus(PVOID DeviceExtension, ULONG PathId) {
  auto* ext = static_cast<HW_DEVICE_EXTENSION*>(DeviceExtension);
  if (ext->busType & kBusIsa) {
    // ISA Plug and Play: Config Control, back to Wait for Key.
    Out8(0x279, 2);
    Out8(0xA79, 2);
  }
  FastResetChip(ext);
  ext->errorCode = 0;
  FastInitChip(ext);
  if (ext->errorCode) return FALSE;
  ScsiPortNotification(ResetDetected, ext);
  ScsiPortCompleteRequest(ext, static_cast<UCHAR>(PathId), 0xFF, 0xFF, SRB_STATUS_BUS_RESET);
  return TRUE;
}

BOOLEAN HwAdapterState(PVOID, PVOID, BOOLEAN) { return FALSE; }

LONG FastBuildRequest(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb) {
  auto* request = static_cast<FAST_REQUEST*>(srb->SrbExtension);
  // The chip's queue block holds at most 12 CDB bytes.
  if (srb->CdbLength > kMaxCdbLength) return -1;
  auto* bytes = reinterpret_cast<volatile UCHAR*>(request);
  for (size_t i = 0; i < offsetof(FAST_REQUEST, sg); ++i) bytes[i] = 0;
  request->srb = ScsiPortArenaToUlong(srb);
  request->sgList = ScsiPortArenaToUlong(request->sg);
  request->lun = srb->Lun;
  request->targetBit = static_cast<UCHAR>(1 << (srb->TargetId & 7));
  request->targetIndex = static_cast<UCHAR>((srb->TargetId & 7) | srb->Lun << 3);
  request->tagMessage = (srb->SrbFlags & SRB_FLAGS_QUEUE_ACTION_ENABLE) ? srb->QueueAction : SRB_SIMPLE_TAG_REQUEST;
  request->cdbLength = srb->CdbLength;
  request->cdb = ScsiPortArenaToUlong(srb->Cdb);
  request->control = 0;
  request->dataCount = srb->DataTransferLength;

  if (srb->DataTransferLength) {
    request->control = 0x04;
    auto* p = static_cast<UCHAR*>(srb->DataBuffer);
    ULONG left = srb->DataTransferLength;
    USHORT entries = 0;
    while (left) {
      // The list holds 18 runs; a request that needs more, or a run the port library cannot
      // give, is refused rather than written past the list.
      if (entries == kMaxSgEntries) return -1;
      ULONG run = 0;
      ULONG physical = ScsiPortGetPhysicalAddress(ext, srb, p, &run).LowPart;
      if (run == 0 || physical < 0x1000) return -1;
      if (run > left) run = left;
      request->sg[entries].physical = physical;
      request->sg[entries].length = run;
      ++entries;
      p += run;
      left -= run;
    }
    request->sgCount = entries;
    request->sgWorkCount = entries;
    request->sgBlocks = static_cast<UCHAR>((entries - 1) / 7 + 1);
  }

  if (srb->SrbFlags & SRB_FLAGS_DISABLE_AUTOSENSE) {
    request->senseLength = 0;
  } else {
    ULONG length = srb->SenseInfoBufferLength;
    if (length) {
      ULONG run = 0;
      request->senseAddress = ScsiPortGetPhysicalAddress(ext, srb, srb->SenseInfoBuffer, &run).LowPart;
      if (run < length) length = run;
    }
    request->senseLength = static_cast<UCHAR>(length);
  }
  return 0;
}

UCHAR FastMapHostStatus(UCHAR hostStatus) {
  switch (hostStatus) {
    case 0x11:
    case 0x48: return SRB_STATUS_SELECTION_TIMEOUT;
    case 0x12: return SRB_STATUS_DATA_OVERRUN;
    case 0x13: return SRB_STATUS_UNEXPECTED_BUS_FREE;
    case 0x23: return SRB_STATUS_ABORT_FAILED;
    default: return SRB_STATUS_TIMEOUT;
  }
}

void FastCompleteRequest(HW_DEVICE_EXTENSION* ext, FAST_DONE_INFO* done) {
  auto* srb = static_cast<PSCSI_REQUEST_BLOCK>(ScsiPortUlongToArena(done->srb));
  if (!srb) return;
  auto* request = static_cast<FAST_REQUEST*>(srb->SrbExtension);
  ULONG adjusted = 0;
  if (done->scsiStatus != SCSISTAT_BUSY && srb->DataTransferLength && done->residual &&
      done->residual <= srb->DataTransferLength) {
    adjusted = done->residual;
    srb->DataTransferLength -= adjusted;
  }
  if (done->doneStatus == 1) {
    srb->SrbStatus = adjusted ? SRB_STATUS_DATA_OVERRUN : SRB_STATUS_SUCCESS;
    if (srb->Cdb[0] == SCSIOP_INQUIRY && srb->Lun == 0 && srb->DataTransferLength) {
      // Only the bytes that came back are looked at.
      const auto* data = static_cast<const UCHAR*>(srb->DataBuffer);
      ext->deviceType[srb->TargetId & 7] = data[0] & 0x1F;
      if (srb->DataTransferLength >= 8) FastInquiryDone(ext, srb->TargetId & 7, data, srb->DataTransferLength);
    }
    srb->ScsiStatus = 0;
  } else if (done->doneStatus == 2) {
    srb->SrbStatus = SRB_STATUS_ABORTED;
    srb->ScsiStatus = 0;
  } else if (done->scsiStatus) {
    srb->SrbStatus = SRB_STATUS_ERROR;
    srb->ScsiStatus = done->scsiStatus;
    // Sense data came back only when autosense was asked for and the chip fetched it.
    const auto* sense = static_cast<const UCHAR*>(srb->SenseInfoBuffer);
    const bool autosense = !(srb->SrbFlags & SRB_FLAGS_DISABLE_AUTOSENSE) && sense && srb->SenseInfoBufferLength;
    if (done->hostStatus == 0 && done->scsiStatus == SCSISTAT_CHECK_CONDITION && autosense)
      srb->SrbStatus = SRB_STATUS_ERROR | SRB_STATUS_AUTOSENSE_VALID;
    if (done->scsiStatus == SCSISTAT_BUSY) srb->SrbStatus = SRB_STATUS_BUSY;
    UCHAR op = srb->Cdb[0];
    // The sense key is read only when that data holds it.
    const bool senseCame = done->hostStatus == 0 && autosense && srb->SenseInfoBufferLength >= 3;
    if (ext->deviceType[srb->TargetId & 7] == 0 && done->scsiStatus == SCSISTAT_CHECK_CONDITION && senseCame &&
        (sense[2] & 0x0F) == 3 &&
        (op == SCSIOP_WRITE || op == SCSIOP_WRITE6 || op == SCSIOP_WRITE_VERIFY || op == SCSIOP_VERIFY) &&
        request->retries > 0) {
      --request->retries;
      ULONG retries = request->retries;
      srb->DataTransferLength += adjusted;
      LONG result = -1;
      if (FastBuildRequest(ext, srb) >= 0) {
        request->retries = retries;
        ext->errorCode = 0;
        srb->SrbStatus = SRB_STATUS_PENDING;  // outstanding again
        result = FastExecuteRequest(ext, request);
      }
      if (result == 1) return;
      if (result == 0) {
        Complete(ext, srb, SRB_STATUS_BUSY);
        ScsiPortNotification(NextRequest, ext);
      } else {
        Complete(ext, srb, SRB_STATUS_INVALID_REQUEST);
      }
      return;
    }
  } else {
    srb->SrbStatus = FastMapHostStatus(done->hostStatus);
    srb->ScsiStatus = 0;
  }
  if (done->hostStatus == 0x48) ScsiPortNotification(ResetDetected, ext);
  ScsiPortNotification(RequestComplete, ext, srb);
}

void FastDelayMs(ULONG ms) {
  for (ULONG i = 0; i < ms; ++i) ScsiPortStallExecution(1000);
}

ULONG FastUncachedPhysical(HW_DEVICE_EXTENSION* ext, PVOID buffer, ULONG* run) {
  *run = 0;
  if (!ext->uncached) return 0;
  ULONG length = 0;
  ULONG start = ScsiPortGetPhysicalAddress(ext, nullptr, ext->uncached, &length).LowPart;
  ULONG offset = static_cast<ULONG>(static_cast<UCHAR*>(buffer) - static_cast<UCHAR*>(ext->uncached));
  *run = length > offset ? length - offset : 0;
  return start + offset;
}
