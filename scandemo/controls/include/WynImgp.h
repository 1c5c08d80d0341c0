// The wrapper of the image-processing control (window id 2201).
#pragma once

#include "WynControl.h"

class CWynImgp : public CWnd {
  DECLARE_WYN_CONTROL(CWynImgp)

 public:
  CString GetVersion();
  void SetAction(LONG value);
  void SetDialogPage(LONG value);
  LONG GetDialogResult();
  void SetIniFileName(LPCTSTR value);
  void SetIniSection(LPCTSTR value);
  BOOL GetBarCodeDetect();
  void SetBarCodeDetect(BOOL value);
  BOOL GetBarCodeAvailable();
  BOOL GetImageFilterEnable();
  void SetImageFilterEnable(BOOL value);
  BOOL GetImageFilterAvailable();
  BOOL GetPatchCodeDetect();
  void SetPatchCodeDetect(BOOL value);
  BOOL GetPatchCodeAvailable();
  BOOL GetDeskewCorrect();
  void SetDeskewCorrect(BOOL value);
  BOOL GetDeskewAvailable();
  BOOL GetDeskewEnable();
  void SetDeskewEnable(BOOL value);
  BOOL GetDespeckleEnable();
  void SetDespeckleEnable(BOOL value);
  BOOL GetDespeckleAvailable();
  BOOL GetBlackBorderRemove();
  void SetBlackBorderRemove(BOOL value);
  BOOL GetBlackBorderAvailable();
  BOOL GetStreakRemove();
  void SetStreakRemove(BOOL value);
  BOOL GetStreakAvailable();
  BOOL GetDeshadeDetect();
  void SetDeshadeDetect(BOOL value);
  BOOL GetDeshadeAvailable();
  BOOL GetDeshadeCorrect();
  void SetDeshadeCorrect(BOOL value);
  BOOL GetHorzLineDetect();
  void SetHorzLineDetect(BOOL value);
  BOOL GetHorzLineAvailable();
  BOOL GetVertLineDetect();
  void SetVertLineDetect(BOOL value);
  BOOL GetVertLineAvailable();
  void SetErrorNumber(LONG value);
  CString GetErrorText();
  float GetDeskewAngle();
  LONG GetDespeckleRemoved();
  short GetPatchCodeRead();
  short GetBarCodeCount();
  CString GetBarCodeValue(short index);
  short GetBarCodeY(short index);
  short GetBarCodeX(short index);
  short GetBarCodeType(short index);
  short GetDeshadeCount();
  short GetHorzLineCount();
  short GetVertLineCount();
  LONG GetLink();
};
