#include "ProfilesDlg.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CProfilesDlg::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CProfilesDlg::CProfilesDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
