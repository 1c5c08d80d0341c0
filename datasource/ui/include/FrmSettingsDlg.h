// The frame settings page: the colour mode, resolution, page size and frame of the current scan
// window.
#pragma once

#include "SettingsPage.h"

class CFrmSettingsDlg : public CSettingsPage {
 public:
  enum { IDD = 146 };
  static const afx::DialogTemplate& Template();
  explicit CFrmSettingsDlg(CSettingsDlg* settings);
};
