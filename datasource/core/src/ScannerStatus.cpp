// The scanner's status and error reporting: an escape's result turned into a TWAIN condition and
// a message, the recovery instruction of a status, and the error dialog that waits for the
// operator to clear the error at the scanner.
#include <memory>
#include <string>

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "afx/afxapp.h"
#include "afx/winuser.h"
#include "core_internal.h"
#include "win32/time.h"

using quenta_detail::kFile;

namespace {

constexpr char kDisplayError[] = "CPelmo4700DataSource::DisplayErrorMessage";

constexpr HRESULT kWiaGeneralError = static_cast<HRESULT>(0x80210001u);
constexpr HRESULT kWiaOffline = static_cast<HRESULT>(0x80210005u);
constexpr HRESULT kWiaBusy = static_cast<HRESULT>(0x80210006u);
constexpr HRESULT kWiaCommunication = static_cast<HRESULT>(0x8021000Au);

// Conditions of TWAIN 2 that the platform's header does not carry.
constexpr TW_UINT16 kConditionInterlock = 24;

constexpr DWORD kFlagBits = 0x7F00;       // bits 8 to 14 added by the driver
constexpr DWORD kStateFlags = 0x6000;     // the two flags of the scanner's state read
constexpr DWORD kNoCommunication = 0x8001;
constexpr DWORD kOutOfMemory = 0x8002;
constexpr DWORD kDriverException = 0x8003;
// Passes of the waits on a timed-out scanner and on an unknown error, 100 ms each.
constexpr int kMaxPasses = 1000;
// Messages dispatched in one pass of the recovery dialog, at most.
constexpr int kMaxMessagesPerPass = 1000;

constexpr UINT kTextNoCommunication = 356;
constexpr UINT kTextDriverException = 358;
constexpr UINT kTextScannerBusy = 301;

bool IsWia(HRESULT hr) { return (static_cast<DWORD>(hr) & 0x7FFF0000u) == 0x210000u; }

bool IsCommunicationFailure(HRESULT hr) { return hr == kWiaOffline || hr == kWiaCommunication || hr == kWiaBusy; }

// The recovery text of a status code, 0 for none (code 6 is decided by the caller).
UINT RecoveryTextOf(DWORD code, bool manualFeed) {
  switch (code) {
    case 2: return 412;
    case 3: return 404;
    case 4: return 401;
    case 5: return 411;
    case 6: return 414;
    case 7: return 402;
    case 15: return 403;
    case 28: return manualFeed ? 409 : 408;
    case 29: return 406;
    case 37: return 407;
    case 38: return 410;
    case 54: return 405;
    default: return 0;
  }
}

void Trace(const char* format, long value) {
  if (IsDebugTraceOn()) DebugTrace(format, value);
}

// Dispatches the messages waiting in the thread's queue.
void DispatchWaitingMessages() {
  MSG msg{};
  for (int i = 0; i < kMaxMessagesPerPass && PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE); ++i) {
    if (!AfxPumpMessage()) break;
  }
}

}  // namespace

TW_UINT16 CPelmo4700DataSource::ConditionOfStatus(DWORD status) {
  switch (status) {
    case 0: case 9: case 52: case 53:
      return TWCC_SUCCESS;
    case 1: case 2: case kNoCommunication:
      return TWCC_CHECKDEVICEONLINE;
    case 4: case 10: case 11: case 21: case 37:
      return TWCC_PAPERJAM;
    case 5:
      return kConditionInterlock;
    case 6:
      return TWCC_NOMEDIA;
    case 7:
      return TWCC_PAPERDOUBLEFEED;
    case kOutOfMemory:
      return TWCC_LOWMEMORY;
    case kDriverException:
      return TWCC_BUMMER;
    default:
      return TWCC_OPERATIONERROR;
  }
}


bool CPelmo4700DataSource::IsManualFeed() const {
  if (m_pWindowTable == nullptr) return false;
  const auto& head = *reinterpret_cast<const Escape::ScannerSettingsBlock*>(m_pWindowTable.get());
  const auto& first = *reinterpret_cast<const Escape::ScanWindowRecord*>(m_pWindowTable.get() + kSettingsHeaderSize);
  return head.windowCount > 0 && (first.documentFlags & 0x02) != 0;
}

