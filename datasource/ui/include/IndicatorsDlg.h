// The scan progress dialog: which scanner works for which application and what it is doing, with
// a Cancel that the acquisition polls. Its parent (the settings dialog) takes no input while it
// exists.
#pragma once

#include <string>

#include "Themed.h"
#include "afx/afxctl.h"
#include "afx/afxdlg.h"
#include "twain/twain.h"

class CIndicatorsDlg : public CDialog, public CThemed {
 public:
  enum { IDD = 1013 };
  static const afx::DialogTemplate& Template();
  // `application` is the identity of the application that the data source works for; the window
  // is made afterwards by the caller from template 1013 with the same parent.
  CIndicatorsDlg(const TW_IDENTITY& application, CWnd* parent);

  // Sets the status line only when the text differs, so that repeated calls do not flicker.
  void SetStatusText(const std::string& text);
  // Processes the messages waiting in the thread's queue, up to a waiting WM_QUIT, which stays
  // there for the application's own loop; then brings the dialog to the top.
  void PumpMessages();
  // Enables the parent again (when it still exists), then destroys the window.
  BOOL DestroyWindow() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Cancel, Escape and Alt+C: the acquisition sees the request; the dialog stays.
  void OnCancel() override { m_bCancel = true; }
  void OnOK() override {}
  BOOL PreTranslateMessage(MSG* msg) override;

  bool m_bCancel = false;
  CStatic m_Status;
  CStatic m_AppName;

 private:
  std::string m_ProductName;
  HWND m_hParent;
};

// The application's product name of an identity, read within its field even when the
// application filled the whole field without a terminating zero.
std::string IdentityProductName(const TW_IDENTITY& identity);

// Processes one waiting message after another through the class library's pump while the first
// waiting one is not WM_QUIT; false when a WM_QUIT is waiting.
bool PumpWaitingMessages();
