// The advanced options page: the scanner-wide document and feeder options.
#pragma once

#include "SettingsPage.h"

class CAdvancedOptionsDlg : public CSettingsPage {
 public:
  enum { IDD = 10042 };
  static const afx::DialogTemplate& Template();
  explicit CAdvancedOptionsDlg(CSettingsDlg* settings);
};
