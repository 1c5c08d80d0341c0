// The wrapper of the scanner control (window ids 2200 and 2205).
#pragma once

#include "WynControl.h"

class CWynScan : public CWnd {
  DECLARE_WYN_CONTROL(CWynScan)

 public:
  CString GetVersion();
  void SetAction(LONG value);
  void SetResetMode(LONG value);
  void SetDialogPage(LONG value);
  void SetSourceKind(LONG value);
  LONG GetDialogResult();
  void SetAllPages(LONG value);
  BOOL GetDuplex();
  LONG GetSide();
  void SetSide(LONG value);
  LONG GetCompression();
  void SetFileFormat(LPCTSTR value);
  CString GetFileFormatName(short index);
  CString GetFileType();
  void SetOption60(LONG value);
  void SetFallbackMode(LONG value);
  BOOL GetScannerOpen();
  void SetRegionEnable(BOOL value);
  void SetOption70(BOOL value);
  void SetRegionTop(float value);
  void SetRegionLeft(float value);
  void SetRegionWidth(float value);
  void SetRegionHeight(float value);
  void SetSideEnable(BOOL value);
  void SetRotation(LONG value);
  void SetIniFileName(LPCTSTR value);
  void SetIniSection(LPCTSTR value);
  void SetOption81(BOOL value);
  void SetFrontDisplay(LONG value);
  void SetBackDisplay(LONG value);
  void SetImgpLink(LONG value);
  void SetFormLink(LONG value);
  LONG GetErrorNumber();
  void SetErrorNumber(LONG value);
  CString GetErrorText();
  void SetPageSource(LPCTSTR value);
  void SetPageSourceReady(short value);
  void SetImageFileName(LPCTSTR value);
  LONG GetImageSize();
  short GetImageWidth();
  short GetImageHeight();
  void SetOption108(BOOL value);
  CString GetScannerName();
  void SetScannerName(LPCTSTR value);
  CString GetScannerListName(short index);
  LONG GetXResolution();
  LONG GetYResolution();
};
