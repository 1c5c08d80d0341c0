// The calibration tool's SCSI commands to the QLT module: the request record, command steps and
// scripts, the command blocks and the diagnostic parameter block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/types.h"

// The request record, laid out as the ASPI request block for executing a SCSI command. One
// instance serves the whole program; it is cleared by its own size before every command.
struct ScsiRequest {
  BYTE SRB_Cmd;          // 2: execute a SCSI command
  BYTE SRB_Status;       // 1 completed, 4 error
  BYTE SRB_HaId;         // host adapter, always 0
  BYTE SRB_Flags;        // 0x48 data in, 0x50 data out, 0x40 no data
  DWORD SRB_Hdr_Rsvd;
  BYTE SRB_Target;       // always 0
  BYTE SRB_Lun;          // always 0
  WORD SRB_Rsvd1;
  DWORD SRB_BufLen;      // bytes to transfer
  BYTE* SRB_BufPointer;  // where the data comes from or goes to
  BYTE SRB_SenseLen;     // 14
  BYTE SRB_CDBLen;       // 6 or 10
  BYTE SRB_HaStat;
  BYTE SRB_TargStat;
  BYTE SRB_Rsvd2[4];
  BYTE SRB_Rsvd3[4];
  BYTE SRB_Rsvd4[16];
  BYTE CDBByte[16];       // the command block
  BYTE SenseArea[16];     // byte 2 sense key, bytes 12 and 13 additional sense code and qualifier
};
static_assert(offsetof(ScsiRequest, SRB_BufLen) == 12);
static_assert(offsetof(ScsiRequest, SRB_BufPointer) == 16);
static_assert(offsetof(ScsiRequest, SRB_SenseLen) == 16 + sizeof(void*));
static_assert(offsetof(ScsiRequest, CDBByte) == 48 + sizeof(void*) - 4);
static_assert(sizeof(void*) != 4 || sizeof(ScsiRequest) == 80);

inline constexpr BYTE kScsiExecCommand = 2;
inline constexpr BYTE kRequestCompleted = 1;
inline constexpr BYTE kRequestFailed = 4;
inline constexpr BYTE kFlagsDataIn = 0x48;
inline constexpr BYTE kFlagsDataOut = 0x50;
inline constexpr BYTE kFlagsNoData = 0x40;
inline constexpr BYTE kSenseLength = 14;

// Directions of a step.
inline constexpr DWORD kStepDataIn = 0;
inline constexpr DWORD kStepDataOut = 1;
inline constexpr DWORD kStepNoData = 2;

// One command of a script.
struct CommandStep {
  DWORD direction;       // kStepDataIn, kStepDataOut, kStepNoData
  DWORD dataLength;      // bytes to transfer
  BYTE* data;            // nullptr: the script's shared buffer when the length is not 0
  const BYTE* cdb;       // the command block
  BYTE cdbLength;        // 6 or 10; 0 ends the script
  DWORD continueOnError; // non-zero: a failure of this step does not stop the script
};

// An array of steps ended by a step whose command block length is 0.
using CommandScript = const CommandStep*;

// The 8-byte parameter list of SEND DIAGNOSTIC.
struct DiagnosticBlock {
  char signature[4];  // "QXND"
  BYTE function;
  BYTE reserved;
  BYTE subfunction;
  BYTE parameter;
};
static_assert(sizeof(DiagnosticBlock) == 8);
constexpr DiagnosticBlock MakeDiagnosticBlock(BYTE function, BYTE subfunction, BYTE parameter = 0) {
  return DiagnosticBlock{{'Q', 'X', 'N', 'D'}, function, 0, subfunction, parameter};
}

// The command blocks.
namespace qlt {
inline constexpr BYTE kVendorCommand[10] = {0xDD, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr BYTE kTestUnitReady[6] = {0x00, 0, 0, 0, 0, 0};
inline constexpr BYTE kInquiryPageF1[6] = {0x12, 0x01, 0xF1, 0x00, 0x38, 0x00};
inline constexpr BYTE kInquiryPageD4[6] = {0x12, 0x01, 0xD4, 0x00, 0xFF, 0x00};
inline constexpr BYTE kInquiryPageD0[6] = {0x12, 0x01, 0xD0, 0x00, 0x40, 0x00};
inline constexpr BYTE kSendDiagnostic[6] = {0x1D, 0, 0, 0, 0x08, 0};
inline constexpr BYTE kReceiveDiagnosticShort[6] = {0x1C, 0, 0, 0, 0x08, 0};
inline constexpr BYTE kReceiveDiagnosticLong[6] = {0x1C, 0, 0, 0, 0x13, 0};
inline constexpr BYTE kSendMode[10] = {0x2A, 0, 0xAE, 0, 0, 0x08, 0, 0, 0x02, 0};
inline constexpr BYTE kSendDateTime[10] = {0x2A, 0, 0xAE, 0, 0, 0x01, 0, 0, 0x07, 0};
// READ of a version text: byte 5 takes the version qualifier.
inline constexpr BYTE kReadVersion[10] = {0x28, 0, 0xAD, 0, 0, 0, 0, 0, 0x0A, 0};

inline constexpr DWORD kShortResultSize = 8;
inline constexpr DWORD kCalibrationResultSize = 19;
inline constexpr DWORD kVersionSize = 10;
inline constexpr BYTE kDataTypeSettings = 0xAE;
inline constexpr BYTE kQualifierDateTime = 1;

// Version qualifiers.
inline constexpr BYTE kVersionFirmware = 0;
inline constexpr BYTE kVersionBoot = 1;
inline constexpr BYTE kVersionCpld = 2;
inline constexpr BYTE kVersionFpgaImage = 3;
inline constexpr BYTE kVersionFpgaHost = 4;

// Mode codes.
inline constexpr BYTE kModeNormal = 0x00;
inline constexpr BYTE kModeQltPattern = 0xFF;
inline constexpr BYTE kModeFrontEndPattern = 0x02;
inline constexpr BYTE kModeCameraPattern = 0x01;
}  // namespace qlt

// The calibration values of the long diagnostic result: signed big-endian numbers.
struct CalibrationValues {
  int32_t slope;
  int32_t horizontal;
  int32_t vertical;
  int32_t width;
  bool widthAdjustmentDisabled;
};
CalibrationValues DecodeCalibrationResult(const BYTE* result);
