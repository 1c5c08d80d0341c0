// Tolvane, the miniport of the Fast SCSI host adapters: the per-adapter record, the request
// record the chip's queue blocks take their bytes from, and the driver's routines. The driver
// runs inside the SCSI port library with no exceptions, RTTI, heap or run-time library.
#pragma once

#include <cstddef>

#include "scsiport/miniport.h"

// Bus types.
constexpr USHORT kBusIsa = 0x0001;
constexpr USHORT kBusEisa = 0x0002;
constexpr USHORT kBusPci = 0x0004;
constexpr USHORT kBusVl = 0x0040;
constexpr USHORT kBusIsaPnp = 0x0081;
constexpr USHORT kBusPciUltra = 0x0104;

// Error codes of the chip set-up.
constexpr USHORT kErrMicrocodeSum = 0x0002;
constexpr USHORT kErrTestRegister = 0x0004;
constexpr USHORT kErrRiscState = 0x0008;
constexpr USHORT kErrIrq = 0x0020;
constexpr USHORT kErrDmaChannel = 0x0040;
constexpr USHORT kErrScsiId = 0x0080;
constexpr USHORT kErrOverrunBuffer = 0x0100;
constexpr USHORT kErrSignature = 0x0200;
constexpr USHORT kErrBusType = 0x0400;

constexpr ULONG kMaxSgEntries = 18;
constexpr ULONG kMaxCdbLength = 12;

struct FAST_ADAPTER_CONFIG {
  UCHAR tagAbleMask;
  UCHAR tagEnableMask;
  UCHAR disconnectMask;
  UCHAR syncEnableMask;
  UCHAR scsiIdAndSpeed;  // id in bits 0-2, ISA DMA speed in bits 4-7
  UCHAR dmaChannel;
  UCHAR chipVersion;
  USHORT pciDeviceId;
  UCHAR maxTags[8];
  PVOID overrunBuffer;
  UCHAR syncData[8];
  USHORT pciLocation;  // bus in the low byte, device << 3 | function in the high byte
  USHORT microcodeDate;
  USHORT microcodeVersion;
  UCHAR startMotorMask;
  UCHAR eepromByte12;
  UCHAR targetBytes[8];  // EEPROM bytes 14-21
};

struct HW_DEVICE_EXTENSION;
struct FAST_DONE_INFO;
using FAST_COMPLETION = void (*)(HW_DEVICE_EXTENSION*, FAST_DONE_INFO*);

struct HW_DEVICE_EXTENSION {
  USHORT ioBase;
  USHORT errorCode;
  USHORT controlWord;
  USHORT fixFlags;
  USHORT busType;
  FAST_COMPLETION completion;
  PVOID queuedRoutine;
  UCHAR syncWanted, syncDone, taggedInUse, heldTargets, queueFullTargets;
  UCHAR resetWaitSeconds;
  UCHAR inInterrupt, inExecute;
  UCHAR maxQueueBlocks, blocksInUse, sgReserve;
  UCHAR interruptLevel;
  UCHAR startupState;
  UCHAR busResetDuringConfig;
  UCHAR queuedCount[8];
  UCHAR queueLimit[8];
  UCHAR periodTable[16];
  UCHAR periodHighest, periodLowest;
  FAST_ADAPTER_CONFIG* config;
  UCHAR asyncFixMask, asyncFixExempt;
  ULONG physicalMask;
  PVOID uncached;
  UCHAR deviceType[8];
  FAST_ADAPTER_CONFIG configRecord;
  // The internal request of a device reset (the head of a FAST_REQUEST: the part that goes into
  // a queue block) and its all-zero CDB.
  UCHAR resetRecord[0x20];
  UCHAR resetCdb[6];
};
constexpr ULONG kDeviceExtensionSize = 225;
static_assert(sizeof(HW_DEVICE_EXTENSION) <= kDeviceExtensionSize);

