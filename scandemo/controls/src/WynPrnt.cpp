// The print control (window id 2206) wrapper.
#include "WynPrnt.h"

IMPLEMENT_WYN_CONTROL(CWynPrnt, "{FACE0300-0010-11CF-AFBE-00AA006B77CB}")

CString CWynPrnt::GetVersion() { return wyn::Get<CString>(this, 1, VT_BSTR); }
void CWynPrnt::SetAction(LONG value) { wyn::Put(this, 2, VTS_I4, value); }
void CWynPrnt::SetSetupOption(LONG value) { wyn::Put(this, 3, VTS_I4, value); }
void CWynPrnt::SetOption15(LONG value) { wyn::Put(this, 15, VTS_I4, value); }
LONG CWynPrnt::GetSetupResult() { return wyn::Get<LONG>(this, 16, VT_I4); }
void CWynPrnt::SetJobTitle(LPCTSTR value) { wyn::Put(this, 18, VTS_BSTR, value); }
void CWynPrnt::SetOption23(BOOL value) { wyn::Put(this, 23, VTS_BOOL, value); }
void CWynPrnt::SetOption24(BOOL value) { wyn::Put(this, 24, VTS_BOOL, value); }
void CWynPrnt::SetPrintFile(LPCTSTR value) { wyn::Put(this, 66, VTS_BSTR, value); }
void CWynPrnt::SetPrintFileReady(short value) { wyn::Put(this, 69, VTS_I2, value); }
