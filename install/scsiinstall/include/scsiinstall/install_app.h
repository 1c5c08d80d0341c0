// The program: the silent decision, the system and administrator checks, the single copy, and
// the main dialog. Its exit code is 0 after a complete installation, 1 otherwise.
#pragma once

#include <memory>

#include "afx/afxwin.h"
#include "scsiinstall/install_dlg.h"

class CInstallApp : public CWinApp {
 public:
  CInstallApp();
  ~CInstallApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  bool Silent() const { return m_bSilent; }
  bool Win2000() const { return m_bWin2000; }
  CInstallDlg* Dialog() const { return m_pDlg.get(); }

 private:
  bool IsAdministrator() const;
  void EnableShutdownPrivilege() const;

  bool m_bSilent = false;
  bool m_bWin2000 = false;
  std::unique_ptr<CInstallDlg> m_pDlg;
};
