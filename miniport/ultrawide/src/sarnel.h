// The Ultra-Wide miniport: the records the chip fetches by DMA, the per-adapter device
// extension, and the routines of the request layer and of the chip start-up. The driver uses no
// heap, no exceptions and no run-time library: it calls the port library only.
#pragma once

#include <cstddef>

#include "scsiport/miniport.h"

namespace sarnel {

// Chip types by PCI device id.
constexpr UCHAR kChip2300 = 1;
constexpr UCHAR kChip2500 = 2;
constexpr UCHAR kChip2700 = 3;
constexpr USHORT kVendorId = 0x10CD;

constexpr ULONG kCdbBytes = 12;
constexpr ULONG kRequestFetchBytes = 73;  // the bytes of a request record the chip reads
constexpr ULONG kSgEntries = 15;
constexpr ULONG kSgBlocks = 3;
constexpr ULONG kSgBlockBytes = 128;
constexpr ULONG kSrbExtensionSize = 481;
constexpr ULONG kUncachedBytes = 4256;
constexpr ULONG kEepromWords = 30;

// Chip registers, offsets from the I/O base.
namespace reg {
constexpr ULONG kInterruptStatus = 0x00;  // byte; the word there is the identity
constexpr ULONG kIdentityWord = 0x00;
constexpr ULONG kIdentityByte = 0x01;
constexpr ULONG kControl = 0x02;
constexpr ULONG kRamAddress = 0x04;
constexpr ULONG kRamData = 0x06;
constexpr ULONG kRiscControl = 0x0A;
constexpr ULONG kScsiConfig = 0x0E;
constexpr ULONG kFunctionSense = 0x12;
constexpr ULONG kStopper = 0x14;
constexpr ULONG kFunctionProbe = 0x16;
constexpr ULONG kEepromCommand = 0x1A;
constexpr ULONG kEepromData = 0x1C;
constexpr ULONG kDmaConfig = 0x20;
constexpr ULONG kDoorbell = 0x22;
constexpr ULONG kRiscStart = 0x2A;
constexpr ULONG kBusLines = 0x34;
constexpr ULONG kSelfTest = 0x38;
}  // namespace reg

// The request record the chip fetches (8-byte aligned; offsets are the adapter's format). Every
// address field holds a 32-bit value: physical addresses as translated, host addresses through
// ScsiPortArenaToUlong.
struct WIDE_REQUEST {
  UCHAR Control;  // 0x01 data in, 0x03 data out, 0 none or unspecified
  UCHAR Reserved1;
  UCHAR TargetId;
  UCHAR Lun;
  ULONG DataPhysical;
  ULONG DataCount;  // on completion the residual
  ULONG SensePhysical;
  ULONG CarrierPhysical;
  UCHAR Reserved2;
  UCHAR SenseLength;
  UCHAR CdbLength;
  UCHAR Control2;  // bit 1: START STOP UNIT to a direct-access device
  UCHAR DoneStatus;
  UCHAR ScsiStatus;
  UCHAR HostStatus;
  UCHAR Reserved3;
  UCHAR Cdb[kCdbBytes];
  ULONG SgPhysical;
  ULONG RecordPhysical;
  ULONG Reserved4;
  ULONG RecordVirtual;
  ULONG CarrierVirtual;
  ULONG Srb;
  ULONG SgVirtual;
  ULONG DataVirtual;
  UCHAR HostFlags;  // bit 1: completed
};
static_assert(offsetof(WIDE_REQUEST, TargetId) == 0x02);
static_assert(offsetof(WIDE_REQUEST, DataPhysical) == 0x04);
static_assert(offsetof(WIDE_REQUEST, DataCount) == 0x08);
static_assert(offsetof(WIDE_REQUEST, SensePhysical) == 0x0C);
static_assert(offsetof(WIDE_REQUEST, CarrierPhysical) == 0x10);
static_assert(offsetof(WIDE_REQUEST, SenseLength) == 0x15);
static_assert(offsetof(WIDE_REQUEST, CdbLength) == 0x16);
static_assert(offsetof(WIDE_REQUEST, Control2) == 0x17);
static_assert(offsetof(WIDE_REQUEST, DoneStatus) == 0x18);
static_assert(offsetof(WIDE_REQUEST, HostStatus) == 0x1A);
static_assert(offsetof(WIDE_REQUEST, Cdb) == 0x1C);
static_assert(offsetof(WIDE_REQUEST, SgPhysical) == 0x28);
static_assert(offsetof(WIDE_REQUEST, RecordPhysical) == 0x2C);
static_assert(offsetof(WIDE_REQUEST, RecordVirtual) == 0x34);
static_assert(offsetof(WIDE_REQUEST, CarrierVirtual) == 0x38);
static_assert(offsetof(WIDE_REQUEST, Srb) == 0x3C);
static_assert(offsetof(WIDE_REQUEST, SgVirtual) == 0x40);
static_assert(offsetof(WIDE_REQUEST, DataVirtual) == 0x44);
static_assert(offsetof(WIDE_REQUEST, HostFlags) == 0x48);
static_assert(sizeof(WIDE_REQUEST) == 0x4C);

// A queue carrier (16-byte aligned, in the uncached extension).
struct WIDE_CARRIER {
  ULONG Virtual;
  ULONG Physical;
  ULONG Request;
  ULONG Next;
};
static_assert(sizeof(WIDE_CARRIER) == 16);
static_assert(offsetof(WIDE_CARRIER, Request) == 8);
static_assert(offsetof(WIDE_CARRIER, Next) == 12);

struct WIDE_SG_ENTRY {
  ULONG Physical;
  ULONG Length;
};
struct WIDE_SG_BLOCK {
  UCHAR Reserved[3];
  UCHAR Count;
  ULONG Next;
  WIDE_SG_ENTRY Entry[kSgEntries];
};
static_assert(sizeof(WIDE_SG_BLOCK) == kSgBlockBytes);
static_assert(offsetof(WIDE_SG_BLOCK, Count) == 3);
static_assert(offsetof(WIDE_SG_BLOCK, Next) == 4);
static_assert(offsetof(WIDE_SG_BLOCK, Entry) == 8);

// The two dwords at the start of an SRB extension, then the request record and the
// scatter-gather area inside the same extension.
struct WIDE_SRB_EXTENSION_HEAD {
  ULONG Request;
  ULONG SgArea;
};
static_assert(sizeof(WIDE_SRB_EXTENSION_HEAD) == 8);
static_assert(15 + sizeof(WIDE_REQUEST) <= 0x60, "the record ends before the scatter-gather area");
static_assert(0x60 + kSgBlocks * kSgBlockBytes <= kSrbExtensionSize, "three blocks fit the extension");

struct WIDE_ADAPTER_CONFIG {
  USHORT DisconnectMask;
  UCHAR Termination;
  USHORT ControlFlags;  // bit 0: PCI parity error response off
  USHORT PciLocation;   // device << 11 | function << 8 | bus
};

struct WIDE_FIND_CONTEXT {
  USHORT LastBase;
  ULONG Bus;
  ULONG Slot;
};

struct HW_DEVICE_EXTENSION;
using WideCompletion = void (*)(HW_DEVICE_EXTENSION*, WIDE_REQUEST*);
using WideEventRoutine = void (*)(HW_DEVICE_EXTENSION*, UCHAR);

struct HW_DEVICE_EXTENSION {
  USHORT IoBase;
  USHORT ErrorWord;
  USHORT ControlWord;
  WideCompletion Complete;
  WideEventRoutine AsyncEvent;
  USHORT WideMask, SyncMask;
  USHORT UltraMask;
  USHORT Speed[4];
  USHORT TagMask;
  USHORT DtMask;
  UCHAR MaxTags;
  UCHAR InterruptLevel;
  PVOID PortHandle;
  UCHAR ScsiId;
  UCHAR ChipType;
  UCHAR RamTestStatus;
  UCHAR* Uncached;
  WIDE_CARRIER* FreeList;
  WIDE_CARRIER* Stopper;
  WIDE_CARRIER* ResponseHead;
  USHORT CarriersInUse;
  WIDE_ADAPTER_CONFIG* Config;
  WIDE_ADAPTER_CONFIG ConfigRecord;
  UCHAR DeviceType[16];
  signed char OutstandingAA;
  // The carrier area, for turning a physical carrier address from the chip into its record.
  WIDE_CARRIER* CarrierArea;
  USHORT CarrierSlots;
};

// ---- request layer
BOOLEAN HwInitialize(PVOID deviceExtension);
BOOLEAN HwStartIo(PVOID deviceExtension, PSCSI_REQUEST_BLOCK srb);
BOOLEAN HwInterrupt(PVOID deviceExtension);
ULONG HwFindAdapter(PVOID deviceExtension, PVOID hwContext, PVOID busInformation, PCHAR argumentString,
                    PPORT_CONFIGURATION_INFORMATION configInfo, PBOOLEAN again);
BOOLEAN HwResetBus(PVOID deviceExtension, ULONG pathId);
BOOLEAN HwAdapterState(PVOID deviceExtension, PVOID context, BOOLEAN saveState);
ULONG SarnelDriverEntry(PVOID driverObject, PVOID argument2);

int WideResetScsiBus(HW_DEVICE_EXTENSION* ext);
void WideDelayMs(ULONG ms);
void WideStallUs(ULONG us);
ULONG WideGetPhysicalAddress(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb, PVOID address, ULONG asked,
                             ULONG* length);
UCHAR WidePciReadConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset);
void WidePciWriteConfigByte(HW_DEVICE_EXTENSION* ext, ULONG offset, UCHAR value);

