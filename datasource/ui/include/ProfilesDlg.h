// The profiles page: the saved settings of the data source, listed, applied, saved, imported and
// exported.
#pragma once

#include "SettingsPage.h"

class CProfilesDlg : public CSettingsPage {
 public:
  enum { IDD = 161 };
  static const afx::DialogTemplate& Template();
  explicit CProfilesDlg(CSettingsDlg* settings);
};
