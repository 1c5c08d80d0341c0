// The bitmap button: four bitmaps by state, drawn on WM_DRAWITEM reflected from the parent.
#include <string>

#include "afx/afxctl.h"
#include "afx/afxapp.h"

BEGIN_MESSAGE_MAP(CBitmapButton, CButton)
  ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

namespace {

BOOL Load(CBitmap& bitmap, LPCTSTR name) {
  bitmap.DeleteObject();
  if (name == nullptr) return FALSE;
  HBITMAP h = ::LoadBitmapA(AfxFindResourceHandle(name, MAKEINTRESOURCEA(RT_BITMAP)), name);
  return h != nullptr && bitmap.Attach(h);
}

}  // namespace

BOOL CBitmapButton::LoadBitmaps(LPCTSTR up, LPCTSTR selected, LPCTSTR focused, LPCTSTR disabled) {
  if (!Load(m_bitmap, up)) {
    Load(m_bitmapSel, nullptr);
    Load(m_bitmapFocus, nullptr);
    Load(m_bitmapDisabled, nullptr);
    return FALSE;
  }
  BOOL all = TRUE;
  if (selected != nullptr && !Load(m_bitmapSel, selected)) all = FALSE;
  if (focused != nullptr && !Load(m_bitmapFocus, focused)) all = FALSE;
  if (disabled != nullptr && !Load(m_bitmapDisabled, disabled)) all = FALSE;
  return all;
}

BOOL CBitmapButton::LoadBitmaps(UINT up, UINT selected, UINT focused, UINT disabled) {
  auto name = [](UINT id) { return id != 0 ? MAKEINTRESOURCEA(id) : nullptr; };
  return LoadBitmaps(name(up), name(selected), name(focused), name(disabled));
}

BOOL CBitmapButton::AutoLoad(UINT id, CWnd* parent) {
  if (parent == nullptr || !SubclassDlgItem(id, parent)) return FALSE;
  CString caption;
  GetWindowText(caption);
  const std::string base = caption.GetString();
  if (!LoadBitmaps((base + "U").c_str(), (base + "D").c_str())) return FALSE;
  Load(m_bitmapFocus, (base + "F").c_str());
  Load(m_bitmapDisabled, (base + "X").c_str());
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP info{};
  if (m_bitmap.m_hObject == nullptr || m_bitmap.GetBitmap(&info) == 0) return;
  SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr || m_bitmap.m_hObject == nullptr) return;
  HBITMAP use = m_bitmap;
  if ((item->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject != nullptr) use = m_bitmapSel;
  else if ((item->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject != nullptr) use = m_bitmapFocus;
  else if ((item->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject != nullptr) use = m_bitmapDisabled;
  HDC memory = ::CreateCompatibleDC(item->hDC);
  HGDIOBJ old = ::SelectObject(memory, use);
  const RECT& r = item->rcItem;
  ::BitBlt(item->hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}
