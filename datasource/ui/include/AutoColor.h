// The auto colour detection page of the current scan window.
#pragma once

#include "SettingsPage.h"

class CAutoColor : public CSettingsPage {
 public:
  enum { IDD = 144 };
  static const afx::DialogTemplate& Template();
  explicit CAutoColor(CSettingsDlg* settings);
};
