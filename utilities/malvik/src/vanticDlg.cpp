// The main dialog: its template, the tool's texts, and its construction.
#include "vanticDlg.h"

namespace {

constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;

afx::DialogTemplate MainTemplate() {
  return afx::DialogTemplate{
      .style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      .exStyle = WS_EX_APPWINDOW,
      .cx = 370,
      .cy = 290,
      .caption = u"Orvit QLT Utility",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", nullptr, IDC_INSTRUCTIONS, SS_LEFT, 7, 7, 356, 34},
          {u"Static", u"Scanner Make:", IDC_MAKE_LABEL, SS_LEFT, 7, 46, 70, 8},
          {u"Static", u"", IDC_MAKE, SS_LEFT, 80, 46, 100, 8},
          {u"Static", u"Model:", IDC_MODEL_LABEL, SS_LEFT, 7, 58, 70, 8},
          {u"Static", u"", IDC_MODEL, SS_LEFT, 80, 58, 100, 8},
          {u"Static", u"Firmware Version:", IDC_FIRMWARE_LABEL, SS_LEFT, 7, 70, 70, 8},
          {u"Static", u"", IDC_FIRMWARE, SS_LEFT, 80, 70, 100, 8},
          {u"Static", u"Boot:", IDC_STATIC, SS_LEFT, 190, 46, 50, 8},
          {u"Static", u"", IDC_BOOT, SS_LEFT, 245, 46, 118, 8},
          {u"Static", u"CPLD:", IDC_STATIC, SS_LEFT, 190, 58, 50, 8},
          {u"Static", u"", IDC_CPLD, SS_LEFT, 245, 58, 118, 8},
          {u"Static", u"FPGA Image:", IDC_STATIC, SS_LEFT, 190, 70, 50, 8},
          {u"Static", u"", IDC_FPGA_IMAGE, SS_LEFT, 245, 70, 118, 8},
          {u"Static", u"FPGA Host:", IDC_STATIC, SS_LEFT, 190, 82, 50, 8},
          {u"Static", u"", IDC_FPGA_HOST, SS_LEFT, 245, 82, 118, 8},
          {u"Button", u"Calibrate Options", IDC_STATIC, kGroup, 7, 96, 170, 62},
          {u"Button", u"Disable Width Adjustment", IDC_DISABLE_WIDTH, kCheck, 15, 110, 150, 10},
          {u"Button", u"Calibrate Scanner", IDC_CALIBRATE, kCheck, 15, 124, 150, 10},
          {u"Button", u"Apply", IDC_APPLY, kPush, 15, 139, 50, 14},
          {u"Button", u"Diagnostic Settings", IDC_DIAGNOSTIC_GROUP, kGroup, 185, 96, 178, 98},
          {u"Button", u"Image Mode", IDC_IMAGE_MODE_GROUP, kGroup, 192, 106, 164, 36},
          {u"Button", u"&Normal", IDC_NORMAL, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 200, 117, 140, 10},
          {u"Button", u"&Generate Test Pattern", IDC_TEST_PATTERN, BS_AUTORADIOBUTTON, 200, 129, 140, 10},
          {u"Button", u"Test Pattern Source", IDC_SOURCE_GROUP, kGroup, 192, 144, 110, 46},
          {u"Button", u"QLT", IDC_SOURCE_QLT, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 200, 154, 95, 10},
          {u"Button", u"Scanner Front End", IDC_SOURCE_FRONT_END, BS_AUTORADIOBUTTON, 200, 165, 95, 10},
          {u"Button", u"Camera Test", IDC_SOURCE_CAMERA, BS_AUTORADIOBUTTON, 200, 176, 95, 10},
          {u"Button", u"Set Mode", IDC_SET_MODE, kPush | WS_GROUP, 306, 174, 50, 14},
          {u"Static", u"Feedback Messsage Window", IDC_STATIC, SS_LEFT, 7, 198, 120, 8},
          {u"ListBox", nullptr, IDC_FEEDBACK,
           LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_BORDER | WS_TABSTOP, 7, 208, 356, 56},
          {u"Button", u"Close", IDCANCEL, kPush, 313, 270, 50, 14},
      }};
}

