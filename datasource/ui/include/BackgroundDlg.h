// The background page: the background saturation of the current scan window.
#pragma once

#include "SettingsPage.h"

class CBackgroundDlg : public CSettingsPage {
 public:
  enum { IDD = 10047 };
  static const afx::DialogTemplate& Template();
  explicit CBackgroundDlg(CSettingsDlg* settings);
};
