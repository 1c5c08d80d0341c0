// The image-view control (window ids 2202, 2203, 2204) wrapper.
#include "WynView.h"

IMPLEMENT_WYN_CONTROL(CWynView, "{FACE0300-0000-11CF-AFBE-00AA006B77CB}")

void CWynView::SetImageCommand(LONG value) { wyn::Put(this, 17, VTS_I4, value); }
void CWynView::SetOption19(LONG value) { wyn::Put(this, 19, VTS_I4, value); }
void CWynView::SetOption20(LONG value) { wyn::Put(this, 20, VTS_I4, value); }
void CWynView::SetOption21(short value) { wyn::Put(this, 21, VTS_I2, value); }
void CWynView::SetOption28(BOOL value) { wyn::Put(this, 28, VTS_BOOL, value); }
void CWynView::SetOption30(BOOL value) { wyn::Put(this, 30, VTS_BOOL, value); }
CString CWynView::GetImageFile() { return wyn::Get<CString>(this, 31, VT_BSTR); }
void CWynView::SetImageFile(LPCTSTR value) { wyn::Put(this, 31, VTS_BSTR, value); }
void CWynView::SetOption32(BOOL value) { wyn::Put(this, 32, VTS_BOOL, value); }
void CWynView::SetOption33(BOOL value) { wyn::Put(this, 33, VTS_BOOL, value); }
void CWynView::SetOption34(BOOL value) { wyn::Put(this, 34, VTS_BOOL, value); }
short CWynView::GetZoomDenominator() { return wyn::Get<short>(this, 39, VT_I2); }
void CWynView::SetZoomDenominator(short value) { wyn::Put(this, 39, VTS_I2, value); }
short CWynView::GetZoomNumerator() { return wyn::Get<short>(this, 40, VT_I2); }
void CWynView::SetZoomNumerator(short value) { wyn::Put(this, 40, VTS_I2, value); }
void CWynView::SetOption41(BOOL value) { wyn::Put(this, 41, VTS_BOOL, value); }
CString CWynView::GetVersion() { return wyn::Get<CString>(this, 44, VT_BSTR); }
short CWynView::GetScrollX() { return wyn::Get<short>(this, 45, VT_I2); }
void CWynView::SetScrollX(short value) { wyn::Put(this, 45, VTS_I2, value); }
void CWynView::SetXSaturation(BOOL value) { wyn::Put(this, 46, VTS_BOOL, value); }
short CWynView::GetScrollY() { return wyn::Get<short>(this, 47, VT_I2); }
void CWynView::SetScrollY(short value) { wyn::Put(this, 47, VTS_I2, value); }
void CWynView::SetYSaturation(BOOL value) { wyn::Put(this, 48, VTS_BOOL, value); }
void CWynView::SetOption51(short value) { wyn::Put(this, 51, VTS_I2, value); }
void CWynView::SetCurrentObject(short value) { wyn::Put(this, 57, VTS_I2, value); }
short CWynView::GetObjectCount() { return wyn::Get<short>(this, 58, VT_I2); }
void CWynView::SetObjectColor(LONG value) { wyn::Put(this, 64, VTS_I4, value); }
void CWynView::SetOption65(LONG value) { wyn::Put(this, 65, VTS_I4, value); }
void CWynView::SetObjectColor2(LONG value) { wyn::Put(this, 66, VTS_I4, value); }
float CWynView::GetObjectHeight() { return wyn::Get<float>(this, 68, VT_R4); }
void CWynView::SetObjectHeight(float value) { wyn::Put(this, 68, VTS_R4, value); }
float CWynView::GetObjectWidth() { return wyn::Get<float>(this, 69, VT_R4); }
void CWynView::SetObjectWidth(float value) { wyn::Put(this, 69, VTS_R4, value); }
float CWynView::GetObjectTop() { return wyn::Get<float>(this, 70, VT_R4); }
void CWynView::SetObjectTop(float value) { wyn::Put(this, 70, VTS_R4, value); }
float CWynView::GetObjectLeft() { return wyn::Get<float>(this, 71, VT_R4); }
void CWynView::SetObjectLeft(float value) { wyn::Put(this, 71, VTS_R4, value); }
void CWynView::SetObjectType(LONG value) { wyn::Put(this, 73, VTS_I4, value); }
void CWynView::SetObjectCommand(LONG value) { wyn::Put(this, 77, VTS_I4, value); }
short CWynView::GetImageWidth() { return wyn::Get<short>(this, 80, VT_I2); }
short CWynView::GetImageHeight() { return wyn::Get<short>(this, 81, VT_I2); }
short CWynView::GetDisplayWidth() { return wyn::Get<short>(this, 82, VT_I2); }
short CWynView::GetDisplayHeight() { return wyn::Get<short>(this, 83, VT_I2); }
LONG CWynView::GetDisplayHandle() { return wyn::Get<LONG>(this, 85, VT_I4); }
void CWynView::SetBackColor(LONG value) { wyn::Put(this, -501, VTS_I4, value); }
void CWynView::Refresh() { wyn::Method(this, -550); }
