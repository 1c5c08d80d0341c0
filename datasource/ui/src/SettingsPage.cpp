#include "SettingsPage.h"

#include "SettingsDlg.h"

BEGIN_MESSAGE_MAP(CSettingsPage, CDialog)
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CSettingsPage::CSettingsPage(UINT templateId, CSettingsDlg* settings)
    : CDialog(templateId, settings), m_pSettingsDlg(settings), m_nTemplateId(templateId) {}

CSettingsPage::~CSettingsPage() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
  delete m_pToolTip;
}

CPelmo4700DataSource* CSettingsPage::GetDataSource() const { return m_pSettingsDlg->m_pDataSource; }

BOOL CSettingsPage::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);
  m_pToolTip = new CToolTipCtrl;
  if (m_pToolTip->Create(this)) {
    m_pToolTip->Activate(TRUE);
  } else {
    delete m_pToolTip;
    m_pToolTip = nullptr;
  }
  return TRUE;
}

BOOL CSettingsPage::PreTranslateMessage(MSG* msg) {
  if (m_pToolTip != nullptr && m_pToolTip->GetSafeHwnd() != nullptr) m_pToolTip->RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

void CSettingsPage::OnOK() { m_pSettingsDlg->OnScan(); }

void CSettingsPage::OnCancel() { m_pSettingsDlg->OnCancel(); }

void CSettingsPage::OnShowWindow(BOOL show, UINT status) {
  CDialog::OnShowWindow(show, status);
  if (show)
    RefreshPage();
  else
    CommitEdits();
}

afx::DialogTemplate PageTemplate(short cx, short cy) {
  afx::DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT | DS_3DLOOK;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.cx = cx;
  t.cy = cy;
  t.fontFace = u"MS Shell Dlg";
  t.pointSize = 8;
  return t;
}
