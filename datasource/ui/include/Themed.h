// The mixin of the data source's dialogs for the system's visual styles: the dialogs take the
// themed dialog texture when the visual styles library is present and the application is themed,
// and work unthemed without it.
#pragma once

#include "afx/windows.h"

class CThemed {
 public:
  // Loads "UxTheme.dll"; only when it is there are the common controls initialised here.
  CThemed();
  virtual ~CThemed();
  CThemed(const CThemed&) = delete;
  CThemed& operator=(const CThemed&) = delete;

  // The dialog's background takes the theme's texture (called in OnInitDialog). TRUE without
  // the library, without its functions or without visual styles.
  BOOL EnableDialogTexture(HWND window);
  // That one control is drawn without visual styles; TRUE when there is nothing to do.
  BOOL ClearWindowTheme(HWND window);

 protected:
  HMODULE m_hUxTheme = nullptr;
};
