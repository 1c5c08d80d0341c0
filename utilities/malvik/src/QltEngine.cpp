// The main dialog's command engine: requests through the USB access library, steps and scripts,
// version reads, the clock, failure reports and the feedback output with its hex dump.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "vanticDlg.h"
#include "win32/time.h"

namespace {

std::string FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

constexpr char kRunScriptDone[] = "Command Sent(\"HA:%d TGT:%d Lun:%d OpCode: %02X\") OK.";
constexpr char kRunStepDone[] = "SendCommand (\"HA:%d TGT:%d Lun:%d Op: %02X\") OK.";

int32_t ReadSignedBe32(const BYTE* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

}  // namespace

CalibrationValues DecodeCalibrationResult(const BYTE* result) {
  return CalibrationValues{ReadSignedBe32(result + 2), ReadSignedBe32(result + 6), ReadSignedBe32(result + 10),
                           ReadSignedBe32(result + 14), result[18] != 0};
}

bool CvanticDlg::LoadUsbLibrary() {
  m_hLibrary = LoadLibraryA(kLibraryName);
  if (!m_hLibrary) m_hLibrary = LoadLibraryA(kLibraryFallback);
  if (!m_hLibrary) return false;
  auto bind = [&](auto* function, const char* name) {
    *function = win32::ProcAs<std::remove_reference_t<decltype(*function)>>(GetProcAddress(m_hLibrary, name));
  };
  bind(&m_pGetNumUnits, "QXNUSB_GetNumUnits");
  bind(&m_pOpenDevice, "QXNUSB_OpenDevice");
  bind(&m_pInquiry, "QXNUSB_Inquiry");
  bind(&m_pCloseDevice, "QXNUSB_CloseDevice");
  bind(&m_pDoSCSICommand, "QXNUSB_DoSCSICommand");
  bind(&m_pGetLastSenseInfo, "QXNUSB_GetLastSenseInfo");
  return true;
}

BYTE CvanticDlg::SendUSBCommand(ScsiRequest* request) {
  const LONG direction = (request->SRB_Flags & 0x08)   ? QXNUSB_DIR_IN
                         : (request->SRB_Flags & 0x10) ? QXNUSB_DIR_OUT
                                                       : QXNUSB_DIR_NONE;
  // Without a bound library nothing can complete; the request fails with no sense.
  if (m_pDoSCSICommand && m_pDoSCSICommand(m_DeviceHandle, request->CDBByte, request->SRB_CDBLen,
                                           request->SRB_BufPointer, request->SRB_BufLen, direction)) {
    request->SRB_Status = kRequestCompleted;
    return request->SRB_Status;
  }
  request->SRB_Status = kRequestFailed;
  if (!m_pGetLastSenseInfo ||
      !m_pGetLastSenseInfo(m_DeviceHandle, request->SenseArea, request->SRB_SenseLen)) {
    std::memset(request->SenseArea, 0, sizeof request->SenseArea);
    Output(TRUE, "SendUSBCommand: Could not read sense info");
  }
  return request->SRB_Status;
}

void CvanticDlg::FillRequest(const CommandStep& step, BYTE* buffer) {
  std::memset(&m_Request, 0, sizeof m_Request);
  m_Request.SRB_Cmd = kScsiExecCommand;
  m_Request.SRB_Flags = step.direction == kStepDataIn    ? kFlagsDataIn
                        : step.direction == kStepDataOut ? kFlagsDataOut
                                                         : kFlagsNoData;
  m_Request.SRB_BufLen = step.dataLength;
  m_Request.SRB_BufPointer = buffer;
  m_Request.SRB_SenseLen = kSenseLength;
  m_Request.SRB_CDBLen = step.cdbLength;
  std::memcpy(m_Request.CDBByte, step.cdb, std::min<size_t>(step.cdbLength, sizeof m_Request.CDBByte));
}

void CvanticDlg::CompletionLine(const char* format) {
  OutputLevel(3, format, m_Request.SRB_HaId, m_Request.SRB_Target, m_Request.SRB_Lun, m_Request.CDBByte[0]);
}

BYTE* CvanticDlg::NewSharedBuffer(DWORD size) { return new (std::nothrow) BYTE[size](); }

int CvanticDlg::RunScript(CommandScript script) {
  // The shared buffer holds the largest transfer of the steps; a script that moves no data
  // needs none.
  DWORD size = 0;
  for (const CommandStep* step = script; step->cdbLength != 0; ++step) size = std::max(size, step->dataLength);
  BYTE* shared = nullptr;
  if (size != 0) {
    shared = NewSharedBuffer(size);
    if (!shared) {
      Output(TRUE, "FAILED creating data buffer (%ld)\n", static_cast<long>(size));
      return 1;
    }
  }
  int result = 0;
  for (const CommandStep* step = script; step->cdbLength != 0; ++step) {
    BYTE* buffer = step->data ? step->data : (step->dataLength ? shared : nullptr);
    FillRequest(*step, buffer);
    if (SendUSBCommand(&m_Request) == kRequestCompleted) {
      CompletionLine(kRunScriptDone);
    } else {
      ShowFailure();
      result = 2;
      if (!step->continueOnError) break;
    }
    if (step->direction == kStepDataIn && step->dataLength != 0) {
      OutputLevel(4, "Response Data Follows");
      DumpData(step->dataLength, buffer);
    }
  }
  delete[] shared;
  return result;
}

void CvanticDlg::RunStep(const CommandStep& step) {
  FillRequest(step, step.data);
  if (SendUSBCommand(&m_Request) == kRequestCompleted)
    CompletionLine(kRunStepDone);
  else
    ShowFailure();
  if (step.direction == kStepDataIn && step.dataLength != 0 && step.data) {
    OutputLevel(4, "Response Data");
    DumpData(step.dataLength, step.data);
  }
}

bool CvanticDlg::SendData(BYTE* buffer, DWORD length, BYTE dataType, WORD qualifier) {
  BYTE cdb[10] = {0x2A,
                  0,
                  dataType,
                  0,
                  static_cast<BYTE>(qualifier >> 8),
                  static_cast<BYTE>(qualifier),
                  static_cast<BYTE>(length >> 16),
                  static_cast<BYTE>(length >> 8),
                  static_cast<BYTE>(length),
                  0};
  const CommandStep step{kStepDataOut, length, buffer, cdb, sizeof cdb, TRUE};
  FillRequest(step, buffer);
  if (SendUSBCommand(&m_Request) == kRequestCompleted) {
    CompletionLine(kRunStepDone);
    return true;
  }
  ShowFailure();
  return false;
}

void CvanticDlg::ReadVersion(BYTE qualifier, BYTE* buffer) {
  std::memset(buffer, 0, qlt::kVersionSize);
  BYTE cdb[10];
  std::memcpy(cdb, qlt::kReadVersion, sizeof cdb);
  cdb[5] = qualifier;
  RunStep(CommandStep{kStepDataIn, qlt::kVersionSize, buffer, cdb, sizeof cdb, TRUE});
  if (m_Request.SRB_Status != kRequestFailed) return;
  const BYTE* sense = m_Request.SenseArea;
  CString text;
  text.Format(IDS_READ_ID_FAILED, m_Request.CDBByte[0], sense[2], sense[12], sense[13]);
  OutputLevel(2, "%s %s", text.GetString(), m_SenseError.GetText(sense[2], sense[12], sense[13]));
}

std::string CvanticDlg::VersionText(const BYTE* buffer) {
  return std::string(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), 10));
}

