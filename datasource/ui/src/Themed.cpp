#include "Themed.h"

#include "afx/commctrl.h"
#include "win32/modules.h"

namespace {
using IsAppThemedFunction = BOOL (*)();
using EnableThemeDialogTextureFunction = HRESULT (*)(HWND, DWORD);
using SetWindowThemeFunction = HRESULT (*)(HWND, LPCWSTR, LPCWSTR);
}  // namespace

CThemed::CThemed() {
  m_hUxTheme = LoadLibraryA("UxTheme.dll");
  if (m_hUxTheme != nullptr) {
    INITCOMMONCONTROLSEX init{};
    init.dwSize = sizeof init;
    init.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES;
    InitCommonControlsEx(&init);
  }
}

CThemed::~CThemed() {
  if (m_hUxTheme != nullptr) FreeLibrary(m_hUxTheme);
}

BOOL CThemed::EnableDialogTexture(HWND window) {
  if (m_hUxTheme == nullptr) return TRUE;
  auto isThemed = win32::ProcAs<IsAppThemedFunction>(GetProcAddress(m_hUxTheme, "IsAppThemed"));
  auto texture =
      win32::ProcAs<EnableThemeDialogTextureFunction>(GetProcAddress(m_hUxTheme, "EnableThemeDialogTexture"));
  if (isThemed == nullptr || texture == nullptr || !isThemed()) return TRUE;
  return static_cast<BOOL>(texture(window, ETDT_ENABLE));
}

BOOL CThemed::ClearWindowTheme(HWND window) {
  if (m_hUxTheme == nullptr) return TRUE;
  auto isThemed = win32::ProcAs<IsAppThemedFunction>(GetProcAddress(m_hUxTheme, "IsAppThemed"));
  auto setTheme = win32::ProcAs<SetWindowThemeFunction>(GetProcAddress(m_hUxTheme, "SetWindowTheme"));
  if (isThemed == nullptr || setTheme == nullptr || !isThemed()) return TRUE;
  return static_cast<BOOL>(setTheme(window, u"", u""));
}