// The SRB extension. Bytes 2-29 go verbatim into a chip queue block, so the layout is packed
// and fixed; the 32-bit address fields hold arena values (ScsiPortArenaToUlong).
#pragma pack(push, 1)
struct FAST_SG_ENTRY {
  ULONG physical;
  ULONG length;
};
struct FAST_REQUEST {
  UCHAR work;            // 0x00
  UCHAR queueNumber;     // 0x01
  UCHAR control;         // 0x02
  UCHAR sgBlocks;        // 0x03
  UCHAR targetBit;       // 0x04
  UCHAR lun;             // 0x05
  ULONG dataAddress;     // 0x06
  ULONG dataCount;       // 0x0A
  ULONG senseAddress;    // 0x0E
  UCHAR senseLength;     // 0x12
  UCHAR splitBytes;      // 0x13
  ULONG srb;             // 0x14
  UCHAR targetIndex;     // 0x18
  UCHAR reserved19;      // 0x19
  UCHAR cdbLength;       // 0x1A
  UCHAR tagMessage;      // 0x1B
  ULONG cdb;             // 0x1C
  ULONG sgList;          // 0x20
  USHORT sgCount;        // 0x24
  USHORT sgQueueBlocks;  // 0x26
  USHORT sgWorkCount;    // 0x28
  FAST_SG_ENTRY sg[kMaxSgEntries];  // 0x2A
  ULONG retries;         // 0xBA
};
#pragma pack(pop)
static_assert(sizeof(FAST_SG_ENTRY) == 8);
static_assert(sizeof(FAST_REQUEST) == 190);
static_assert(offsetof(FAST_REQUEST, dataAddress) == 0x06);
static_assert(offsetof(FAST_REQUEST, dataCount) == 0x0A);
static_assert(offsetof(FAST_REQUEST, senseAddress) == 0x0E);
static_assert(offsetof(FAST_REQUEST, senseLength) == 0x12);
static_assert(offsetof(FAST_REQUEST, srb) == 0x14);
static_assert(offsetof(FAST_REQUEST, targetIndex) == 0x18);
static_assert(offsetof(FAST_REQUEST, cdbLength) == 0x1A);
static_assert(offsetof(FAST_REQUEST, tagMessage) == 0x1B);
static_assert(offsetof(FAST_REQUEST, sgCount) == 0x24);
static_assert(offsetof(FAST_REQUEST, sg) == 0x2A);
static_assert(offsetof(FAST_REQUEST, retries) == 0xBA);
constexpr ULONG kSrbExtensionSize = sizeof(FAST_REQUEST);

struct FAST_DONE_INFO {
  ULONG srb;
  UCHAR doneStatus;
  UCHAR hostStatus;
  UCHAR scsiStatus;
  ULONG residual;
};

struct FAST_FIND_CONTEXT {
  USHORT adapterCount;
  UCHAR secondEisaChannel;
};

// ---- miniport layer
ULONG FastDriverEntry(PVOID DriverObject, PVOID RegistryPath);
// The registration record for one bus type.
void FastInitializationData(HW_INITIALIZATION_DATA* hw, INTERFACE_TYPE type);
ULONG HwFindAdapter(PVOID DeviceExtension, PVOID HwContext, PVOID BusInformation, PCHAR ArgumentString,
                    PPORT_CONFIGURATION_INFORMATION ConfigInfo, PBOOLEAN Again);
BOOLEAN HwInitialize(PVOID DeviceExtension);
BOOLEAN HwStartIo(PVOID DeviceExtension, PSCSI_REQUEST_BLOCK Srb);
BOOLEAN HwInterrupt(PVOID DeviceExtension);
BOOLEAN HwResetBus(PVOID DeviceExtension, ULONG PathId);
BOOLEAN HwAdapterState(PVOID DeviceExtension, PVOID Context, BOOLEAN SaveState);
LONG FastBuildRequest(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb);
void FastCompleteRequest(HW_DEVICE_EXTENSION* ext, FAST_DONE_INFO* done);
UCHAR FastMapHostStatus(UCHAR hostStatus);
void FastDelayMs(ULONG ms);
ULONG FastUncachedPhysical(HW_DEVICE_EXTENSION* ext, PVOID buffer, ULONG* run);

// ---- chip set-up
UCHAR FastSignaturePresent(USHORT base);
UCHAR FastChipVersion(USHORT base, USHORT busType);
UCHAR FastGetIrq(USHORT base, USHORT busType);
UCHAR FastSetIrq(USHORT base, USHORT busType, UCHAR level);
UCHAR FastGetDmaChannel(USHORT base);
UCHAR FastSetDmaChannel(USHORT base, UCHAR channel);
void FastSetDmaSpeed(USHORT base, UCHAR speed);
UCHAR FastGetScsiId(USHORT base);
UCHAR FastSetScsiId(USHORT base, UCHAR id);
ULONG FastEisaProductId(USHORT base);
USHORT FastPciFindDeviceId(HW_DEVICE_EXTENSION* ext, ULONG bus);
// The process-wide PCI access mode: -1 undetermined, 0 port library, 1 mechanism #1, 2 #2.
LONG FastPciAccessMode();
LONG FastPciDetectAccessMode(HW_DEVICE_EXTENSION* ext, ULONG bus, LONG firstMode);
void FastPciForgetAccessMode();
USHORT FastPciReadWord(LONG mode, ULONG bus, ULONG device, ULONG function, ULONG offset);
ULONG FastPciReadSpace(HW_DEVICE_EXTENSION* ext, LONG mode, ULONG bus, ULONG device, ULONG function,
                       USHORT* space);
