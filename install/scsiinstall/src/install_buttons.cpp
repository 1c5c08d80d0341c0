#include "scsiinstall/install_buttons.h"

#include "scsiinstall/resources.h"

BEGIN_MESSAGE_MAP(CButtonLabel, CStatic)
  ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

CButtonLabel::~CButtonLabel() {
  if (m_hFocus != nullptr) DeleteObject(m_hFocus);
  if (m_hNormal != nullptr) DeleteObject(m_hNormal);
}

BOOL CButtonLabel::Make(int id, CWnd* parent, UINT focusBitmap, UINT normalBitmap) {
  if (m_hWnd == nullptr && !SubclassDlgItem(static_cast<UINT>(id), parent)) return FALSE;
  if (m_hFocus == nullptr) m_hFocus = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(focusBitmap));
  if (m_hNormal == nullptr) m_hNormal = LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(normalBitmap));
  return m_hFocus != nullptr && m_hNormal != nullptr;
}

void CButtonLabel::SetFocused(bool focused) {
  if (m_bFocused == focused) return;
  m_bFocused = focused;
  if (m_hWnd != nullptr) Invalidate();
}

void CButtonLabel::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item == nullptr) return;
  // No background bitmap is loaded: the dialog's face is what shows through.
  FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_3DFACE));
  HBITMAP bitmap = m_bFocused ? m_hFocus : m_hNormal;
  if (bitmap == nullptr) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  HDC memory = CreateCompatibleDC(item->hDC);
  HGDIOBJ old = SelectObject(memory, bitmap);
  const COLORREF key = GetPixel(memory, 0, 0);
  TransparentBlt(item->hDC, item->rcItem.left, item->rcItem.top, info.bmWidth, info.bmHeight, memory, 0, 0,
                 info.bmWidth, info.bmHeight, key);
  SelectObject(memory, old);
  DeleteDC(memory);
}

BEGIN_MESSAGE_MAP(CInstallButton, CBitmapButton)
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void CInstallButton::TieLabel(CButtonLabel* label) {
  m_pLabel = label;
  if (m_pLabel != nullptr) m_pLabel->SetFocused(m_hWnd != nullptr && ::GetFocus() == m_hWnd);
}

void CInstallButton::OnMouseMove(UINT flags, CPoint point) {
  if (::GetFocus() != m_hWnd) SetFocus();
  CBitmapButton::OnMouseMove(flags, point);
}

BOOL CInstallButton::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_BUTTON_HAND)));
  return TRUE;
}

void CInstallButton::OnSetFocus(CWnd* old) {
  CBitmapButton::OnSetFocus(old);
  if (m_pLabel != nullptr) m_pLabel->SetFocused(true);
}

void CInstallButton::OnKillFocus(CWnd* next) {
  CBitmapButton::OnKillFocus(next);
  if (m_pLabel != nullptr) m_pLabel->SetFocused(false);
}
