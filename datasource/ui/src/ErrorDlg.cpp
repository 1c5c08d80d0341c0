#include "ErrorDlg.h"

#include "IndicatorsDlg.h"
#include "LoadResString.h"
#include "afx/afxapp.h"
#include "win32/time.h"

namespace {
constexpr int kTitleId = 1101;
constexpr int kDetailId = 1102;
constexpr UINT kCancelText = 400;
}  // namespace

const afx::DialogTemplate& CErrorDlg::Template() {
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK,
      .cx = 251,
      .cy = 63,
      .caption = u"Scanner Error",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Button", u"", -1, BS_GROUPBOX, 7, 3, 237, 38},
          {u"Static", u"", kTitleId, SS_LEFT, 14, 12, 223, 9},
          {u"Static", u"", kDetailId, SS_LEFT, 14, 23, 223, 16},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 194, 44, 50, 14},
      }};
  return t;
}

CErrorDlg::CErrorDlg(CWnd* parent) : CDialog(IDD, parent), m_hParent(AfxGetSafeHwnd(parent)) {}

CErrorDlg::~CErrorDlg() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

void CErrorDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kTitleId, m_Title);
  DDX_Control(dx, kDetailId, m_Detail);
  DDX_Control(dx, IDOK, m_Button);
}

BOOL CErrorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);
  if (m_hParent != nullptr && ::IsWindow(m_hParent)) ::EnableWindow(m_hParent, FALSE);
  if (CFont* font = m_Title.GetFont()) {
    LOGFONT bold{};
    font->GetLogFont(&bold);
    bold.lfWeight = FW_BOLD;
    if (m_BoldFont.CreateFontIndirect(&bold)) m_Title.SetFont(&m_BoldFont);
  }
  m_Title.SetWindowText(m_TitleText.c_str());
  m_Detail.SetWindowText(m_DetailText.c_str());
  if (m_bCancelCaption) m_Button.SetWindowText(LoadResString(kCancelText).c_str());
  return TRUE;
}

void CErrorDlg::ShowError(const std::string& title, const std::string& detail, bool cancelCaption) {
  m_TitleText = title;
  m_DetailText = detail;
  m_bCancelCaption = cancelCaption;
  if (m_hWnd != nullptr) {
    m_Title.SetWindowText(m_TitleText.c_str());
    m_Detail.SetWindowText(m_DetailText.c_str());
  } else if (!Create(IDD, m_hParent != nullptr && ::IsWindow(m_hParent) ? CWnd::FromHandle(m_hParent) : nullptr)) {
    return;
  }
  ShowWindow(SW_SHOW);
}

void CErrorDlg::ShowErrorAndWait(const std::string& title, const std::string& detail) {
  ShowError(title, detail, false);
  while (IsShown()) {
    if (!PumpWaitingMessages()) return;  // the application is quitting: its loop takes the quit
    if (!IsShown()) return;
    ::Sleep(10);
  }
}

BOOL CErrorDlg::DestroyWindow() {
  if (m_hParent != nullptr && ::IsWindow(m_hParent)) ::EnableWindow(m_hParent, TRUE);
  BOOL destroyed = m_hWnd != nullptr ? CDialog::DestroyWindow() : FALSE;
  m_BoldFont.DeleteObject();
  return destroyed;
}