TW_UINT16 CPelmo4700DataSource::PelmoToTWAINerror(HRESULT hr, std::string* message, DWORD* status) {
  if (IsDebugTraceOn())
    DebugTrace(" %s Param1=0x%X\r\n", "CPelmo4700DataSource::PelmoToTWAINerror", static_cast<unsigned>(hr));
  if (status != nullptr) *status = 0;
  if (hr == S_OK) return TWCC_SUCCESS;
  if (!IsWia(hr)) {
    if (message != nullptr) *message = LoadResString(kTextDriverException);
    return TWCC_BUMMER;
  }
  DWORD code = 0;
  if (hr == kWiaOffline || hr == kWiaCommunication) {
    code = kNoCommunication;
    if (message != nullptr) *message = LoadResString(kTextNoCommunication);
  } else if (hr == kWiaBusy) {
    code = 1;
    if (message != nullptr) *message = LoadResString(kTextScannerBusy);
  } else {
    HRESULT request = m_Device.GetScannerStatus(0, &code, message);
    if (FAILED(request)) {
      Trace("GetScannerStatus hResStat=%d\r\n", request);
      if (IsCommunicationFailure(request)) {
        if (message != nullptr) *message = LoadResString(kTextNoCommunication);
        return TWCC_CHECKDEVICEONLINE;
      }
      if (message != nullptr) *message = LoadResString(kTextDriverException);
      return TWCC_OPERATIONERROR;
    }
    code &= ~kFlagBits;
  }
  if (status != nullptr) *status = code;
  Trace("GetScannerStatus dwStat=%d\r\n", static_cast<long>(code));
  if (code == 28 && IsManualFeed() && message != nullptr) *message = LoadResString(IDS_FEEDER_NOT_MANUAL);
  return ConditionOfStatus(code);
}

bool CPelmo4700DataSource::GetErrorRecoveryText(DWORD code, std::string& message, std::string& recovery) {
  message = m_Device.GetStatusText(code);
  bool manualFeed = IsManualFeed();
  UINT text = RecoveryTextOf(code, manualFeed);
  if (text == 0) return false;
  if (code == 6 && !GetCurrentPelmo_HandleOutOfPaper()) return false;
  if (code == 28 && manualFeed) message = LoadResString(IDS_FEEDER_NOT_MANUAL);
  recovery = LoadResString(text);
  return GetCurrentPelmo_HandleScannerErrors();
}

bool CPelmo4700DataSource::IfShowErrorDialog() {
  if (GetCurrentIndicators()) return true;
  return m_pSettingsDlg != nullptr && m_pSettingsDlg->IsVisible();
}

HWND CPelmo4700DataSource::ProgressDialogParent() const {
  return m_pSettingsDlg != nullptr ? m_pSettingsDlg->GetSafeHwnd() : nullptr;
}

HWND CPelmo4700DataSource::ErrorDialogParent() const {
  if (m_pIndicators != nullptr && m_pIndicators->GetSafeHwnd() != nullptr) return m_pIndicators->GetSafeHwnd();
  return ProgressDialogParent();
}

bool CPelmo4700DataSource::DisplayErrorMessage(HRESULT hr) {
  std::unique_ptr<CErrorWindow> dialog = DataSourceUI().CreateErrorDialog(ErrorDialogParent());
  if (hr == S_OK) return false;
  std::string message;
  DWORD status = 0;
  TW_UINT16 cond = PelmoToTWAINerror(hr, &message, &status);
  const DWORD first = status;
  if (status != 7) m_Device.Scan(3);
  // The scanner is timing out: wait until it reports something else.
  if (IsWia(hr) && status == 27) {
    for (int pass = 0; pass < kMaxPasses && status == 27; ++pass) {
      HRESULT request = m_Device.GetScannerStatus(2, &status);
      if (FAILED(request)) {
        cond = PelmoToTWAINerror(request, &message);
        break;
      }
      cond = PelmoToTWAINerror(kWiaGeneralError, &message);
      Sleep(100);
    }
  }
  if (cond == TWCC_SUCCESS && status == 0) return true;
  if (IfShowErrorDialog()) {
    std::string recovery;
    if (IsWia(hr) && dialog != nullptr && GetErrorRecoveryText(status & ~kFlagBits, message, recovery)) {
      status = 1;
      for (;;) {
        dialog->ShowError(message, recovery, true);
        DispatchWaitingMessages();
        HRESULT request = m_Device.GetScannerStatus(2, &status, &message);
        for (int reread = 0; SUCCEEDED(request) && (status & ~kFlagBits) == 17 && reread < kMaxPasses; ++reread) {
          request = m_Device.GetScannerStatus(2, &status);
          Sleep(100);
        }
        if (FAILED(request)) {
          cond = PelmoToTWAINerror(request, &message);
          break;
        }
        if (status != 0 && !GetErrorRecoveryText(status & ~kFlagBits, message, recovery)) {
          cond = PelmoToTWAINerror(kWiaGeneralError, &message);
          break;
        }
        Sleep(100);
        if (!dialog->IsVisible() || status == 0) break;
      }
      if (!dialog->IsVisible()) {
        TW_UINT16 fresh = PelmoToTWAINerror(kWiaGeneralError, &message);
        dialog.reset();
        ThrowFailure(fresh, kFile, kDisplayError, __LINE__);
      }
      dialog->DestroyWindow();
      if (status == 0) return true;
    }
    // The message alone.
    if (((status & ~kStateFlags) != 0 || cond != TWCC_SUCCESS) && !(status == 6 && m_bScanRunning) &&
        dialog != nullptr)
      dialog->ShowErrorAndWait(message, std::string());
    // The operator accepted the multifeed at the scanner: the page stays.
    if (first == 7 && status == 0x4000 && cond == TWCC_SUCCESS) return false;
  }
  if (dialog != nullptr) dialog->DestroyWindow();
  if (cond != TWCC_SUCCESS) ThrowFailure(cond, kFile, kDisplayError, __LINE__);
  return true;
}
