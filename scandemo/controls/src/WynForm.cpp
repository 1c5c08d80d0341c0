// The forms-recognition control (window id 2207) wrapper.
#include "WynForm.h"

IMPLEMENT_WYN_CONTROL(CWynForm, "{FACE0300-000C-11CF-AFBE-00AA006B77CB}")

CString CWynForm::GetVersion() { return wyn::Get<CString>(this, 1, VT_BSTR); }
void CWynForm::SetAction(LONG value) { wyn::Put(this, 2, VTS_I4, value); }
void CWynForm::SetDialogPage(LONG value) { wyn::Put(this, 3, VTS_I4, value); }
LONG CWynForm::GetDialogResult() { return wyn::Get<LONG>(this, 5, VT_I4); }
BOOL CWynForm::GetDetectFront() { return wyn::Get<BOOL>(this, 6, VT_BOOL); }
void CWynForm::SetDetectFront(BOOL value) { wyn::Put(this, 6, VTS_BOOL, value); }
BOOL CWynForm::GetFormsAvailable() { return wyn::Get<BOOL>(this, 7, VT_BOOL); }
void CWynForm::SetErrorNumber(LONG value) { wyn::Put(this, 8, VTS_I4, value); }
CString CWynForm::GetErrorText() { return wyn::Get<CString>(this, 9, VT_BSTR); }
void CWynForm::SetIniFileName(LPCTSTR value) { wyn::Put(this, 10, VTS_BSTR, value); }
void CWynForm::SetIniSection(LPCTSTR value) { wyn::Put(this, 11, VTS_BSTR, value); }
void CWynForm::SetMasterFileName(LPCTSTR value) { wyn::Put(this, 12, VTS_BSTR, value); }
short CWynForm::GetFormCount() { return wyn::Get<short>(this, 13, VT_I2); }
float CWynForm::GetFormConfidence(short index) { return wyn::GetIndexed<float>(this, 14, VT_R4, index); }
float CWynForm::GetFormOffset(short index) { return wyn::GetIndexed<float>(this, 15, VT_R4, index); }
CString CWynForm::GetFormName(short index) { return wyn::GetIndexed<CString>(this, 17, VT_BSTR, index); }
BOOL CWynForm::GetDetectBack() { return wyn::Get<BOOL>(this, 20, VT_BOOL); }
void CWynForm::SetDetectBack(BOOL value) { wyn::Put(this, 20, VTS_BOOL, value); }
void CWynForm::SetMasterIndex(short value) { wyn::Put(this, 26, VTS_I2, value); }
short CWynForm::GetMasterCount() { return wyn::Get<short>(this, 27, VT_I2); }
void CWynForm::SetMasterSection(LPCTSTR value) { wyn::Put(this, 30, VTS_BSTR, value); }
LONG CWynForm::GetLink() { return wyn::Get<LONG>(this, 41, VT_I4); }
short CWynForm::GetFormPage(short index) { return wyn::GetIndexed<short>(this, 43, VT_I2, index); }
