// The dialog that asks to shut down now, so that the adapter can be put in, or later.
#pragma once

#include "afx/afxwin.h"

class CRebootDlg : public CDialog {
 public:
  explicit CRebootDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  // Whether "shut down now" was chosen when the button closed the dialog.
  bool m_bShutdownNow = false;
};
