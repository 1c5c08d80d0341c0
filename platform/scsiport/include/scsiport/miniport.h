// The SCSI port library as a miniport driver sees it: the records it fills and reads, the codes it
// uses, and the services it imports, from ScsiPortInitialize to the port I/O calls.
//
// Host records keep native pointers; their sizes are sizeof on this host (a miniport sets
// HwInitializationDataSize to sizeof(HW_INITIALIZATION_DATA)). SRBs, their buffers and the SRB and
// uncached extensions live in memory below 4 GB, so a miniport may keep their addresses in the
// 32-bit fields of records its chip reads; it turns an address into such a value, and back, only
// with ScsiPortArenaToUlong and ScsiPortUlongToArena.
#pragma once

#include <cstdint>

#include "win32/types.h"

using PUCHAR = UCHAR*;
using PUSHORT = USHORT*;
using PCHAR = CHAR*;
using PBOOLEAN = BOOLEAN*;
using VOID = void;

// A physical address: 64 bits, of which the chips here use the low 32.
union SCSI_PHYSICAL_ADDRESS {
  struct {
    ULONG LowPart;
    LONG HighPart;
  };
  struct {
    ULONG LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
static_assert(sizeof(SCSI_PHYSICAL_ADDRESS) == 8);
using PHYSICAL_ADDRESS = SCSI_PHYSICAL_ADDRESS;
using PSCSI_PHYSICAL_ADDRESS = SCSI_PHYSICAL_ADDRESS*;

enum INTERFACE_TYPE : int32_t {
  InterfaceTypeUndefined = -1,
  Internal = 0,
  Isa = 1,
  Eisa = 2,
  MicroChannel = 3,
  TurboChannel = 4,
  PCIBus = 5,
};

enum BUS_DATA_TYPE : int32_t {
  Cmos = 0,
  EisaConfiguration = 1,
  Pos = 2,
  CbusConfiguration = 3,
  PCIConfiguration = 4,
};

enum KINTERRUPT_MODE : int32_t {
  LevelSensitive = 0,
  Latched = 1,
};

enum SCSI_NOTIFICATION_TYPE : int32_t {
  RequestComplete = 0,
  NextRequest = 1,
  NextLuRequest = 2,
  ResetDetected = 3,
  CallDisableInterrupts = 4,
  CallEnableInterrupts = 5,
  RequestTimerCall = 6,
};

// HwFindAdapter results.
#define SP_RETURN_NOT_FOUND 0u
#define SP_RETURN_FOUND 1u
#define SP_RETURN_ERROR 2u
#define SP_RETURN_BAD_CONFIG 3u

// A configuration value the port library left for the miniport to fill.
#define SP_UNINITIALIZED_VALUE 0xFFFFFFFFu
#define SP_UNTAGGED 0xFFu

// Error log codes (ScsiPortLogError).
#define SP_BUS_PARITY_ERROR 0x0001u
#define SP_UNEXPECTED_DISCONNECT 0x0002u
#define SP_INVALID_RESELECTION 0x0003u
#define SP_BUS_TIME_OUT 0x0004u
#define SP_PROTOCOL_ERROR 0x0005u
#define SP_INTERNAL_ADAPTER_ERROR 0x0006u
#define SP_REQUEST_TIMEOUT 0x0007u
#define SP_IRQ_NOT_RESPONDING 0x0008u
#define SP_BAD_FW_WARNING 0x0009u
#define SP_BAD_FW_ERROR 0x000Au

// SRB functions.
#define SRB_FUNCTION_EXECUTE_SCSI 0x00
#define SRB_FUNCTION_CLAIM_DEVICE 0x01
#define SRB_FUNCTION_IO_CONTROL 0x02
#define SRB_FUNCTION_RECEIVE_EVENT 0x03
#define SRB_FUNCTION_RELEASE_QUEUE 0x04
#define SRB_FUNCTION_ATTACH_DEVICE 0x05
#define SRB_FUNCTION_RELEASE_DEVICE 0x06
#define SRB_FUNCTION_SHUTDOWN 0x07
#define SRB_FUNCTION_FLUSH 0x08
#define SRB_FUNCTION_ABORT_COMMAND 0x10
#define SRB_FUNCTION_RELEASE_RECOVERY 0x11
#define SRB_FUNCTION_RESET_BUS 0x12
#define SRB_FUNCTION_RESET_DEVICE 0x13
#define SRB_FUNCTION_TERMINATE_IO 0x14
#define SRB_FUNCTION_FLUSH_QUEUE 0x15
#define SRB_FUNCTION_REMOVE_DEVICE 0x16

// SRB status codes; the two high bits are flags.
#define SRB_STATUS_PENDING 0x00
#define SRB_STATUS_SUCCESS 0x01
#define SRB_STATUS_ABORTED 0x02
#define SRB_STATUS_ABORT_FAILED 0x03
#define SRB_STATUS_ERROR 0x04
#define SRB_STATUS_BUSY 0x05
#define SRB_STATUS_INVALID_REQUEST 0x06
#define SRB_STATUS_INVALID_PATH_ID 0x07
#define SRB_STATUS_NO_DEVICE 0x08
#define SRB_STATUS_TIMEOUT 0x09
#define SRB_STATUS_SELECTION_TIMEOUT 0x0A
#define SRB_STATUS_COMMAND_TIMEOUT 0x0B
#define SRB_STATUS_MESSAGE_REJECTED 0x0D
#define SRB_STATUS_BUS_RESET 0x0E
#define SRB_STATUS_PARITY_ERROR 0x0F
#define SRB_STATUS_REQUEST_SENSE_FAILED 0x10
#define SRB_STATUS_NO_HBA 0x11
#define SRB_STATUS_DATA_OVERRUN 0x12
#define SRB_STATUS_UNEXPECTED_BUS_FREE 0x13
#define SRB_STATUS_PHASE_SEQUENCE_FAILURE 0x14
#define SRB_STATUS_BAD_SRB_BLOCK_LENGTH 0x15
#define SRB_STATUS_REQUEST_FLUSHED 0x16
#define SRB_STATUS_INVALID_LUN 0x20
#define SRB_STATUS_INVALID_TARGET_ID 0x21
#define SRB_STATUS_BAD_FUNCTION 0x22
#define SRB_STATUS_ERROR_RECOVERY 0x23
#define SRB_STATUS_QUEUE_FROZEN 0x40
#define SRB_STATUS_AUTOSENSE_VALID 0x80
#define SRB_STATUS(status) ((status) & ~(SRB_STATUS_AUTOSENSE_VALID | SRB_STATUS_QUEUE_FROZEN))

// SRB flags.
#define SRB_FLAGS_QUEUE_ACTION_ENABLE 0x00000002u
#define SRB_FLAGS_DISABLE_DISCONNECT 0x00000004u
#define SRB_FLAGS_DISABLE_SYNCH_TRANSFER 0x00000008u
#define SRB_FLAGS_BYPASS_FROZEN_QUEUE 0x00000010u
#define SRB_FLAGS_DISABLE_AUTOSENSE 0x00000020u
#define SRB_FLAGS_DATA_IN 0x00000040u
#define SRB_FLAGS_DATA_OUT 0x00000080u
#define SRB_FLAGS_NO_DATA_TRANSFER 0x00000000u
#define SRB_FLAGS_UNSPECIFIED_DIRECTION (SRB_FLAGS_DATA_IN | SRB_FLAGS_DATA_OUT)
#define SRB_FLAGS_NO_QUEUE_FREEZE 0x00000100u
#define SRB_FLAGS_ADAPTER_CACHE_ENABLE 0x00000200u

// Queue tag messages.
#define SRB_SIMPLE_TAG_REQUEST 0x20
#define SRB_HEAD_OF_QUEUE_TAG_REQUEST 0x21
#define SRB_ORDERED_QUEUE_TAG_REQUEST 0x22

// SCSI status bytes.
#define SCSISTAT_GOOD 0x00
#define SCSISTAT_CHECK_CONDITION 0x02
#define SCSISTAT_CONDITION_MET 0x04
#define SCSISTAT_BUSY 0x08
#define SCSISTAT_RESERVATION_CONFLICT 0x18
#define SCSISTAT_QUEUE_FULL 0x28

// Operation codes the miniports look at.
#define SCSIOP_TEST_UNIT_READY 0x00
#define SCSIOP_REQUEST_SENSE 0x03
#define SCSIOP_READ6 0x08
#define SCSIOP_WRITE6 0x0A
#define SCSIOP_INQUIRY 0x12
#define SCSIOP_MODE_SELECT 0x15
#define SCSIOP_MODE_SENSE 0x1A
#define SCSIOP_START_STOP_UNIT 0x1B
#define SCSIOP_READ_CAPACITY 0x25
#define SCSIOP_READ 0x28
#define SCSIOP_WRITE 0x2A
#define SCSIOP_WRITE_VERIFY 0x2E
#define SCSIOP_VERIFY 0x2F
#define SCSIOP_READ_TOC 0x43
#define SCSIOP_MODE_SELECT10 0x55
#define SCSIOP_MODE_SENSE10 0x5A

// NT status values that ScsiPortInitialize returns.
#define STATUS_SUCCESS 0x00000000u
#define STATUS_INVALID_PARAMETER 0xC000000Du
#define STATUS_NO_SUCH_DEVICE 0xC000000Eu
#define STATUS_REVISION_MISMATCH 0xC0000059u
#define STATUS_DEVICE_DOES_NOT_EXIST 0xC00000C0u
#define STATUS_ADAPTER_HARDWARE_ERROR 0xC00000C2u

struct SCSI_REQUEST_BLOCK {
  USHORT Length;  // sizeof(SCSI_REQUEST_BLOCK)
  UCHAR Function;
  UCHAR SrbStatus;
  UCHAR ScsiStatus;
  UCHAR PathId;
  UCHAR TargetId;
  UCHAR Lun;
  UCHAR QueueTag;
  UCHAR QueueAction;
  UCHAR CdbLength;
  UCHAR SenseInfoBufferLength;
  ULONG SrbFlags;
  ULONG DataTransferLength;
  ULONG TimeOutValue;  // seconds
  PVOID DataBuffer;
  PVOID SenseInfoBuffer;
  SCSI_REQUEST_BLOCK* NextSrb;
  PVOID OriginalRequest;
  PVOID SrbExtension;
  ULONG QueueSortKey;
  UCHAR Cdb[16];
};
using PSCSI_REQUEST_BLOCK = SCSI_REQUEST_BLOCK*;

struct ACCESS_RANGE {
  SCSI_PHYSICAL_ADDRESS RangeStart;
  ULONG RangeLength;
  BOOLEAN RangeInMemory;
};
using PACCESS_RANGE = ACCESS_RANGE*;

struct PORT_CONFIGURATION_INFORMATION {
  ULONG Length;  // sizeof(PORT_CONFIGURATION_INFORMATION)
  ULONG SystemIoBusNumber;
  INTERFACE_TYPE AdapterInterfaceType;
  ULONG BusInterruptLevel;
  ULONG BusInterruptVector;
  KINTERRUPT_MODE InterruptMode;
  ULONG MaximumTransferLength;
  ULONG NumberOfPhysicalBreaks;
  ULONG DmaChannel;  // SP_UNINITIALIZED_VALUE: none given
  ULONG DmaPort;
  ULONG DmaWidth;
  ULONG DmaSpeed;
  ULONG AlignmentMask;
  ULONG NumberOfAccessRanges;
  ACCESS_RANGE (*AccessRanges)[];
  PVOID Reserved;
  UCHAR NumberOfBuses;
  UCHAR InitiatorBusId[8];
  BOOLEAN ScatterGather;
  BOOLEAN Master;
  BOOLEAN CachesData;
  BOOLEAN AdapterScansDown;
  BOOLEAN AtdiskPrimaryClaimed;
  BOOLEAN AtdiskSecondaryClaimed;
  BOOLEAN Dma32BitAddresses;
  BOOLEAN DemandMode;
  BOOLEAN MapBuffers;
  BOOLEAN NeedPhysicalAddresses;
  BOOLEAN TaggedQueuing;
  BOOLEAN AutoRequestSense;
  BOOLEAN MultipleRequestPerLu;
  BOOLEAN ReceiveEvent;
  BOOLEAN RealModeInitialized;
  BOOLEAN BufferAccessScsiPortControlled;
  UCHAR MaximumNumberOfTargets;
  UCHAR ReservedUchars[2];
  ULONG SlotNumber;  // PCI: device number in bits 0-4, function number in bits 5-7
  ULONG BusInterruptLevel2;
  ULONG BusInterruptVector2;
  KINTERRUPT_MODE InterruptMode2;
  ULONG DmaChannel2;
  ULONG DmaPort2;
  ULONG DmaWidth2;
  ULONG DmaSpeed2;
  ULONG DeviceExtensionSize;
  ULONG SpecificLuExtensionSize;
  ULONG SrbExtensionSize;
};
using PPORT_CONFIGURATION_INFORMATION = PORT_CONFIGURATION_INFORMATION*;

// The first access range of a configuration record.
inline ACCESS_RANGE& ScsiPortAccessRange(PORT_CONFIGURATION_INFORMATION* config, ULONG index) {
  return (*config->AccessRanges)[index];
}

using PHW_INITIALIZE = BOOLEAN (*)(PVOID DeviceExtension);
using PHW_STARTIO = BOOLEAN (*)(PVOID DeviceExtension, PSCSI_REQUEST_BLOCK Srb);
using PHW_INTERRUPT = BOOLEAN (*)(PVOID DeviceExtension);
using PHW_FIND_ADAPTER = ULONG (*)(PVOID DeviceExtension, PVOID HwContext, PVOID BusInformation,
                                   PCHAR ArgumentString, PPORT_CONFIGURATION_INFORMATION ConfigInfo,
                                   PBOOLEAN Again);
using PHW_RESET_BUS = BOOLEAN (*)(PVOID DeviceExtension, ULONG PathId);
using PHW_DMA_STARTED = VOID (*)(PVOID DeviceExtension);
using PHW_ADAPTER_STATE = BOOLEAN (*)(PVOID DeviceExtension, PVOID Context, BOOLEAN SaveState);

struct HW_INITIALIZATION_DATA {
  ULONG HwInitializationDataSize;  // sizeof(HW_INITIALIZATION_DATA)
  INTERFACE_TYPE AdapterInterfaceType;
  PHW_INITIALIZE HwInitialize;
  PHW_STARTIO HwStartIo;
  PHW_INTERRUPT HwInterrupt;
  PHW_FIND_ADAPTER HwFindAdapter;
  PHW_RESET_BUS HwResetBus;
  PHW_DMA_STARTED HwDmaStarted;
  PHW_ADAPTER_STATE HwAdapterState;
  ULONG DeviceExtensionSize;
  ULONG SpecificLuExtensionSize;
  ULONG SrbExtensionSize;
  ULONG NumberOfAccessRanges;
  PVOID Reserved;
  BOOLEAN MapBuffers;
  BOOLEAN NeedPhysicalAddresses;
  BOOLEAN TaggedQueuing;
  BOOLEAN AutoRequestSense;
  BOOLEAN MultipleRequestPerLu;
  BOOLEAN ReceiveEvent;
  USHORT VendorIdLength;
  PVOID VendorId;  // hex digits, compared as a prefix of the function's vendor id
  USHORT ReservedUshort;
  USHORT DeviceIdLength;
  PVOID DeviceId;  // hex digits, compared as a prefix of the function's device id
};
using PHW_INITIALIZATION_DATA = HW_INITIALIZATION_DATA*;

// PCI configuration space, type 0 header (256 bytes).
#define PCI_INVALID_VENDORID 0xFFFF
struct PCI_SLOT_NUMBER {
  union {
    struct {
      ULONG DeviceNumber : 5;
      ULONG FunctionNumber : 3;
      ULONG Reserved : 24;
    } bits;
    ULONG AsULONG;
  } u;
};
static_assert(sizeof(PCI_SLOT_NUMBER) == 4);

struct PCI_COMMON_CONFIG {
  USHORT VendorID;
  USHORT DeviceID;
  USHORT Command;
  USHORT Status;
  UCHAR RevisionID;
  UCHAR ProgIf;
  UCHAR SubClass;
  UCHAR BaseClass;
  UCHAR CacheLineSize;
  UCHAR LatencyTimer;
  UCHAR HeaderType;
  UCHAR BIST;
  ULONG BaseAddresses[6];
  ULONG CIS;
  USHORT SubVendorID;
  USHORT SubSystemID;
  ULONG ROMBaseAddress;
  ULONG Reserved2[2];
  UCHAR InterruptLine;
  UCHAR InterruptPin;
  UCHAR MinimumGrant;
  UCHAR MaximumLatency;
  UCHAR DeviceSpecific[192];
};
static_assert(sizeof(PCI_COMMON_CONFIG) == 256);
static_assert(offsetof(PCI_COMMON_CONFIG, BaseAddresses) == 0x10);
static_assert(offsetof(PCI_COMMON_CONFIG, InterruptLine) == 0x3C);
#define PCI_COMMON_HDR_LENGTH 64u

// The miniport's entry point, exported by name from its module.
using PDRIVER_ENTRY = ULONG (*)(PVOID DriverObject, PVOID Argument2);

extern "C" {

ULONG ScsiPortInitialize(PVOID Argument1, PVOID Argument2, PHW_INITIALIZATION_DATA HwInitializationData,
                         PVOID HwContext);
ULONG ScsiPortGetBusData(PVOID DeviceExtension, ULONG BusDataType, ULONG SystemIoBusNumber, ULONG SlotNumber,
                         PVOID Buffer, ULONG Length);
ULONG ScsiPortSetBusDataByOffset(PVOID DeviceExtension, ULONG BusDataType, ULONG SystemIoBusNumber,
                                 ULONG SlotNumber, PVOID Buffer, ULONG Offset, ULONG Length);
PVOID ScsiPortGetDeviceBase(PVOID HwDeviceExtension, INTERFACE_TYPE BusType, ULONG SystemIoBusNumber,
                            SCSI_PHYSICAL_ADDRESS IoAddress, ULONG NumberOfBytes, BOOLEAN InIoSpace);
VOID ScsiPortFreeDeviceBase(PVOID HwDeviceExtension, PVOID MappedAddress);
SCSI_PHYSICAL_ADDRESS ScsiPortConvertUlongToPhysicalAddress(ULONG UlongAddress);
ULONG ScsiPortConvertPhysicalAddressToUlong(SCSI_PHYSICAL_ADDRESS Address);
PVOID ScsiPortGetUncachedExtension(PVOID HwDeviceExtension, PPORT_CONFIGURATION_INFORMATION ConfigInfo,
                                   ULONG NumberOfBytes);
// The physical address of a virtual address and the length of the physically contiguous run
// from it. A null SRB covers the adapter's common buffer (uncached and SRB extensions); an SRB
// covers its data and sense buffers. Anything else gives length 0.
SCSI_PHYSICAL_ADDRESS ScsiPortGetPhysicalAddress(PVOID HwDeviceExtension, PSCSI_REQUEST_BLOCK Srb,
                                                 PVOID VirtualAddress, ULONG* Length);
// RequestComplete (srb); NextRequest; NextLuRequest (PathId, TargetId, Lun as UCHARs promoted);
// ResetDetected.
VOID ScsiPortNotification(SCSI_NOTIFICATION_TYPE NotificationType, PVOID HwDeviceExtension, ...);
VOID ScsiPortCompleteRequest(PVOID HwDeviceExtension, UCHAR PathId, UCHAR TargetId, UCHAR Lun, UCHAR SrbStatus);
VOID ScsiPortLogError(PVOID HwDeviceExtension, PSCSI_REQUEST_BLOCK Srb, UCHAR PathId, UCHAR TargetId, UCHAR Lun,
                      ULONG ErrorCode, ULONG UniqueId);
VOID ScsiPortStallExecution(ULONG Delay);

UCHAR ScsiPortReadPortUchar(PUCHAR Port);
USHORT ScsiPortReadPortUshort(PUSHORT Port);
ULONG ScsiPortReadPortUlong(PULONG Port);
VOID ScsiPortWritePortUchar(PUCHAR Port, UCHAR Value);
VOID ScsiPortWritePortUshort(PUSHORT Port, USHORT Value);
VOID ScsiPortWritePortUlong(PULONG Port, ULONG Value);

// An SRB, buffer or extension address as a 32-bit value for a chip record, and back. Only
// addresses inside the port library's low memory pass; anything else gives 0 (or nullptr) and is
// reported as a fault.
ULONG ScsiPortArenaToUlong(const void* Address);
PVOID ScsiPortUlongToArena(ULONG Value);

}  // extern "C"
