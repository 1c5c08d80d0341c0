// The tool's resources: the main dialog, the about box and the string table.
#include "brimloDlg.h"

namespace {

constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefault = BS_DEFPUSHBUTTON | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;
constexpr DWORD kList = LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP;

afx::DialogTemplate MainTemplate() {
  return afx::DialogTemplate{
      .style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
      .exStyle = WS_EX_APPWINDOW,
      .cx = 290,
      .cy = 276,
      .caption = u"Orvit brimlo",
      .fontFace = u"MS Sans Serif",
      .pointSize = 8,
      .items = {
          {u"Button", u"Detected Flashable HZYX Scanners", IDC_SCANNER_GROUP, kGroup, 7, 7, 276, 82},
          {u"ListBox", nullptr, IDC_SCANNER_LIST, LBS_SORT | LBS_NOTIFY | kList, 14, 19, 262, 34},
          {u"Static", u"Select one of the detected scanners above.", IDC_SELECT_HINT, SS_LEFT, 14, 57, 180, 8},
          {u"Button", u"Select Scanner", IDC_SELECT_SCANNER, kDefault | WS_DISABLED, 206, 55, 70, 14},
          {u"Static", u"Connected Scanner:", IDC_CONNECTED_LABEL, SS_LEFT, 14, 74, 84, 8},
          {u"Static", u"None", IDC_CONNECTED, SS_LEFT | SS_NOPREFIX, 100, 74, 176, 8},
          {u"Button", u"Scanner Firmware Component Versions", IDC_VERSION_GROUP, kGroup, 7, 93, 276, 70},
          {u"ListBox", nullptr, IDC_VERSION_LIST, kList, 14, 105, 262, 52},
          {u"Button", u"Download Flash File", IDC_DOWNLOAD_GROUP, kGroup, 7, 167, 276, 82},
          {u"Edit", nullptr, IDC_FILE_PATH, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 14, 179, 206, 12},
          {u"Button", u"Browse", IDC_BROWSE, kPush, 226, 178, 50, 14},
          {u"Static", u"Flash File:", IDC_FLASH_FILE_LABEL, SS_LEFT, 14, 197, 40, 8},
          {u"Static", u"None", IDC_FLASH_FILE, SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 56, 197, 140, 8},
          {u"Button", u"Flash Firmware", IDC_FLASH_FIRMWARE, kDefault | WS_DISABLED, 206, 195, 70, 14},
          {u"Static", u"Status:", IDC_STATUS_LABEL, SS_LEFT, 14, 211, 40, 8},
          {u"Static", u"Idle", IDC_STATUS, SS_LEFT | SS_NOPREFIX, 56, 211, 140, 8},
          {u"Static", u"0 %", IDC_STATIC, SS_LEFT, 14, 228, 16, 8},
          {u"msctls_progress32", nullptr, IDC_PROGRESS, WS_BORDER, 32, 226, 220, 12},
          {u"Static", u"100 %", IDC_STATIC, SS_LEFT, 256, 228, 24, 8},
          {u"Button", u"Close", IDOK, kDefault, 233, 255, 50, 14},
      }};
}

afx::DialogTemplate AboutTemplate() {
  return afx::DialogTemplate{.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                             .cx = 170,
                             .cy = 55,
                             .caption = u"About brimlo",
                             .fontFace = u"MS Sans Serif",
                             .pointSize = 8,
                             .items = {
                                 {u"Static", u"#128", IDC_STATIC, SS_ICON, 11, 17, 20, 20},
                                 {u"Static", u"brimlo Version 1.0", IDC_STATIC, SS_LEFT | SS_NOPREFIX, 40, 10, 119, 8},
                                 {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 113, 34, 50, 14},
                             }};
}

}  // namespace

const win32::ModuleResources& BrimloResources() {
  static const afx::DialogTemplate main = MainTemplate();
  static const afx::DialogTemplate about = AboutTemplate();
  static const win32::ModuleResources resources{
      {
          {26, u"Invalid parameter value specified"},
          {27, u"User buffer too small"},
          {28, u"Flash completed OK.  Please turn scanner power off and then on."},
          {29, u"Flash Complete"},
          {35, u"QLT not ready for download or in an unexpected file transfer state"},
          {42, u"Scanner not selected or configured for download"},
          {51, u"Requested Flash Protocol can't be used - (alternate protocol in use)"},
          {101, u"&About brimlo..."},
          {108, u"Invalid pointer detected"},
          {110, u"Sequencing error - wrong file transfer state"},
          {134, u"Invalid Flash file specification"},
          {145, u"Fire Flash Download Status event failed"},
          {166, u"No scanner detected."},
          {169, u"General SCSI/USB Communication error"},
          {183, u"Error opening Flash file."},
          {30912, u"Failure reading sense codes"},
          {30939, u"SCSI I/O module not found"},
          {30940, u"Specified SCSI device already reserved"},
          {30941, u"Host Adapter bus transaction or command timeout"},
          {30942, u"A SCSI bus reset was detected"},
          {30943, u"A general SCSI error was detected"},
          {30944, u"Specified SCSI Target/LUN is busy"},
          {30963, u"Unable to read Sense Codes."},
          {30964, u"HZYX: Corrupted or invalid Flash file."},
          {30965, u"HZYX: Invalid data sequence (downloaded flash data blocks)"},
          {30966, u"HZYX: Images remain to be read in scanner cache."},
          {30967, u"HZYX: Invalid Peripheral Model."},
          {30968, u"HZYX: Command / Data Underrun"},
          {30969, u"HZYX: Command / Data Overrun"},
          {30970, u"HZYX: Invalid sequence."},
          {30971, u"HZYX: Bad parameter."},
          {30972, u"HZYX: Not capable of selected operation"},
          {30973, u"HZYX: Unknown or Bad command."},
          {30974, u"HZYX: Error writing to flash."},
          {30975, u"HZYX: Flash File Checksum error."},
      },
      {
          {RT_DIALOG, IDD_BRIMLO_DIALOG, &main, sizeof main},
          {RT_DIALOG, IDD_ABOUTBOX, &about, sizeof about},
      },
      nullptr};
  return resources;
}
