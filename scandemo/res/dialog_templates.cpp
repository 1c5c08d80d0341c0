// The templates of the program's dialogs 20 and 22 to 26, in dialog units, with their English
// texts; a language replaces the caption and the texts of controls whose ids it has.
#include "WynDialogIds.h"
#include "afx/commctrl.h"
#include "res_internal.h"

namespace scandemo::res {

namespace {

constexpr DWORD kModal = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kThreeState = BS_AUTO3STATE | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kFirstRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP;
constexpr DWORD kLabel = SS_LEFT;
constexpr DWORD kGroup = BS_GROUPBOX;

const afx::DialogTemplate& About() {
  static const afx::DialogTemplate t{
      .style = kModal,
      .cx = 236,
      .cy = 168,
      .caption = u"About Orvit Scan Demo",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Button", u"", IDC_ABOUT_LOGO, BS_OWNERDRAW | WS_DISABLED, 7, 7, 40, 40},
          {u"Static", u"Orvit Scan Demo", IDC_ABOUT_TITLE, kLabel, 56, 9, 173, 8},
          {u"Static", u"Scanning and imaging demonstration", IDC_ABOUT_LINE, kLabel, 56, 21, 173, 8},
          {u"Static", u"Orvit", IDC_ABOUT_LINK, kLabel, 56, 33, 60, 8},
          {u"Static", u"Module", IDC_ABOUT_MODULE_HEAD, kLabel, 7, 56, 100, 8},
          {u"Static", u"Version", IDC_ABOUT_VERSION_HEAD, kLabel, 120, 56, 109, 8},
          {u"Static", u"Application", IDC_ABOUT_APPLICATION, kLabel, 7, 69, 100, 8},
          {u"Static", u"", IDC_ABOUT_PRODUCT_VERSION, kLabel, 120, 69, 109, 8},
          {u"Static", u"Executable", IDC_ABOUT_EXECUTABLE, kLabel, 7, 80, 100, 8},
          {u"Static", u"", IDC_ABOUT_FILE_VERSION, kLabel, 120, 80, 109, 8},
          {u"Static", u"WynScan", 2515, kLabel, 7, 91, 100, 8},
          {u"Static", u"", IDC_ABOUT_SCAN_VERSION, kLabel, 120, 91, 109, 8},
          {u"Static", u"WynView", 2517, kLabel, 7, 102, 100, 8},
          {u"Static", u"", IDC_ABOUT_VIEW_VERSION, kLabel, 120, 102, 109, 8},
          {u"Static", u"WynPrnt", 2519, kLabel, 7, 113, 100, 8},
          {u"Static", u"", IDC_ABOUT_PRINT_VERSION, kLabel, 120, 113, 109, 8},
          {u"Static", u"WynImgP", 2521, kLabel, 7, 124, 100, 8},
          {u"Static", u"", IDC_ABOUT_IMGP_VERSION, kLabel, 120, 124, 109, 8},
          {u"Static", u"WynForm", 2523, kLabel, 7, 135, 100, 8},
          {u"Static", u"", IDC_ABOUT_FORM_VERSION, kLabel, 120, 135, 109, 8},
          {u"Button", u"OK", IDOK, kDefault, 93, 148, 50, 14},
      }};
  return t;
}

const afx::DialogTemplate& ProgramProperties() {
  static const afx::DialogTemplate t{
      .style = kModal,
      .cx = 270,
      .cy = 158,
      .caption = u"Program Properties",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Button", u"&Bars", IDC_PROG_BARS, kGroup, 7, 7, 113, 42},
          {u"Button", u"Show Tool Bar", IDC_PROG_TOOL_BAR, kCheck | WS_GROUP, 14, 19, 100, 10},
          {u"Button", u"Show Menu Bar", IDC_PROG_MENU_BAR, kCheck, 14, 33, 100, 10},
          {u"Button", u"Bar &Icons", IDC_PROG_ICONS, kGroup, 7, 54, 113, 42},
          {u"Button", u"Small", IDC_PROG_ICONS_SMALL, kFirstRadio, 14, 66, 100, 10},
          {u"Button", u"Large", IDC_PROG_ICONS_LARGE, kRadio, 14, 80, 100, 10},
          {u"Button", u"Top &Level Menu", IDC_PROG_TOP_MENU, kGroup, 127, 7, 136, 42},
          {u"Button", u"Single-button", IDC_PROG_TOP_SINGLE, kFirstRadio, 134, 19, 124, 10},
          {u"Button", u"Full", IDC_PROG_TOP_FULL, kRadio, 134, 33, 124, 10},
          {u"Button", u"", -1, kGroup, 127, 54, 136, 56},
          {u"Button", u"Icons Only", IDC_PROG_ICONS_ONLY, kFirstRadio, 134, 66, 124, 10},
          {u"Button", u"Text Labels Only", IDC_PROG_TEXT_ONLY, kRadio, 134, 80, 124, 10},
          {u"Button", u"Icons and Text Labels", IDC_PROG_ICONS_TEXT, kRadio, 134, 94, 124, 10},
          {u"Button", u"&Program Font", IDC_PROG_FONT, kPush | WS_GROUP, 7, 116, 113, 14},
          {u"Button", u"Image &Title Font", IDC_PROG_IMAGE_FONT, kPush, 127, 116, 136, 14},
          {u"Button", u"OK", IDOK, kDefault, 159, 137, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, kPush, 213, 137, 50, 14},
      }};
  return t;
}

