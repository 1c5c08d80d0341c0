// The remover's application: runs its dialog once. The exit code is 0 after a complete removal,
// 1 otherwise (cancelled, or a removal that failed).
#pragma once

#include "afx/afxwin.h"

class CDorpelApp : public CWinApp {
 public:
  CDorpelApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  int m_nExitCode = 1;
};