afx::DialogTemplate AboutTemplate() {
  return afx::DialogTemplate{
      .style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
      .cx = 235,
      .cy = 55,
      .caption = u"About Orvit QLT Utility",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Static", u"", IDC_ABOUT_ICON, SS_ICON, 11, 10, 20, 20},
          {u"Static", u"Orvit QLT Utility, Version 2.0", IDC_STATIC, SS_LEFT | SS_NOPREFIX, 40, 10, 119, 8},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 178, 7, 50, 14},
      }};
}

}  // namespace

const win32::ModuleResources& MalvikResources() {
  static const afx::DialogTemplate main = MainTemplate();
  static const afx::DialogTemplate about = AboutTemplate();
  static const win32::ModuleResources resources{
      {
          {IDS_INSTRUCTIONS,
           u"This utility is designed to calibrate scanner cropping, and to set diagnostic modes. \n For calibration "
           u"functions, please insert several sheets of Letter or A4 paper in the scanner, in the portrait "
           u"orientation."},
          {IDS_MODULE_NOT_FOUND, u"QXNqltUSB dynamic link library module not found (ERROR_MOD_NOT_FOUND)."},
          {IDS_UNITS_FOUND, u"USB scanners found: %d"},
          {IDS_PRODUCT_ID, u"Product ID: %s"},
          {IDS_INQUIRY_FAILED, u"USB Inquiry failed, Device: %d"},
          {IDS_SCANNER_MAKE, u"Scanner Make: %s"},
          {IDS_SCANNER_MODEL, u"Scanner Model: %s"},
          {IDS_READ_ID_FAILED, u"Read ID Failed: %02X; Error code: %02X %02X %02X"},
          {IDS_CALIBRATION_RESULTS, u"Calibration Results"},
          {IDS_WIDTH_DISABLED_OK, u"Disable width adjustment completed OK.  "},
          {IDS_WIDTH_ENABLED_OK, u"Enable width adjustment completed OK."},
          {IDS_WIDTH_FAILED, u"Width adjustment setup failed."},
          {IDS_COMMAND_FAILED, u"Command failed: OpCode: %02X; Error codes: %02X %02X %02X"},
          {IDS_PLACE_DOCUMENTS,
           u"Please place Letter or A4 documents in input hopper.\nHit OK to retry, or Cancel to cancel retries."},
          {IDS_NOT_READY, u"Scanner Not Ready"},
          {IDS_CALIBRATION_CANCELLED, u"Calibration cancelled."},
          {IDS_CALIBRATION_OK, u"Calibration completed OK"},
          {IDS_CALIBRATION_FAILED, u"Calibration sequence failed"},
          {IDS_LIBRARY_NOT_LOADED, u"Calibration sequence failed: library not loaded correctly."},
          {IDS_CALIBRATION_VALUES, u"Slope: %s Horizontal: %s Vertical: %s Width: %s"},
          {IDS_WIDTH_ENABLED, u"Width Adjustement Enabled"},
          {IDS_WIDTH_DISABLED, u"Width Adjustement Disabled"},
          {IDS_CALIBRATION_READ_ERROR, u"Error detected while reading calibration data."},
          {IDS_NO_CALIBRATION, u"This scanner is not capable of processing the calibrate command."},
          {IDS_START_WIDTH, u"\nStarting width adjustment calibration"},
          {IDS_START_CALIBRATION, u"\nStarting calibration procedure."},
          {IDS_NORMAL_MODE, u"Normal Mode set for normal scanning."},
          {IDS_DIAGNOSTIC_MODE, u"Diagnostic Mode set.  Next image scanned will be a test image."},
          {IDS_NO_TEST_PATTERNS, u"This scanner is not capable of selecting diagnostic test patterns."},
          {IDS_ABOUTBOX, u"&About Orvit QLT Utility..."},
      },
      {
          {RT_DIALOG, IDD_QXNQLTUTIL_DIALOG, &main, sizeof main},
          {RT_DIALOG, IDD_ABOUTBOX, &about, sizeof about},
      },
      nullptr};
  return resources;
}

CvanticDlg::CvanticDlg(CWnd* parent) : CDialog(IDD_QXNQLTUTIL_DIALOG, parent) {
  m_Capabilities.Clear();
  m_hIcon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_PROGRAM));
  m_pSettings = new CUtilitySettings(kLogFileName);
  m_pSettings->OpenLog();
}

CvanticDlg::~CvanticDlg() { delete m_pSettings; }