// ---- chip access
UCHAR WideInByte(HW_DEVICE_EXTENSION* ext, ULONG reg);
USHORT WideInWord(HW_DEVICE_EXTENSION* ext, ULONG reg);
void WideOutByte(HW_DEVICE_EXTENSION* ext, ULONG reg, UCHAR value);
void WideOutWord(HW_DEVICE_EXTENSION* ext, ULONG reg, USHORT value);
void WideOutDword(HW_DEVICE_EXTENSION* ext, ULONG reg, ULONG value);
USHORT WideReadRam(HW_DEVICE_EXTENSION* ext, USHORT address);
void WideWriteRam(HW_DEVICE_EXTENSION* ext, USHORT address, USHORT value);
UCHAR WideReadRamByte(HW_DEVICE_EXTENSION* ext, USHORT address);
void WideWriteRamByte(HW_DEVICE_EXTENSION* ext, USHORT address, UCHAR value);

// ---- chip start-up
int WideConfigureAdapter(HW_DEVICE_EXTENSION* ext);
int WideInitChip2300(HW_DEVICE_EXTENSION* ext);
int WideInitChip2500(HW_DEVICE_EXTENSION* ext);
int WideInitChip2700(HW_DEVICE_EXTENSION* ext);
int WideInitChip(HW_DEVICE_EXTENSION* ext);  // the routine of the adapter's chip type
USHORT WideEepromReadImage(HW_DEVICE_EXTENSION* ext, USHORT* image);
void WideEepromWriteImage(HW_DEVICE_EXTENSION* ext, const USHORT* image);

// The microcode containers carried in the driver's data: image, 16-bit length, 32-bit sum.
struct WideMicrocode {
  const UCHAR* bytes;
  ULONG size;
};
WideMicrocode WideMicrocodeOf(UCHAR chipType);
// A container that replaces the built-in one of every chip type while set. Only a program that
// links the driver library itself (its tests) can reach it; the module does not export it.
extern WideMicrocode gWideMicrocodeOverride;

}  // namespace sarnel
