#include "brimlo.h"

#include "brimloDlg.h"

CbrimloApp::CbrimloApp() = default;

BOOL CbrimloApp::InitInstance() {
  AfxEnableControlContainer();
  CbrimloDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  m_nExitCode = dlg.m_bFlashFailed ? 1 : 0;
  return FALSE;
}

int CbrimloApp::ExitInstance() {
  CWinApp::ExitInstance();
  return m_nExitCode;
}
