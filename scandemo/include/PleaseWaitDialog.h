// The modeless "Please wait ..." dialog (dialog 21), shown while the image store works and while a
// page goes to the printer. The mouse cursor is hidden for its lifetime; the dialog goes away on
// its own when it loses activation.
#pragma once

#include "afx/windows.h"

class CWynLng;

class CPleaseWaitDialog {
 public:
  CPleaseWaitDialog(HWND owner, CWynLng* language);
  ~CPleaseWaitDialog();
  CPleaseWaitDialog(const CPleaseWaitDialog&) = delete;
  CPleaseWaitDialog& operator=(const CPleaseWaitDialog&) = delete;

  // The owner: message boxes during the work use it.
  HWND GetOwner() const { return m_hOwner; }
  // The dialog while it exists, else null.
  HWND GetWindow() const;

 private:
  HWND m_hOwner;
  HWND m_hDialog;
  HCURSOR m_hPreviousCursor;
};
