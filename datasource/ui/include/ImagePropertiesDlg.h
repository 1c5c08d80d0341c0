// The image properties page: brightness, contrast, gamma and the other image adjustments of the
// current scan window and of its camera side.
#pragma once

#include "SettingsPage.h"

class CImagePropertiesDlg : public CSettingsPage {
 public:
  enum { IDD = 10043 };
  static const afx::DialogTemplate& Template();
  explicit CImagePropertiesDlg(CSettingsDlg* settings);
};
