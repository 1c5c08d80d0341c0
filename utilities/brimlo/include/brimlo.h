// The flash tool's application object: it runs the main dialog and ends with it.
#pragma once

#include "afx/afxwin.h"

class CbrimloApp : public CWinApp {
 public:
  CbrimloApp();
  // Enables the hosting of controls, runs the main dialog modally and returns FALSE, so that the
  // program ends when the dialog closes.
  BOOL InitInstance() override;
  // The program's exit code: 1 when the last flash of the run failed, else 0.
  int ExitInstance() override;

 private:
  int m_nExitCode = 0;
};
