// The wrapper of the image-view control (window ids 2202, 2203, 2204).
#pragma once

#include "WynControl.h"

class CWynView : public CWnd {
  DECLARE_WYN_CONTROL(CWynView)

 public:
  void SetImageCommand(LONG value);
  void SetOption19(LONG value);
  void SetOption20(LONG value);
  void SetOption21(short value);
  void SetOption28(BOOL value);
  void SetOption30(BOOL value);
  CString GetImageFile();
  void SetImageFile(LPCTSTR value);
  void SetOption32(BOOL value);
  void SetOption33(BOOL value);
  void SetOption34(BOOL value);
  short GetZoomDenominator();
  void SetZoomDenominator(short value);
  short GetZoomNumerator();
  void SetZoomNumerator(short value);
  void SetOption41(BOOL value);
  CString GetVersion();
  short GetScrollX();
  void SetScrollX(short value);
  void SetXSaturation(BOOL value);
  short GetScrollY();
  void SetScrollY(short value);
  void SetYSaturation(BOOL value);
  void SetOption51(short value);
  void SetCurrentObject(short value);
  short GetObjectCount();
  void SetObjectColor(LONG value);
  void SetOption65(LONG value);
  void SetObjectColor2(LONG value);
  float GetObjectHeight();
  void SetObjectHeight(float value);
  float GetObjectWidth();
  void SetObjectWidth(float value);
  float GetObjectTop();
  void SetObjectTop(float value);
  float GetObjectLeft();
  void SetObjectLeft(float value);
  void SetObjectType(LONG value);
  void SetObjectCommand(LONG value);
  short GetImageWidth();
  short GetImageHeight();
  short GetDisplayWidth();
  short GetDisplayHeight();
  LONG GetDisplayHandle();
  void SetBackColor(LONG value);
  void Refresh();
};
