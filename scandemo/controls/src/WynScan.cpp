// The scanner control (window ids 2200 and 2205) wrapper.
#include "WynScan.h"

IMPLEMENT_WYN_CONTROL(CWynScan, "{FACE0300-0008-11CF-AFBE-00AA006B77CB}")

CString CWynScan::GetVersion() { return wyn::Get<CString>(this, 1, VT_BSTR); }
void CWynScan::SetAction(LONG value) { wyn::Put(this, 3, VTS_I4, value); }
void CWynScan::SetResetMode(LONG value) { wyn::Put(this, 4, VTS_I4, value); }
void CWynScan::SetDialogPage(LONG value) { wyn::Put(this, 5, VTS_I4, value); }
void CWynScan::SetSourceKind(LONG value) { wyn::Put(this, 8, VTS_I4, value); }
LONG CWynScan::GetDialogResult() { return wyn::Get<LONG>(this, 11, VT_I4); }
void CWynScan::SetAllPages(LONG value) { wyn::Put(this, 12, VTS_I4, value); }
BOOL CWynScan::GetDuplex() { return wyn::Get<BOOL>(this, 29, VT_BOOL); }
LONG CWynScan::GetSide() { return wyn::Get<LONG>(this, 40, VT_I4); }
void CWynScan::SetSide(LONG value) { wyn::Put(this, 40, VTS_I4, value); }
LONG CWynScan::GetCompression() { return wyn::Get<LONG>(this, 53, VT_I4); }
void CWynScan::SetFileFormat(LPCTSTR value) { wyn::Put(this, 55, VTS_BSTR, value); }
CString CWynScan::GetFileFormatName(short index) { return wyn::GetIndexed<CString>(this, 56, VT_BSTR, index); }
CString CWynScan::GetFileType() { return wyn::Get<CString>(this, 59, VT_BSTR); }
void CWynScan::SetOption60(LONG value) { wyn::Put(this, 60, VTS_I4, value); }
void CWynScan::SetFallbackMode(LONG value) { wyn::Put(this, 61, VTS_I4, value); }
BOOL CWynScan::GetScannerOpen() { return wyn::Get<BOOL>(this, 66, VT_BOOL); }
void CWynScan::SetRegionEnable(BOOL value) { wyn::Put(this, 69, VTS_BOOL, value); }
void CWynScan::SetOption70(BOOL value) { wyn::Put(this, 70, VTS_BOOL, value); }
void CWynScan::SetRegionTop(float value) { wyn::Put(this, 71, VTS_R4, value); }
void CWynScan::SetRegionLeft(float value) { wyn::Put(this, 72, VTS_R4, value); }
void CWynScan::SetRegionWidth(float value) { wyn::Put(this, 73, VTS_R4, value); }
void CWynScan::SetRegionHeight(float value) { wyn::Put(this, 74, VTS_R4, value); }
void CWynScan::SetSideEnable(BOOL value) { wyn::Put(this, 77, VTS_BOOL, value); }
void CWynScan::SetRotation(LONG value) { wyn::Put(this, 78, VTS_I4, value); }
void CWynScan::SetIniFileName(LPCTSTR value) { wyn::Put(this, 79, VTS_BSTR, value); }
void CWynScan::SetIniSection(LPCTSTR value) { wyn::Put(this, 80, VTS_BSTR, value); }
void CWynScan::SetOption81(BOOL value) { wyn::Put(this, 81, VTS_BOOL, value); }
void CWynScan::SetFrontDisplay(LONG value) { wyn::Put(this, 82, VTS_I4, value); }
void CWynScan::SetBackDisplay(LONG value) { wyn::Put(this, 83, VTS_I4, value); }
void CWynScan::SetImgpLink(LONG value) { wyn::Put(this, 84, VTS_I4, value); }
void CWynScan::SetFormLink(LONG value) { wyn::Put(this, 85, VTS_I4, value); }
LONG CWynScan::GetErrorNumber() { return wyn::Get<LONG>(this, 86, VT_I4); }
void CWynScan::SetErrorNumber(LONG value) { wyn::Put(this, 86, VTS_I4, value); }
CString CWynScan::GetErrorText() { return wyn::Get<CString>(this, 87, VT_BSTR); }
void CWynScan::SetPageSource(LPCTSTR value) { wyn::Put(this, 88, VTS_BSTR, value); }
void CWynScan::SetPageSourceReady(short value) { wyn::Put(this, 91, VTS_I2, value); }
void CWynScan::SetImageFileName(LPCTSTR value) { wyn::Put(this, 96, VTS_BSTR, value); }
LONG CWynScan::GetImageSize() { return wyn::Get<LONG>(this, 98, VT_I4); }
short CWynScan::GetImageWidth() { return wyn::Get<short>(this, 99, VT_I2); }
short CWynScan::GetImageHeight() { return wyn::Get<short>(this, 100, VT_I2); }
void CWynScan::SetOption108(BOOL value) { wyn::Put(this, 108, VTS_BOOL, value); }
CString CWynScan::GetScannerName() { return wyn::Get<CString>(this, 112, VT_BSTR); }
void CWynScan::SetScannerName(LPCTSTR value) { wyn::Put(this, 112, VTS_BSTR, value); }
CString CWynScan::GetScannerListName(short index) { return wyn::GetIndexed<CString>(this, 114, VT_BSTR, index); }
LONG CWynScan::GetXResolution() { return wyn::Get<LONG>(this, 164, VT_I4); }
LONG CWynScan::GetYResolution() { return wyn::Get<LONG>(this, 165, VT_I4); }
