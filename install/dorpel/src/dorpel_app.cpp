#include "dorpel/dorpel_app.h"

#include "dorpel/dorpel_dlg.h"

CDorpelApp::CDorpelApp() : CWinApp("Dorpel") {}

BOOL CDorpelApp::InitInstance() {
  // The 3-D look of the controls is the window layer's own.
  CDorpelDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  m_nExitCode = dlg.GetOutcome() == CDorpelDlg::Outcome::Removed ? 0 : 1;
  return FALSE;
}

int CDorpelApp::ExitInstance() {
  CWinApp::ExitInstance();
  return m_nExitCode;
}
