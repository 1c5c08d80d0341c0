#include "FrmSettingsDlg.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CFrmSettingsDlg::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CFrmSettingsDlg::CFrmSettingsDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
