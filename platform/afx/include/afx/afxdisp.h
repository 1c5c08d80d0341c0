// The class library's dispatch exception: what a dispatch call on a hosted control throws when the
// control reports an exception (the control's own 16-bit error code or a status code, a text, the
// help context and the source).
#pragma once

#include "afx/afxstr.h"
#include "afx/afxwnd.h"

class COleDispatchException : public CException {
  DECLARE_DYNAMIC(COleDispatchException)

 public:
  COleDispatchException(LPCTSTR description, UINT helpId, WORD code);
  // The description, when there is one.
  BOOL GetErrorMessage(LPTSTR buffer, UINT size, PUINT helpContext = nullptr) const override;

  WORD m_wCode;              // the control's own error code; 0 when m_scError holds a status
  HRESULT m_scError = 0;     // a status code in place of m_wCode
  CString m_strSource;       // the control that raised it
  CString m_strDescription;  // its text
  CString m_strHelpFile;
  DWORD m_dwHelpContext;
};

// Throws a new COleDispatchException; the catcher calls Delete.
[[noreturn]] void AfxThrowOleDispatchException(WORD code, LPCTSTR description, UINT helpId = 0);

// The class library's COM failure: a dispatch call that failed without an exception of the control
// (no control member, a wrong type, a control that went away) carries its status code.
class COleException : public CException {
  DECLARE_DYNAMIC(COleException)

 public:
  explicit COleException(HRESULT sc) : m_sc(sc) {}
  HRESULT m_sc;
};

// Throws a new COleException; the catcher calls Delete.
[[noreturn]] void AfxThrowOleException(HRESULT sc);
