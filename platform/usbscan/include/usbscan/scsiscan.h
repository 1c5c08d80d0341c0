// The SCSI scanner class driver's pass-through: the I/O control code and its command record.
#pragma once

#include <cstddef>

#include "win32/types.h"

#define IOCTL_SCSISCAN_CMD 0x00190012u

#define SRB_FLAGS_DATA_IN 0x00000040u
#define SRB_FLAGS_DATA_OUT 0x00000080u

#define SRB_STATUS_PENDING 0x00u
#define SRB_STATUS_SUCCESS 0x01u
#define SRB_STATUS_ABORTED 0x02u
#define SRB_STATUS_ERROR 0x04u
#define SRB_STATUS_BUSY 0x05u
#define SRB_STATUS_DATA_OVERRUN 0x12u
#define SRB_STATUS_AUTOSENSE_VALID 0x80u

// The command record handed in as the I/O control's input; the data buffer is its output
// buffer in both directions. The class driver writes the SRB status through pSrbStatus and,
// after a check condition, the sense data through pSenseBuffer (autosense).
struct SCSISCAN_CMD {
  ULONG Reserved1;
  ULONG Size;  // sizeof(SCSISCAN_CMD)
  ULONG SrbFlags;
  UCHAR CdbLength;
  UCHAR SenseLength;
  UCHAR Reserved2;
  UCHAR Reserved3;
  ULONG TransferLength;
  UCHAR Cdb[16];
  UCHAR* pSrbStatus;
  UCHAR* pSenseBuffer;
};
static_assert(sizeof(void*) != 8 || sizeof(SCSISCAN_CMD) == 56);
static_assert(offsetof(SCSISCAN_CMD, SrbFlags) == 8);
static_assert(offsetof(SCSISCAN_CMD, CdbLength) == 12);
static_assert(offsetof(SCSISCAN_CMD, TransferLength) == 16);
static_assert(offsetof(SCSISCAN_CMD, Cdb) == 20);
using PSCSISCAN_CMD = SCSISCAN_CMD*;
