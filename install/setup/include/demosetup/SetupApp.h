// The installer program: runs its dialog modally and ends. Exit code 0 when the dialog closed with
// OK (a complete installation, or the silent run that found a newer version installed), 1 otherwise.
#pragma once

#include <memory>

#include "afx/afxwin.h"
#include "demosetup/SetupDlg.h"

class CSetupApp : public CWinApp {
 public:
  CSetupApp();
  ~CSetupApp() override;
  BOOL InitInstance() override;
  int ExitInstance() override;

  INT_PTR DialogResult() const { return m_nResult; }

 private:
  INT_PTR m_nResult = -1;
};
