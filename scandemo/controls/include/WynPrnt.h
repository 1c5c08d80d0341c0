// The wrapper of the print control (window id 2206).
#pragma once

#include "WynControl.h"

class CWynPrnt : public CWnd {
  DECLARE_WYN_CONTROL(CWynPrnt)

 public:
  CString GetVersion();
  void SetAction(LONG value);
  void SetSetupOption(LONG value);
  void SetOption15(LONG value);
  LONG GetSetupResult();
  void SetJobTitle(LPCTSTR value);
  void SetOption23(BOOL value);
  void SetOption24(BOOL value);
  void SetPrintFile(LPCTSTR value);
  void SetPrintFileReady(short value);
};
