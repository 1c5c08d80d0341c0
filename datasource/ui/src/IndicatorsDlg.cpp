#include "IndicatorsDlg.h"

#include <cstring>

#include "LoadResString.h"
#include "afx/afxapp.h"

namespace {
constexpr int kStatusId = 1019;
constexpr int kAppNameId = 1124;
constexpr UINT kWaitingForPaper = 10036;
}  // namespace

const afx::DialogTemplate& CIndicatorsDlg::Template() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK,
      .cx = 208,
      .cy = 52,
      .caption = u"<Scanner Name Appears Here>",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"<Scanner Status Appears Here >", kStatusId, SS_LEFT, 7, 7, 194, 9},
          {u"Static", u"<App Name Appears Here>", kAppNameId, SS_LEFT, 7, 18, 194, 9},
          {u"Button", u"&Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 79, 32, 50, 14},
      }};
  return t;
}

std::string IdentityProductName(const TW_IDENTITY& identity) {
  const char* name = identity.ProductName;
  const void* end = std::memchr(name, 0, sizeof identity.ProductName);
  size_t length = end != nullptr ? static_cast<size_t>(static_cast<const char*>(end) - name) : sizeof identity.ProductName;
  return std::string(name, length);
}

bool PumpWaitingMessages() {
  MSG msg{};
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return false;
    if (!AfxPumpMessage()) return false;
  }
  return true;
}

CIndicatorsDlg::CIndicatorsDlg(const TW_IDENTITY& application, CWnd* parent)
    : CDialog(IDD, parent), m_ProductName(IdentityProductName(application)), m_hParent(AfxGetSafeHwnd(parent)) {}

void CIndicatorsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kStatusId, m_Status);
  DDX_Control(dx, kAppNameId, m_AppName);
}

BOOL CIndicatorsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);
  if (m_hParent != nullptr && ::IsWindow(m_hParent)) ::EnableWindow(m_hParent, FALSE);
  CenterWindow();
  m_AppName.SetWindowText(m_ProductName.c_str());
  m_Status.SetWindowText(LoadResString(kWaitingForPaper).c_str());
  return TRUE;
}

void CIndicatorsDlg::SetStatusText(const std::string& text) {
  if (m_Status.GetSafeHwnd() == nullptr) return;
  CString current;
  m_Status.GetWindowText(current);
  if (text == static_cast<LPCTSTR>(current)) return;
  m_Status.SetWindowText(text.c_str());
}

void CIndicatorsDlg::PumpMessages() {
  PumpWaitingMessages();
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) BringWindowToTop();
}

BOOL CIndicatorsDlg::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    OnCancel();
    return TRUE;
  }
  if (msg->message == WM_SYSKEYDOWN && msg->wParam == 'C' && (msg->lParam & (1 << 29)) != 0 &&
      ::GetActiveWindow() == m_hWnd) {
    OnCancel();
    return TRUE;
  }
  // The dialog takes no text: a plain character (C among them, which the dialog's navigation
  // would take for the Cancel button's mnemonic) must not cancel a scan.
  if (msg->message == WM_CHAR) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

BOOL CIndicatorsDlg::DestroyWindow() {
  if (m_hParent != nullptr && ::IsWindow(m_hParent)) ::EnableWindow(m_hParent, TRUE);
  return CDialog::DestroyWindow();
}
