// The "Please wait ..." dialog.
#include "PleaseWaitDialog.h"

#include "WynLng.h"
#include "WynUtil.h"
#include "ZYXResources.h"

namespace {

// The dialog procedure has no object of its own: the language manager of the dialog shown last.
CWynLng* g_language = nullptr;

INT_PTR PleaseWaitProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    RECT r{0, 0, 0, 0};
    GetWindowRect(dialog, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, GetWorkAreaLeft() + (GetWorkAreaWidth() - width) / 2,
                 GetWorkAreaTop() + (GetWorkAreaHeight() - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    char text[1024];
    if (g_language != nullptr && g_language->GetText(IDC_PLEASE_WAIT_TEXT, text, sizeof text) > 0)
      SetDlgItemTextA(dialog, IDC_PLEASE_WAIT_TEXT, text);
  } else if (message == WM_NCACTIVATE && wParam == FALSE) {
    HWND owner = GetWindow(dialog, GW_OWNER);
    DestroyWindow(dialog);
    if (owner != nullptr) UpdateWindow(owner);
  }
  return FALSE;
}

}  // namespace

CPleaseWaitDialog::CPleaseWaitDialog(HWND owner, CWynLng* language) : m_hOwner(owner) {
  g_language = language;
  m_hPreviousCursor = SetCursor(nullptr);
  m_hDialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PLEASE_WAIT), owner,
                                 PleaseWaitProc, 0);
  if (m_hDialog != nullptr) {
    ShowWindow(m_hDialog, SW_SHOW);
    UpdateWindow(m_hDialog);
  }
}

CPleaseWaitDialog::~CPleaseWaitDialog() {
  if (m_hDialog != nullptr && IsWindow(m_hDialog)) DestroyWindow(m_hDialog);
  if (m_hOwner != nullptr) SendMessageA(m_hOwner, WM_ACTIVATE, WA_ACTIVE, 0);
  SetCursor(m_hPreviousCursor);
}

HWND CPleaseWaitDialog::GetWindow() const { return m_hDialog != nullptr && IsWindow(m_hDialog) ? m_hDialog : nullptr; }
