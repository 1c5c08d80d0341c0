#include "demosetup/SetupApp.h"

CSetupApp::CSetupApp() : CWinApp("Setup") {}

CSetupApp::~CSetupApp() = default;

BOOL CSetupApp::InitInstance() {
  // The 3-D look of the controls is the window layer's own.
  CSetupDlg dialog(CSetupDlg::ToolkitSettingsPath(), CSetupDlg::SettingsPath());
  m_pMainWnd = &dialog;
  m_nResult = dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

int CSetupApp::ExitInstance() {
  CWinApp::ExitInstance();
  return m_nResult == IDOK ? 0 : 1;
}
