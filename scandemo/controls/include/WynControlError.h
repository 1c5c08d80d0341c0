// The error protocol of a hosted control: what the program does with an exception thrown out of a
// call to the scanner, image-processing or forms control.
#pragma once

#include "WynForm.h"
#include "WynImgp.h"
#include "WynScan.h"

// The caption of the error box.
inline constexpr char kWynErrorCaption[] = "Scan Demo Error";

// Writes the exception's error number (the low 16 bits of its status code; 0 for an exception of
// another kind) to the control's error number, reads the control's error text and shows a text
// that is not empty in the error box owned by `owner`; then deletes the exception. A failure of
// these calls themselves is dropped. Returns the error number.
WORD ReportControlError(CWynScan& control, CException* exception, HWND owner);
WORD ReportControlError(CWynImgp& control, CException* exception, HWND owner);
WORD ReportControlError(CWynForm& control, CException* exception, HWND owner);
