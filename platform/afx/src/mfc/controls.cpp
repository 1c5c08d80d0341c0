// The class library's standard control classes: creation and the text-returning helpers.
#include <algorithm>
#include <cstring>

#include "module.h"

BOOL CButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_BUTTONA, caption, style, rect, parent, id);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_EDITA, "", style, rect, parent, id);
}

int CEdit::GetLine(int index, LPTSTR buffer, int max) const {
  if (buffer == nullptr || max <= 0) return 0;
  auto room = static_cast<WORD>(std::min(max, 0xFFFF));
  std::memcpy(buffer, &room, std::min<size_t>(sizeof room, static_cast<size_t>(max)));
  return static_cast<int>(::SendMessageA(m_hWnd, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

BOOL CStatic::Create(LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_STATICA, text, style, rect, parent, id);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_COMBOBOXA, "", style, rect, parent, id);
}

void CComboBox::GetLBText(int index, CString& text) const {
  int n = GetLBTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  GetLBText(index, text.GetBufferSetLength(n));
  text.ReleaseBuffer(n);
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CWnd::Create(WC_LISTBOXA, "", style, rect, parent, id);
}

void CListBox::GetText(int index, CString& text) const {
  int n = GetTextLen(index);
  if (n < 0) {
    text.Empty();
    return;
  }
  GetText(index, text.GetBufferSetLength(n));
  text.ReleaseBuffer(n);
}