const afx::DialogTemplate& MagnifierProperties() {
  static const afx::DialogTemplate t{
      .style = kModal,
      .cx = 200,
      .cy = 100,
      .caption = u"Magnifier Properties",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Button", u"", -1, kGroup, 7, 7, 186, 28},
          {u"Button", u"100 %", IDC_MAG_100, kFirstRadio, 14, 19, 40, 10},
          {u"Button", u"150 %", IDC_MAG_150, kRadio, 58, 19, 40, 10},
          {u"Button", u"200 %", IDC_MAG_200, kRadio, 102, 19, 40, 10},
          {u"Button", u"250 %", IDC_MAG_250, kRadio, 146, 19, 40, 10},
          {u"Button", u"", -1, kGroup, 7, 40, 186, 34},
          {u"Static", u"#1001", IDC_MAG_LEFT_PICTURE, SS_BITMAP, 14, 53, 11, 10},
          {u"msctls_trackbar32", u"", IDC_MAG_CORNER, TBS_AUTOTICKS | WS_TABSTOP | WS_GROUP, 30, 50, 136, 18},
          {u"Static", u"#1002", IDC_MAG_RIGHT_PICTURE, SS_BITMAP, 172, 53, 11, 10},
          {u"Button", u"OK", IDOK, kDefault, 89, 80, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, kPush, 143, 80, 50, 14},
      }};
  return t;
}

const afx::DialogTemplate& GoToImage() {
  static const afx::DialogTemplate t{
      .style = kModal,
      .cx = 166,
      .cy = 48,
      .caption = u"Go to Image",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Static", u"Image", IDC_GOTO_LABEL, kLabel, 7, 9, 96, 8},
          {u"Edit", u"", IDC_GOTO_NUMBER, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 106, 7, 53, 12},
          {u"Button", u"OK", IDOK, kDefault, 55, 27, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, kPush, 109, 27, 50, 14},
      }};
  return t;
}

const afx::DialogTemplate& ImageProperties() {
  static const afx::DialogTemplate t{
      .style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
      .cx = 200,
      .cy = 240,
      .caption = u"Image Properties",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Static", u"Name", IDC_IMAGE_NAME_LABEL, kLabel, 7, 9, 30, 8},
          {u"Edit", u"", IDC_IMAGE_NAME, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 40, 7, 153, 12},
          {u"Button", u"OK", IDOK, kDefault, 45, 219, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, kPush, 105, 219, 50, 14},
      }};
  return t;
}

// One row of the Image Scanning Properties' enhancement group: a box and its Settings button.
afx::DialogItem Box(const char16_t* text, int id, short y, DWORD style = kCheck) {
  return {u"Button", text, id, style, 14, y, 150, 10};
}
afx::DialogItem Settings(int id, short y) { return {u"Button", u"Settings", id, kPush, 196, static_cast<short>(y - 2), 50, 14}; }
afx::DialogItem Hidden(const char16_t* text, int id, short y) {
  return {u"Static", text, id, kLabel, 14, y, 150, 8, 0, true};
}

