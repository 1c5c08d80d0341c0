#include "BackgroundDlg.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CBackgroundDlg::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CBackgroundDlg::CBackgroundDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
