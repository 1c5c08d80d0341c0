#include "AutoColor.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CAutoColor::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CAutoColor::CAutoColor(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
