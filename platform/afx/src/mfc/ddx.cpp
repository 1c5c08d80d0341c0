// Dialog data exchange and validation.
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "module.h"

namespace {

CString WindowText(HWND hwnd) {
  int n = ::GetWindowTextLengthA(hwnd);
  CString s;
  ::GetWindowTextA(hwnd, s.GetBufferSetLength(n), n + 1);
  s.ReleaseBuffer();
  return s;
}

// Sets the text only when it differs, so that an unchanged control is not touched.
void SetTextIfChanged(HWND hwnd, const char* text) {
  if (WindowText(hwnd) != text) ::SetWindowTextA(hwnd, text);
}

bool Blank(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return *p == 0;
}

bool ParseLong(const CString& text, bool allowSign, long long* value) {
  const char* p = text.GetString();
  while (*p == ' ' || *p == '\t') ++p;
  if (!allowSign && *p == '-') return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(p, &end, 10);
  if (end == p || errno != 0 || !Blank(end)) return false;
  *value = v;
  return true;
}

bool ParseDouble(const CString& text, double* value) {
  const char* p = text.GetString();
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(p, &end);
  if (end == p || errno != 0 || !Blank(end)) return false;
  *value = v;
  return true;
}

[[noreturn]] void Refuse(CDataExchange* dx, UINT message) {
  AfxMessageBox(message, MB_ICONEXCLAMATION, message);
  dx->Fail();
}

template <class T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long lo, long long hi, bool allowSign, UINT message) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long long v = 0;
    if (!ParseLong(WindowText(control), allowSign, &v) || v < lo || v > hi) Refuse(dx, message);
    value = static_cast<T>(v);
  } else {
    char text[32];
    if (allowSign) std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    SetTextIfChanged(control, text);
  }
}

template <class T>
void ExchangeReal(CDataExchange* dx, int id, T& value, int digits) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    double v = 0;
    if (!ParseDouble(WindowText(control), &v)) Refuse(dx, AFX_IDP_PARSE_REAL);
    value = static_cast<T>(v);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    SetTextIfChanged(control, text);
  }
}

template <class T>
void CheckRange(CDataExchange* dx, T value, T lo, T hi, UINT message, const char* format) {
  if (!dx->m_bSaveAndValidate || (value >= lo && value <= hi)) return;
  char a[64], b[64];
  std::snprintf(a, sizeof a, format, lo);
  std::snprintf(b, sizeof b, format, hi);
  CString prompt;
  AfxFormatString2(prompt, message, a, b);
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, message);
  dx->Fail();
}

}  // namespace

HWND CDataExchange::PrepareCtrl(int id) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
  if (control == nullptr) AfxThrowNotSupportedException();
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND control = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return control;
}

void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl != nullptr) {
    if (m_bEditLastControl) {
      ::SetFocus(m_hWndLastControl);
      ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    } else {
      ::SetFocus(m_hWndLastControl);
    }
  }
  AfxThrowUserException();
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd != nullptr) return;
  HWND h = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) value = WindowText(control);
  else SetTextIfChanged(control, value.GetString());
}

void DDX_Text(CDataExchange* dx, int id, LPTSTR value, int maxLength) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) ::GetWindowTextA(control, value, maxLength);
  else SetTextIfChanged(control, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  ExchangeInteger(dx, id, value, INT32_MIN, INT32_MAX, true, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* dx, int id, UINT& value) {
  ExchangeInteger(dx, id, value, 0, UINT32_MAX, false, AFX_IDP_PARSE_UINT);
}
void DDX_Text(CDataExchange* dx, int id, BYTE& value) { ExchangeInteger(dx, id, value, 0, 255, false, AFX_IDP_PARSE_BYTE); }
void DDX_Text(CDataExchange* dx, int id, short& value) {
  ExchangeInteger(dx, id, value, INT16_MIN, INT16_MAX, true, AFX_IDP_PARSE_INT);
}
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, FLT_DIG); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, DBL_DIG); }

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  } else {
    if (value < 0 || value > 2) value = 0;
    ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  int index = 0;
  for (HWND h = control; h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != control && (::GetWindowLongA(h, GWL_STYLE) & WS_GROUP)) break;
    if (!(::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = WindowText(control);
  } else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
             CB_ERR) {
    SetTextIfChanged(control, value.GetString());
  }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    value = WindowText(control);
    return;
  }
  LRESULT i = ::SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  if (i == CB_ERR) SetTextIfChanged(control, value.GetString());
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

namespace {
void LBSelectionText(HWND control, CString& value) {
  LRESULT i = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
  value.Empty();
  if (i == LB_ERR) return;
  LRESULT n = ::SendMessageA(control, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n < 0) return;
  ::SendMessageA(control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(value.GetBufferSetLength(static_cast<int>(n))));
  value.ReleaseBuffer(static_cast<int>(n));
}
}  // namespace

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) LBSelectionText(control, value);
  else ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
}

void DDX_LBStringExact(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) {
    LBSelectionText(control, value);
    return;
  }
  LRESULT i = ::SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, TBM_GETPOS, 0, 0));
  else ::SendMessageA(control, TBM_SETPOS, TRUE, value);
}

void DDX_Scroll(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = ::GetScrollPos(control, SB_CTL);
  else ::SetScrollPos(control, SB_CTL, value, TRUE);
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  if (dx->m_bSaveAndValidate) {
    if (value.GetLength() <= maxChars) return;
    char n[16];
    std::snprintf(n, sizeof n, "%d", maxChars);
    CString prompt;
    AfxFormatString1(prompt, AFX_IDP_PARSE_STRING_SIZE, n);
    AfxMessageBox(prompt, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
    dx->Fail();
  }
  if (dx->m_hWndLastControl != nullptr && dx->m_bEditLastControl)
    ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%d");
}
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%u");
}
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minVal, BYTE maxVal) {
  CheckRange<int>(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%d");
}
void DDV_MinMaxShort(CDataExchange* dx, short value, short minVal, short maxVal) {
  CheckRange<int>(dx, value, minVal, maxVal, AFX_IDP_PARSE_INT_RANGE, "%d");
}
void DDV_MinMaxFloat(CDataExchange* dx, const float& value, float minVal, float maxVal) {
  CheckRange<double>(dx, value, minVal, maxVal, AFX_IDP_PARSE_REAL_RANGE, "%.7g");
}
void DDV_MinMaxDouble(CDataExchange* dx, const double& value, double minVal, double maxVal) {
  CheckRange(dx, value, minVal, maxVal, AFX_IDP_PARSE_REAL_RANGE, "%.15g");
}

void DDV_MinMaxSlider(CDataExchange* dx, DWORD /*value*/, DWORD minVal, DWORD maxVal) {
  if (dx->m_hWndLastControl == nullptr) return;
  ::SendMessageA(dx->m_hWndLastControl, TBM_SETRANGEMIN, FALSE, static_cast<LPARAM>(minVal));
  ::SendMessageA(dx->m_hWndLastControl, TBM_SETRANGEMAX, TRUE, static_cast<LPARAM>(maxVal));
}
