// The calibration tool's application object: runs the main dialog and ends with it.
#pragma once

#include "afx/afxwin.h"

class CvanticApp : public CWinApp {
 public:
  // The common controls, then the main dialog, modally; false ends the program when it closes.
  BOOL InitInstance() override;
};
