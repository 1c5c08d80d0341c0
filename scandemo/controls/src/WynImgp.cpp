// The image-processing control (window id 2201) wrapper.
#include "WynImgp.h"

IMPLEMENT_WYN_CONTROL(CWynImgp, "{FACE0300-0004-11CF-AFBE-00AA006B77CB}")

CString CWynImgp::GetVersion() { return wyn::Get<CString>(this, 1, VT_BSTR); }
void CWynImgp::SetAction(LONG value) { wyn::Put(this, 2, VTS_I4, value); }
void CWynImgp::SetDialogPage(LONG value) { wyn::Put(this, 3, VTS_I4, value); }
LONG CWynImgp::GetDialogResult() { return wyn::Get<LONG>(this, 6, VT_I4); }
void CWynImgp::SetIniFileName(LPCTSTR value) { wyn::Put(this, 7, VTS_BSTR, value); }
void CWynImgp::SetIniSection(LPCTSTR value) { wyn::Put(this, 8, VTS_BSTR, value); }
BOOL CWynImgp::GetBarCodeDetect() { return wyn::Get<BOOL>(this, 9, VT_BOOL); }
void CWynImgp::SetBarCodeDetect(BOOL value) { wyn::Put(this, 9, VTS_BOOL, value); }
BOOL CWynImgp::GetBarCodeAvailable() { return wyn::Get<BOOL>(this, 10, VT_BOOL); }
BOOL CWynImgp::GetImageFilterEnable() { return wyn::Get<BOOL>(this, 26, VT_BOOL); }
void CWynImgp::SetImageFilterEnable(BOOL value) { wyn::Put(this, 26, VTS_BOOL, value); }
BOOL CWynImgp::GetImageFilterAvailable() { return wyn::Get<BOOL>(this, 27, VT_BOOL); }
BOOL CWynImgp::GetPatchCodeDetect() { return wyn::Get<BOOL>(this, 29, VT_BOOL); }
void CWynImgp::SetPatchCodeDetect(BOOL value) { wyn::Put(this, 29, VTS_BOOL, value); }
BOOL CWynImgp::GetPatchCodeAvailable() { return wyn::Get<BOOL>(this, 30, VT_BOOL); }
BOOL CWynImgp::GetDeskewCorrect() { return wyn::Get<BOOL>(this, 34, VT_BOOL); }
void CWynImgp::SetDeskewCorrect(BOOL value) { wyn::Put(this, 34, VTS_BOOL, value); }
BOOL CWynImgp::GetDeskewAvailable() { return wyn::Get<BOOL>(this, 35, VT_BOOL); }
BOOL CWynImgp::GetDeskewEnable() { return wyn::Get<BOOL>(this, 36, VT_BOOL); }
void CWynImgp::SetDeskewEnable(BOOL value) { wyn::Put(this, 36, VTS_BOOL, value); }
BOOL CWynImgp::GetDespeckleEnable() { return wyn::Get<BOOL>(this, 46, VT_BOOL); }
void CWynImgp::SetDespeckleEnable(BOOL value) { wyn::Put(this, 46, VTS_BOOL, value); }
BOOL CWynImgp::GetDespeckleAvailable() { return wyn::Get<BOOL>(this, 47, VT_BOOL); }
BOOL CWynImgp::GetBlackBorderRemove() { return wyn::Get<BOOL>(this, 50, VT_BOOL); }
void CWynImgp::SetBlackBorderRemove(BOOL value) { wyn::Put(this, 50, VTS_BOOL, value); }
BOOL CWynImgp::GetBlackBorderAvailable() { return wyn::Get<BOOL>(this, 51, VT_BOOL); }
BOOL CWynImgp::GetStreakRemove() { return wyn::Get<BOOL>(this, 53, VT_BOOL); }
void CWynImgp::SetStreakRemove(BOOL value) { wyn::Put(this, 53, VTS_BOOL, value); }
BOOL CWynImgp::GetStreakAvailable() { return wyn::Get<BOOL>(this, 54, VT_BOOL); }
BOOL CWynImgp::GetDeshadeDetect() { return wyn::Get<BOOL>(this, 56, VT_BOOL); }
void CWynImgp::SetDeshadeDetect(BOOL value) { wyn::Put(this, 56, VTS_BOOL, value); }
BOOL CWynImgp::GetDeshadeAvailable() { return wyn::Get<BOOL>(this, 57, VT_BOOL); }
BOOL CWynImgp::GetDeshadeCorrect() { return wyn::Get<BOOL>(this, 58, VT_BOOL); }
void CWynImgp::SetDeshadeCorrect(BOOL value) { wyn::Put(this, 58, VTS_BOOL, value); }
BOOL CWynImgp::GetHorzLineDetect() { return wyn::Get<BOOL>(this, 65, VT_BOOL); }
void CWynImgp::SetHorzLineDetect(BOOL value) { wyn::Put(this, 65, VTS_BOOL, value); }
BOOL CWynImgp::GetHorzLineAvailable() { return wyn::Get<BOOL>(this, 66, VT_BOOL); }
BOOL CWynImgp::GetVertLineDetect() { return wyn::Get<BOOL>(this, 74, VT_BOOL); }
void CWynImgp::SetVertLineDetect(BOOL value) { wyn::Put(this, 74, VTS_BOOL, value); }
BOOL CWynImgp::GetVertLineAvailable() { return wyn::Get<BOOL>(this, 75, VT_BOOL); }
void CWynImgp::SetErrorNumber(LONG value) { wyn::Put(this, 83, VTS_I4, value); }
CString CWynImgp::GetErrorText() { return wyn::Get<CString>(this, 84, VT_BSTR); }
float CWynImgp::GetDeskewAngle() { return wyn::Get<float>(this, 93, VT_R4); }
LONG CWynImgp::GetDespeckleRemoved() { return wyn::Get<LONG>(this, 94, VT_I4); }
short CWynImgp::GetPatchCodeRead() { return wyn::Get<short>(this, 95, VT_I2); }
short CWynImgp::GetBarCodeCount() { return wyn::Get<short>(this, 97, VT_I2); }
CString CWynImgp::GetBarCodeValue(short index) { return wyn::GetIndexed<CString>(this, 98, VT_BSTR, index); }
short CWynImgp::GetBarCodeY(short index) { return wyn::GetIndexed<short>(this, 99, VT_I2, index); }
short CWynImgp::GetBarCodeX(short index) { return wyn::GetIndexed<short>(this, 100, VT_I2, index); }
short CWynImgp::GetBarCodeType(short index) { return wyn::GetIndexed<short>(this, 101, VT_I2, index); }
short CWynImgp::GetDeshadeCount() { return wyn::Get<short>(this, 102, VT_I2); }
short CWynImgp::GetHorzLineCount() { return wyn::Get<short>(this, 108, VT_I2); }
short CWynImgp::GetVertLineCount() { return wyn::Get<short>(this, 113, VT_I2); }
LONG CWynImgp::GetLink() { return wyn::Get<LONG>(this, 127, VT_I4); }
