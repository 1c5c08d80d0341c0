// The imaging controls of the Lumicore toolkit: one in-process COM module ("Lumicore") serving five
// controls, scanner, image processing, forms recognition, printing and image view. Each is a
// child window of its container (IControlWindow, afx/afxocc.h) reached through IDispatch by
// dispatch id alone, and raises its events through one connection point.
//
// A control answers exactly the members of its table below: another dispatch id or kind is
// DISP_E_MEMBERNOTFOUND, an argument of another type DISP_E_TYPEMISMATCH. A failure inside a
// member is DISP_E_EXCEPTION whose status code carries the control's error number in its low 16
// bits, with the error's text as description. Events are raised synchronously, also inside the
// member call that causes them.
//
// The scanner control is a TWAIN application over the platform's data source manager when no script
// is named, or when the script's [Scan] section says Twain=1: the installed scanners are the
// manager's sources, "(default)" (or no name) its default one; action 1 opens the source named (the
// default one's own name then replaces "(default)"); the settings pages' choices (both sides,
// colour, 300 dots per inch, else 200, black and white) become capabilities; action 5 enables the
// source without its dialogs on letter paper and takes native transfers page by page, every page
// or, with dispid 12 at 0, the first (events 3 and 4; the resolutions as one-bit codes; the page
// written in the chosen output format); the job ends with event 2 when the source has no more
// pages; a failure is event 7 with 20000 + the source's condition code and the condition's text
// (20025 for a feeder the source reports empty); the thread's messages are handled between pages by
// the loop the thread runs (the host's, its accelerators included), and action 13 stops the job
// after the page in hand. The back of a duplex sheet shows in the back display when one is named,
// the rest in the front display.
// Otherwise what the controls find (installed scanners, pages with their values, processing and
// forms results per page, faults) comes from a script: an ini file named by the REG_SZ value
// "Script" under HKEY_LOCAL_MACHINE\kLumicoreKey.
//   [Scanners]    1=name, 2=name ... (to the first missing number; none: one, "Plexaris 4700")
//   [Scan]        Pages=n (at most kMaxPages), Duplex=0|1, Twain=1 (scan through the manager)
//   [Page<i>]     File, Width, Height, Depth, XResolution, YResolution of scanned page i, and its results:
//                 DeskewAngle, DespeckleRemoved, PatchCode, DeshadeCount, HorzLines, VertLines,
//                 BarCodes=n with BarCode<j>Value, BarCode<j>X, BarCode<j>Y, BarCode<j>Type,
//                 Forms=n with Form<j>Name, Form<j>Confidence, Form<j>Offset, Form<j>Page,
//                 Event7Code, Event7Text: an error event raised when the page is ready
//   [Features]    <dispid of an offered get of image processing>=0: the feature is not offered;
//                 Forms=0: forms recognition is not offered; Masters=n with Master<j>=name
//   [Faults]      <Control>.<dispid>=code: every call of that member fails with the code;
//                 <Control>.Action<n>=code: action n fails with the code
//                 (<Control> is Scan, Imgp, Form, Prnt or View)
//   [Errors]      <code>=text: error texts besides the built-in ones
// The settings dialogs (scanner action 7, image processing action 1, forms action 5, print setup)
// and the scanner selection are small modal dialogs of the controls' own, on the control's window:
// check boxes, or a list, with OK and Cancel.
// A scripted scan, too, hands the thread's messages on between its pages. Pages are image files:
// read as BMP, TIFF, JPEG or PCX, written in the chosen output format (TIFF: G4 for black and
// white, uncompressed otherwise; JPEG; BMP), encoded before event 4 so that its handler reads the
// page's size and compression. A scanned page is the file named by File= in its [Page<i>] section,
// else a page of its Width and Height (Depth=1 black and white, the default, or 24). A printed page
// goes to the spool folder <root>/spool/Lumicore as job<n>.png, with job<n>.ini naming its title
// and document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "com/dispatch.h"
#include "com/guid.h"
#include "com/variant.h"
#include "ZYXInfo.h"
#include "win32/types.h"

inline constexpr CLSID CLSID_LumicoreScan = com::Guid("{FACE0300-0008-11CF-AFBE-00AA006B77CB}");
inline constexpr CLSID CLSID_LumicoreImgp = com::Guid("{FACE0300-0004-11CF-AFBE-00AA006B77CB}");
inline constexpr CLSID CLSID_LumicoreForm = com::Guid("{FACE0300-000C-11CF-AFBE-00AA006B77CB}");
inline constexpr CLSID CLSID_LumicorePrnt = com::Guid("{FACE0300-0010-11CF-AFBE-00AA006B77CB}");
inline constexpr CLSID CLSID_LumicoreView = com::Guid("{FACE0300-0000-11CF-AFBE-00AA006B77CB}");
// The one event interface of all five controls.
inline constexpr IID DIID_LumicoreEvents = com::Guid("{FACE0301-0000-11CF-AFBE-00AA006B77CB}");

inline constexpr char16_t kLumicoreModule[] = u"Lumicore.dll";
inline constexpr char16_t kLumicoreKey[] = u"SOFTWARE\\Pelmo Platform\\Lumicore";
inline constexpr int kLumicoreMaxPages = 1000;

namespace lumicore {

enum MemberKind : uint8_t { kGet = 1, kPut = 2, kIndexedGet = 3, kMethod = 4 };

// One member of a control: the program's wrapper calls it by `name`.
struct Member {
  DISPID dispid;
  MemberKind kind;
  VARTYPE type;  // of the value got or put; VT_EMPTY for a method
  const char* name;
};

enum ControlKind : int { kScan = 0, kImgp, kForm, kPrnt, kView, kControlKinds };

struct ControlTable {
  const char* name;  // Scan, Imgp, Form, Prnt, View
  CLSID clsid;
  const Member* members;
  size_t count;
};

// The five controls' tables, by ControlKind.
const ControlTable& Table(ControlKind kind);

// The member of this dispid and kind, or null.
const Member* FindMember(const ControlTable& table, DISPID dispid, MemberKind kind);
bool HasDispid(const ControlTable& table, DISPID dispid);

// Events.
inline constexpr DISPID kEventStart = 1;
inline constexpr DISPID kEventEnd = 2;
inline constexpr DISPID kEventPageStart = 3;
inline constexpr DISPID kEventPageReady = 4;
inline constexpr DISPID kEventError = 7;

// The error numbers of the controls with built-in texts.
inline constexpr int kErrorOpen = 20135;    // the scanner or source does not open
inline constexpr int kErrorPaper = 20025;   // the feeder ran out of paper
inline constexpr int kErrorState = 20100;   // the action is not possible now
inline constexpr int kErrorFile = 20200;    // a settings or page file cannot be written

// A call that reached a control, as the module records it for tests.
struct RecordedCall {
  int control;  // ControlKind
  DISPID dispid;
  WORD flags;   // DISPATCH_*
  VARTYPE type; // the value's type: the argument of a put, the result of a get
};

}  // namespace lumicore

// Exports of the module for tests: the calls recorded so far (up to `max`, oldest first; the
// number recorded is returned) and their reset; the files printed, separated by newlines.
extern "C" {
using LumicoreCallsFunc = size_t (*)(lumicore::RecordedCall* calls, size_t max);
using LumicoreClearFunc = void (*)();
using LumicorePrintedFunc = size_t (*)(char* buffer, size_t size);
}
