// The application object and the about box.
#include "vanticApp.h"

#include "afx/commctrl.h"
#include "vanticDlg.h"

BOOL CvanticApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  CvanticDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendDlgItemMessage(IDC_ABOUT_ICON, STM_SETICON,
                     reinterpret_cast<WPARAM>(::LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_PROGRAM))), 0);
  return TRUE;
}