const afx::DialogTemplate& ScanProperties() {
  static const afx::DialogTemplate t{
      .style = kModal,
      .cx = 260,
      .cy = 216,
      .caption = u"Image Scanning Properties (Ctrl+I)",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Button", u"Enhancement", IDC_SCAN_ENHANCEMENT, kGroup, 7, 7, 246, 116},
          Box(u"Remove Bla&ck Borders", IDC_SCAN_BLACK_BORDER, 20),
          Settings(IDC_SCAN_BLACK_BORDER_SET, 20),
          Box(u"D&eshade", IDC_SCAN_DESHADE, 34, kThreeState),
          Hidden(u"D&eshade (Detect)", IDC_SCAN_DESHADE_DETECT, 35),
          Hidden(u"D&eshade (Correct)", IDC_SCAN_DESHADE_CORRECT, 35),
          Settings(IDC_SCAN_DESHADE_SET, 34),
          Box(u"&Deskew", IDC_SCAN_DESKEW, 48, kThreeState),
          Hidden(u"&Deskew (Detect)", IDC_SCAN_DESKEW_DETECT, 49),
          Hidden(u"&Deskew (Correct)", IDC_SCAN_DESKEW_CORRECT, 49),
          Settings(IDC_SCAN_DESKEW_SET, 48),
          Box(u"Despec&kle", IDC_SCAN_DESPECKLE, 62),
          Settings(IDC_SCAN_DESPECKLE_SET, 62),
          Box(u"Apply &Image Filter", IDC_SCAN_FILTER, 76),
          Settings(IDC_SCAN_FILTER_SET, 76),
          {u"Static", u"Remove Lines:", IDC_SCAN_LINES, kLabel, 14, 91, 60, 8},
          {u"Button", u"&Horizontal", IDC_SCAN_HORZ_LINES, kCheck, 76, 90, 55, 10},
          {u"Button", u"&Vertical", IDC_SCAN_VERT_LINES, kCheck, 134, 90, 55, 10},
          Settings(IDC_SCAN_LINES_SET, 90),
          Box(u"Remove S&treaks", IDC_SCAN_STREAKS, 104),
          Settings(IDC_SCAN_STREAKS_SET, 104),
          {u"Button", u"Recognition", IDC_SCAN_RECOGNITION, kGroup, 7, 128, 246, 60},
          Box(u"&Bar Code", IDC_SCAN_BAR_CODE, 141),
          Settings(IDC_SCAN_BAR_CODE_SET, 141),
          Box(u"&Patch Code", IDC_SCAN_PATCH_CODE, 155),
          Settings(IDC_SCAN_PATCH_CODE_SET, 155),
          {u"Static", u"Forms:", IDC_SCAN_FORMS, kLabel, 14, 170, 60, 8},
          {u"Button", u"&Front", IDC_SCAN_FORMS_FRONT, kCheck, 76, 169, 55, 10},
          {u"Button", u"Back", IDC_SCAN_FORMS_BACK, kCheck, 134, 169, 55, 10},
          Settings(IDC_SCAN_FORMS_SET, 169),
          {u"Button", u"OK", IDOK, kDefault, 149, 195, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, kPush, 203, 195, 50, 14},
      }};
  return t;
}

}  // namespace

const std::vector<NumberedDialog>& DialogTemplates() {
  static const std::vector<NumberedDialog> dialogs{
      {IDD_ABOUT, &About()},
      {IDD_PROGRAM_PROPERTIES, &ProgramProperties()},
      {IDD_MAGNIFIER_PROPERTIES, &MagnifierProperties()},
      {IDD_GOTO_IMAGE, &GoToImage()},
      {IDD_IMAGE_PROPERTIES, &ImageProperties()},
      {IDD_SCAN_PROPERTIES, &ScanProperties()},
  };
  return dialogs;
}

}  // namespace scandemo::res