void CvanticDlg::SendDateTime() {
  if (!m_Capabilities.QueryCapability(34) || m_DateSent) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  m_DateTime[0] = static_cast<BYTE>(now.wYear - 2000);
  m_DateTime[1] = static_cast<BYTE>(now.wMonth);
  m_DateTime[2] = static_cast<BYTE>(now.wDay);
  m_DateTime[3] = static_cast<BYTE>(now.wHour);
  m_DateTime[4] = static_cast<BYTE>(now.wMinute);
  m_DateTime[5] = static_cast<BYTE>(now.wSecond);
  m_DateTime[6] = static_cast<BYTE>(now.wDayOfWeek);
  SendData(m_DateTime, sizeof m_DateTime, qlt::kDataTypeSettings, qlt::kQualifierDateTime);
  m_DateSent = true;
}

void CvanticDlg::ShowFailure() {
  const BYTE* sense = m_Request.SenseArea;
  CString text;
  text.Format(IDS_COMMAND_FAILED, m_Request.CDBByte[0], sense[2], sense[12], sense[13]);
  Output(TRUE, "%s", text.GetString());
  OutputLevel(1, "%s", m_SenseError.GetText(sense[2], sense[12], sense[13]));
}

void CvanticDlg::Output(BOOL show, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  OutputFinished(show, text);
}

void CvanticDlg::OutputLevel(int level, const char* format, ...) {
  if (m_DebugLevel < level) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatV(format, args);
  va_end(args);
  // The finished text goes on as data: a "%" in it is no format.
  OutputFinished(TRUE, text);
}

void CvanticDlg::OutputText(UINT id) { OutputFinished(TRUE, LoadText(id).GetString()); }

