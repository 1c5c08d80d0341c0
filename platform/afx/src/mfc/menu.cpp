// The class library's menu class.
#include "module.h"

using afx::mfc::Module;

namespace {
constexpr int kMenu = 101;

void Register(HMENU menu, CMenu* object) {
  auto& m = Module();
  std::lock_guard<std::recursive_mutex> g(m.m);
  if (object != nullptr) m.permanentMenus[menu] = object;
  else m.permanentMenus.erase(menu);
}
}  // namespace

CMenu::~CMenu() { DestroyMenu(); }

BOOL CMenu::Attach(HMENU menu) {
  if (menu == nullptr) return FALSE;
  m_hMenu = menu;
  Register(menu, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  if (h != nullptr && FromHandlePermanent(h) == this) Register(h, nullptr);
  m_hMenu = nullptr;
  return h;
}

CMenu* CMenu::FromHandle(HMENU menu) {
  if (CMenu* p = FromHandlePermanent(menu)) return p;
  return afx::mfc::TemporaryObject<CMenu, HMENU, &CMenu::m_hMenu>(menu, kMenu);
}

CMenu* CMenu::FromHandlePermanent(HMENU menu) {
  auto& m = Module();
  std::lock_guard<std::recursive_mutex> g(m.m);
  auto it = m.permanentMenus.find(menu);
  return it == m.permanentMenus.end() ? nullptr : it->second;
}

BOOL CMenu::LoadMenu(LPCTSTR name) { return Attach(::LoadMenuA(AfxGetResourceHandle(), name)); }

BOOL CMenu::DestroyMenu() {
  if (m_hMenu == nullptr) return FALSE;
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
  if (n <= 0) {
    text.Empty();
    return 0;
  }
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  n = ::GetMenuStringA(m_hMenu, id, buffer.data(), n + 1, flags);
  text = buffer.c_str();
  return n;
}

BOOL CMenu::SetMenuItemBitmaps(UINT position, UINT flags, const CBitmap* unchecked, const CBitmap* checked) {
  return ::SetMenuItemBitmaps(m_hMenu, position, flags,
                              unchecked != nullptr ? static_cast<HBITMAP>(unchecked->m_hObject) : nullptr,
                              checked != nullptr ? static_cast<HBITMAP>(checked->m_hObject) : nullptr);
}

void CMenu::DrawItem(LPDRAWITEMSTRUCT) {}
void CMenu::MeasureItem(LPMEASUREITEMSTRUCT) {}
