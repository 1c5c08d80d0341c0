// The About box of the settings dialog: the driver's version and the scanner's model over the
// product's picture (bitmap 143).
#pragma once

#include <string>
#include <vector>

#include "Themed.h"
#include "afx/afxdlg.h"
#include "win32/modules.h"

class CSettingsDlg;

class CAboutDlg : public CDialog, public CThemed {
 public:
  enum { IDD = 1011, IDB_PICTURE = 143 };
  static const afx::DialogTemplate& Template();
  // The version and model texts are taken from the settings dialog's data source.
  explicit CAboutDlg(CSettingsDlg* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CSettingsDlg* m_pSettingsDlg;
  CString m_Version;
  CString m_Model;
};

// Bitmap 143 (236x182, 24 bits), as a resource of the data source's module.
win32::ResourceEntry AboutPictureResource();