UCHAR FastPciReadConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset);
void FastPciWriteConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset, UCHAR value);
USHORT FastConfigureAdapter(HW_DEVICE_EXTENSION* ext);
USHORT FastApplyConfig(HW_DEVICE_EXTENSION* ext);
USHORT FastInitChip(HW_DEVICE_EXTENSION* ext);
USHORT FastEepromReadWord(USHORT base, UCHAR address);
UCHAR FastEepromWriteWord(USHORT base, UCHAR address, USHORT value);
USHORT FastEepromReadConfig(USHORT base, USHORT busType, USHORT* words);
ULONG FastEepromWriteConfig(USHORT base, USHORT busType, USHORT* words);
USHORT FastRamReadWord(USHORT base, USHORT address);
void FastRamWriteWord(USHORT base, USHORT address, USHORT value);
UCHAR FastRamReadByte(USHORT base, USHORT address);
void FastRamWriteByte(USHORT base, USHORT address, UCHAR value);
ULONG FastLoadMicrocode(USHORT base, USHORT start, const UCHAR* image, ULONG length);
void FastSelectBank(USHORT base, UCHAR bank);
UCHAR FastHaltChip(USHORT base);
UCHAR FastIsHalted(USHORT base);
UCHAR FastRunChip(USHORT base);
void FastResetScsiBus(USHORT base);
// Waits while status bit 3 (SCSI reset in progress) is set: at most 1000 polls 1 ms apart.
void FastWaitResetDone(USHORT base);

// ---- queue engine
// Error codes of the queue engine.
constexpr USHORT kErrUnexpectedStatus = 0x0D;
constexpr USHORT kErrBlocksInUse = 0x17;
constexpr USHORT kErrBrokenChain = 0x18;
constexpr USHORT kErrInterruptReentered = 0x1A;
constexpr USHORT kErrExecuteReentered = 0x1B;
constexpr USHORT kErrInterruptInExecute = 0x1C;
constexpr USHORT kErrNoRequest = 0x1F;

LONG FastExecuteRequest(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request);
LONG FastServiceInterrupt(HW_DEVICE_EXTENSION* ext);
LONG FastAbortRequest(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb);
LONG FastResetDevice(HW_DEVICE_EXTENSION* ext, UCHAR targetIndex);
void FastResetChip(HW_DEVICE_EXTENSION* ext);
// The INQUIRY data that came back (length bytes) decides tags and negotiation for the target.
void FastInquiryDone(HW_DEVICE_EXTENSION* ext, UCHAR target, const UCHAR* inquiry, ULONG length);
void FastInitQueues(HW_DEVICE_EXTENSION* ext);
void FastSetQueueVariables(HW_DEVICE_EXTENSION* ext);
UCHAR FastStopMicrocode(HW_DEVICE_EXTENSION* ext);
void FastRunMicrocode(HW_DEVICE_EXTENSION* ext);
UCHAR FastPeriodIndex(HW_DEVICE_EXTENSION* ext, UCHAR period);
UCHAR FastSyncData(HW_DEVICE_EXTENSION* ext, UCHAR period, UCHAR offset);
UCHAR FastBuildSdtr(HW_DEVICE_EXTENSION* ext, UCHAR period, UCHAR offset);
UCHAR FastWriteSyncRegister(HW_DEVICE_EXTENSION* ext, UCHAR target, UCHAR value);
void FastSetSyncData(HW_DEVICE_EXTENSION* ext, UCHAR value, UCHAR target);
LONG FastProcessDone(HW_DEVICE_EXTENSION* ext);
void FastHandleHalt(HW_DEVICE_EXTENSION* ext);
UCHAR FastQuirkNoTags(const UCHAR* inquiry, ULONG length);
void FastAsyncFixCheck(HW_DEVICE_EXTENSION* ext, UCHAR target, const UCHAR* inquiry, ULONG length);
