// The dialogs' base: language texts, What's This? help and owner-drawn menu items.
#include "WynDialog.h"

#include "WynLng.h"

BEGIN_MESSAGE_MAP(CWynDialog, CDialog)
  ON_WM_CONTEXTMENU()
  ON_WM_HELPINFO()
  ON_COMMAND(ID_WHATS_THIS, OnWhatsThis)
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CWynDialog::CWynDialog(CWynLng* lng, HFONT font, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_pLng(lng), m_nTemplateId(templateId), m_hFont(font) {}

BOOL CWynDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  ApplyLanguageTexts();
  return TRUE;
}

void CWynDialog::ApplyLanguageTexts() {
  if (m_pLng == nullptr) return;
  char text[kCaptionSize];
  if (m_pLng->GetText(m_nTemplateId, text, sizeof text) > 0) SetWindowText(text);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    if (id <= 0 || id == 0xFFFF) continue;
    if (m_pLng->GetText(static_cast<UINT>(id), text, sizeof text) > 0) ::SetWindowTextA(child, text);
  }
}

UINT CWynDialog::WhatsThisText(int control) const {
  const WhatsThisEntry* table = GetWhatsThisTable();
  for (const WhatsThisEntry* e = table; e != nullptr && e->control != 0; ++e)
    if (e->control == control) return e->text;
  return 0;
}

bool CWynDialog::IsHelpTarget(HWND control) const {
  const int id = ::GetDlgCtrlID(control);
  return id > 0 && id != 0xFFFF && ::IsWindowVisible(control) && ::IsWindowEnabled(control) &&
         WhatsThisText(id) != 0;
}

HWND CWynDialog::FindHelpTarget(HWND clicked, POINT screen) const {
  if (clicked != m_hWnd) return clicked != nullptr && IsHelpTarget(clicked) ? clicked : nullptr;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    ::GetWindowRect(child, &r);
    if (::PtInRect(&r, screen) && IsHelpTarget(child)) return child;
  }
  return nullptr;
}

void CWynDialog::OnContextMenu(CWnd* wnd, CPoint point) {
  m_hWhatsThis = FindHelpTarget(wnd != nullptr ? wnd->GetSafeHwnd() : nullptr, point);
  PostMessage(WM_COMMAND, ID_WHATS_THIS, 0);
}

BOOL CWynDialog::OnHelpInfo(HELPINFO* info) {
  if (info != nullptr && info->iContextType == HELPINFO_WINDOW && info->iCtrlId > 0) {
    m_hWhatsThis = static_cast<HWND>(info->hItemHandle);
    PostMessage(WM_COMMAND, ID_WHATS_THIS, 0);
  }
  return TRUE;
}

void CWynDialog::OnWhatsThis() {
  HWND target = m_hWhatsThis;
  m_hWhatsThis = nullptr;
  if (target == nullptr || m_pLng == nullptr || !::IsWindow(target)) return;
  const UINT text = WhatsThisText(::GetDlgCtrlID(target));
  if (text != 0) m_pLng->ShowPopupHelp(target, text);
}

void CWynDialog::OnMeasureItem(int, LPMEASUREITEMSTRUCT item) {
  if (m_pLng == nullptr) return;
  int iconColumnWidth = m_nIconColumnWidth;
  m_pLng->MeasureItem(m_hWnd, m_hFont, &iconColumnWidth, item, static_cast<UINT>(m_nMenuReference), m_nMenuReference);
}

void CWynDialog::OnDrawItem(int, LPDRAWITEMSTRUCT item) {
  if (m_pLng != nullptr) m_pLng->DrawMenuItem(m_hWnd, m_hFont, m_nIconColumnWidth, item);
}