void CvanticDlg::OutputFinished(BOOL show, const std::string& text) {
  if (m_pSettings) m_pSettings->Log(1, text.c_str());
  if (!show || text.empty()) return;
  HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, IDC_FEEDBACK) : nullptr;
  if (!list) return;
  // One line per piece between newlines, each framed by a blank on either side.
  size_t start = 0;
  while (true) {
    const size_t end = text.find('\n', start);
    std::string line(1, ' ');
    line.append(text, start, end == std::string::npos ? std::string::npos : end - start);
    line += ' ';
    ::SendMessageA(list, LB_INSERTSTRING, static_cast<WPARAM>(m_InsertPosition), reinterpret_cast<LPARAM>(line.c_str()));
    ++m_InsertPosition;
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void CvanticDlg::DumpData(DWORD length, const BYTE* data) {
  if (!data) return;
  for (DWORD offset = 0; offset < length; offset += 16) {
    const DWORD run = std::min<DWORD>(16, length - offset);
    char piece[16];
    std::snprintf(piece, sizeof piece, "%02X:  ", static_cast<unsigned>(offset));
    std::string line = piece;
    for (DWORD i = 0; i < run; ++i) {
      std::snprintf(piece, sizeof piece, "%02X ", data[offset + i]);
      line += piece;
    }
    line += ' ';
    for (DWORD i = 0; i < run; ++i) {
      const BYTE b = data[offset + i];
      line += (b >= 0x20 && b < 0x7F && b != '%') ? static_cast<char>(b) : '.';
    }
    OutputLevel(4, "%s", line.c_str());
  }
}

// The scripts: each opens with the vendor command, which alone continues on error.
namespace {
constexpr CommandStep kVendorStep{kStepNoData, 0, nullptr, qlt::kVendorCommand, sizeof qlt::kVendorCommand, TRUE};
constexpr CommandStep kEnd{kStepNoData, 0, nullptr, nullptr, 0, FALSE};
CommandStep Step(DWORD direction, DWORD length, BYTE* data, const BYTE* cdb, BYTE cdbLength) {
  return CommandStep{direction, length, data, cdb, cdbLength, FALSE};
}
BYTE* Bytes(DiagnosticBlock& block) { return reinterpret_cast<BYTE*>(&block); }
}  // namespace

CommandScript CvanticDlg::IdentifyScript() {
  m_Script[0] = kVendorStep;
  m_Script[1] = Step(kStepDataIn, CapabilityRecord::kPageF1Size, m_PageF1.data(), qlt::kInquiryPageF1, 6);
  m_Script[2] = Step(kStepDataIn, CapabilityRecord::kPageD4Size, m_PageD4.data(), qlt::kInquiryPageD4, 6);
  m_Script[3] = Step(kStepDataIn, CapabilityRecord::kPageD0Size, m_PageD0.data(), qlt::kInquiryPageD0, 6);
  m_Script[4] = kEnd;
  return m_Script;
}

CommandScript CvanticDlg::WidthAdjustmentScript(BYTE disable) {
  m_WidthBlock.parameter = disable ? 1 : 0;
  m_Script[0] = kVendorStep;
  m_Script[1] = Step(kStepDataOut, sizeof m_WidthBlock, Bytes(m_WidthBlock), qlt::kSendDiagnostic, 6);
  m_Script[2] = Step(kStepDataIn, qlt::kShortResultSize, nullptr, qlt::kReceiveDiagnosticShort, 6);
  m_Script[3] = kEnd;
  return m_Script;
}

CommandScript CvanticDlg::CalibrationScript() {
  m_Script[0] = kVendorStep;
  m_Script[1] = Step(kStepDataOut, sizeof m_CalibrateBlock, Bytes(m_CalibrateBlock), qlt::kSendDiagnostic, 6);
  m_Script[2] = Step(kStepDataIn, qlt::kShortResultSize, nullptr, qlt::kReceiveDiagnosticShort, 6);
  m_Script[3] =
      Step(kStepDataOut, sizeof m_ReadCalibrationBlock, Bytes(m_ReadCalibrationBlock), qlt::kSendDiagnostic, 6);
  m_Script[4] = Step(kStepDataIn, qlt::kCalibrationResultSize, nullptr, qlt::kReceiveDiagnosticLong, 6);
  m_Script[5] = kEnd;
  return m_Script;
}

CommandScript CvanticDlg::ReadCalibrationScript() {
  m_Script[0] = kVendorStep;
  m_Script[1] =
      Step(kStepDataOut, sizeof m_ReadCalibrationBlock, Bytes(m_ReadCalibrationBlock), qlt::kSendDiagnostic, 6);
  m_Script[2] =
      Step(kStepDataIn, qlt::kCalibrationResultSize, m_CalibrationResult.data(), qlt::kReceiveDiagnosticLong, 6);
  m_Script[3] = kEnd;
  return m_Script;
}

CommandScript CvanticDlg::SetModeScript(BYTE mode) {
  m_ModeData[0] = m_ModeData[1] = mode;
  m_Script[0] = kVendorStep;
  m_Script[1] = Step(kStepDataOut, sizeof m_ModeData, m_ModeData, qlt::kSendMode, 10);
  m_Script[2] = kEnd;
  return m_Script;
}
