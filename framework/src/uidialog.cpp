#include <exception>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneTrace.h"
#include "DataSource/CorvaneUIDialog.h"

namespace Corvane {

BEGIN_MESSAGE_MAP(CTWAINUIDialog, CDialog)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

void CTWAINUIDialog::OnOK() {
  try {
    if (m_bUIOnly)
      m_pDataSource->CloseDSOK();
    else
      m_pDataSource->XferReady();
  } catch (...) {
    // The data source has reported it; the dialog stays open for another try.
  }
}

void CTWAINUIDialog::OnClose() { m_pDataSource->CloseDSReq(); }

// Counts the handlers of the dialog on the stack; the last one to return deletes a released
// dialog.
class CTWAINModelessDialog::Busy {
 public:
  explicit Busy(CTWAINModelessDialog* dialog) : m_pDialog(dialog) { ++m_pDialog->m_nBusy; }
  ~Busy() {
    if (--m_pDialog->m_nBusy == 0 && m_pDialog->m_bReleased) delete m_pDialog;
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  CTWAINModelessDialog* m_pDialog;
};

LRESULT CTWAINModelessDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  Busy busy(this);
  try {
    return CDialog::WindowProc(message, wParam, lParam);
  } catch (const CTWAINException& e) {
    if (IsDebugTraceOn())
      DebugTrace("DS: exception in dialog message 0x%X: %s\n", message, e.GetMessage().c_str());
  } catch (const std::exception& e) {
    if (IsDebugTraceOn()) DebugTrace("DS: exception in dialog message 0x%X: %s\n", message, e.what());
  }
  return 0;
}

BOOL CTWAINModelessDialog::PreTranslateMessage(MSG* msg) {
  Busy busy(this);
  try {
    return CDialog::PreTranslateMessage(msg);
  } catch (const CTWAINException& e) {
    if (IsDebugTraceOn()) DebugTrace("DS: exception in dialog input: %s\n", e.GetMessage().c_str());
  } catch (const std::exception& e) {
    if (IsDebugTraceOn()) DebugTrace("DS: exception in dialog input: %s\n", e.what());
  }
  return TRUE;
}

void CTWAINModelessDialog::Release(CTWAINModelessDialog* dialog) {
  if (dialog == nullptr) return;
  detail::DestroyDialog(dialog);
  if (dialog->m_nBusy > 0)
    dialog->m_bReleased = true;
  else
    delete dialog;
}

namespace detail {

void ShowDialog(CDialog* dialog, bool show) {
  if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) dialog->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void DestroyDialog(CDialog* dialog) {
  if (dialog != nullptr && dialog->GetSafeHwnd() != nullptr) dialog->DestroyWindow();
}

bool PreTranslateDialogMessage(CDialog* dialog, void* message) {
  auto* msg = static_cast<MSG*>(message);
  HWND window = dialog != nullptr ? dialog->GetSafeHwnd() : nullptr;
  if (msg == nullptr || window == nullptr || msg->hwnd == nullptr) return false;
  if (msg->hwnd != window && !::IsChild(window, msg->hwnd)) return false;
  return CWnd::WalkPreTranslateTree(window, msg) != FALSE;
}

}  // namespace detail

namespace {
LONG WindowIdOfWindow(HWND window) { return GetWindowLongA(window, GWL_ID); }
}  // namespace

void UseWindowIdsOfWindows() { SetWindowIdLookup(WindowIdOfWindow); }

}  // namespace Corvane
