#include "AdvancedOptionsDlg.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CAdvancedOptionsDlg::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CAdvancedOptionsDlg::CAdvancedOptionsDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
