// The error dialog: a scanner condition with the instruction that clears it, shown while the data
// source keeps polling the scanner (the user may cancel) or as a message the user acknowledges.
// A hidden window is the user's answer; the parent takes no input until the window is destroyed.
#pragma once

#include <string>

#include "Themed.h"
#include "afx/afxctl.h"
#include "afx/afxdlg.h"
#include "afx/afxgdi.h"

class CErrorDlg : public CDialog, public CThemed {
 public:
  enum { IDD = 167 };
  static const afx::DialogTemplate& Template();
  explicit CErrorDlg(CWnd* parent);
  ~CErrorDlg() override;

  // Shows the texts, creating the window on first use (only then does `cancelCaption` make the
  // button read "Cancel"). Returns at once.
  void ShowError(const std::string& title, const std::string& detail, bool cancelCaption);
  // Shows the texts with "OK" and returns when the user has hidden the dialog (the window stays),
  // when the window is gone, or when the application is quitting (the WM_QUIT stays queued).
  void ShowErrorAndWait(const std::string& title, const std::string& detail);
  // Enables the parent again (when it still exists), drops the bold font, destroys the window.
  BOOL DestroyWindow() override;
  bool IsShown() const { return m_hWnd != nullptr && ::IsWindowVisible(m_hWnd); }

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  CStatic m_Title;
  CStatic m_Detail;
  CButton m_Button;

 private:
  std::string m_TitleText;
  std::string m_DetailText;
  bool m_bCancelCaption = false;
  CFont m_BoldFont;
  HWND m_hParent;
};
