// The wrapper of the forms-recognition control (window id 2207).
#pragma once

#include "WynControl.h"

class CWynForm : public CWnd {
  DECLARE_WYN_CONTROL(CWynForm)

 public:
  CString GetVersion();
  void SetAction(LONG value);
  void SetDialogPage(LONG value);
  LONG GetDialogResult();
  BOOL GetDetectFront();
  void SetDetectFront(BOOL value);
  BOOL GetFormsAvailable();
  void SetErrorNumber(LONG value);
  CString GetErrorText();
  void SetIniFileName(LPCTSTR value);
  void SetIniSection(LPCTSTR value);
  void SetMasterFileName(LPCTSTR value);
  short GetFormCount();
  float GetFormConfidence(short index);
  float GetFormOffset(short index);
  CString GetFormName(short index);
  BOOL GetDetectBack();
  void SetDetectBack(BOOL value);
  void SetMasterIndex(short value);
  short GetMasterCount();
  void SetMasterSection(LPCTSTR value);
  LONG GetLink();
  short GetFormPage(short index);
};
