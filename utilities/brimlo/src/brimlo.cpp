#include "brimlo.h"

#include "brimloDlg.h"

CbrimloApp::CbrimloApp() = default;

BOOL CbrimloApp::InitInstance() {
  AfxEnableControlContainer();
  CbrimloDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
