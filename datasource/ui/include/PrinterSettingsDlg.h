// The imprinter page: the print string, counter, offset and font of the selected imprinter.
#pragma once

#include "SettingsPage.h"

class CPrinterSettingsDlg : public CSettingsPage {
 public:
  enum { IDD = 148 };
  static const afx::DialogTemplate& Template();
  explicit CPrinterSettingsDlg(CSettingsDlg* settings);
};
