#include "PrinterSettingsDlg.h"

#include "afx/dialogs.h"

const afx::DialogTemplate& CPrinterSettingsDlg::Template() {
  static const afx::DialogTemplate t = PageTemplate(220, 160);
  return t;
}

CPrinterSettingsDlg::CPrinterSettingsDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}
