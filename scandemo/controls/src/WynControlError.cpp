// The error protocol of the hosted controls.
#include "WynControlError.h"

#include "WynUtil.h"

namespace {

template <class Control>
WORD Report(Control& control, CException* exception, HWND owner) {
  const WORD code = GetDispatchErrorCode(exception);
  if (exception != nullptr) exception->Delete();
  CString text;
  try {
    control.SetErrorNumber(code);
    text = control.GetErrorText();
  } catch (CException* inner) {
    inner->Delete();
    text.Empty();
  }
  if (!text.IsEmpty()) ::MessageBoxA(owner, text, kWynErrorCaption, MB_OK | MB_ICONEXCLAMATION);
  return code;
}

}  // namespace

WORD ReportControlError(CWynScan& control, CException* exception, HWND owner) {
  return Report(control, exception, owner);
}
WORD ReportControlError(CWynImgp& control, CException* exception, HWND owner) {
  return Report(control, exception, owner);
}
WORD ReportControlError(CWynForm& control, CException* exception, HWND owner) {
  return Report(control, exception, owner);
}
