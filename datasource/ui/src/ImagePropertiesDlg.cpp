#include "ImagePropertiesDlg.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CImagePropertiesDlg::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CImagePropertiesDlg::CImagePropertiesDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
