// The calibration tool's main dialog and its command engine: every exchange with the scanner's
// QLT module goes out as a SCSI command through the USB access library QXNqltUSB, in scripts of
// command steps, and every result and failure is reported in the feedback list and the log.
#pragma once

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "CapabilityRecord.h"
#include "QXNqltUSB.h"
#include "QltCommands.h"
#include "SenseError.h"
#include "UtilitySettings.h"
#include "afx/afxwin.h"
#include "win32/modules.h"

// Resource ids of the tool.
enum : UINT {
  IDD_ABOUTBOX = 101,
  IDD_QXNQLTUTIL_DIALOG = 102,
  IDI_PROGRAM = 32512,  // the program icon
  IDS_INSTRUCTIONS = 102,
  IDS_MODULE_NOT_FOUND = 103,
  IDS_UNITS_FOUND = 105,
  IDS_PRODUCT_ID = 106,
  IDS_INQUIRY_FAILED = 107,
  IDS_SCANNER_MAKE = 108,
  IDS_SCANNER_MODEL = 109,
  IDS_READ_ID_FAILED = 110,
  IDS_CALIBRATION_RESULTS = 113,
  IDS_WIDTH_DISABLED_OK = 114,
  IDS_WIDTH_ENABLED_OK = 115,
  IDS_WIDTH_FAILED = 116,
  IDS_COMMAND_FAILED = 117,
  IDS_PLACE_DOCUMENTS = 118,
  IDS_NOT_READY = 119,
  IDS_CALIBRATION_CANCELLED = 120,
  IDS_CALIBRATION_OK = 121,
  IDS_CALIBRATION_FAILED = 122,
  IDS_LIBRARY_NOT_LOADED = 123,
  IDS_CALIBRATION_VALUES = 124,
  IDS_WIDTH_ENABLED = 125,
  IDS_WIDTH_DISABLED = 126,
  IDS_CALIBRATION_READ_ERROR = 127,
  IDS_NO_CALIBRATION = 128,
  IDS_START_WIDTH = 129,
  IDS_START_CALIBRATION = 130,
  IDS_NORMAL_MODE = 131,
  IDS_DIAGNOSTIC_MODE = 132,
  IDS_NO_TEST_PATTERNS = 133,
  IDS_ABOUTBOX = 134,
  IDM_ABOUTBOX = 16,  // the system menu's about entry
};

// Control ids of the main dialog.
enum : int {
  IDC_FEEDBACK = 1001,
  IDC_MAKE_LABEL = 1002,
  IDC_MAKE = 1003,
  IDC_MODEL_LABEL = 1004,
  IDC_MODEL = 1005,
  IDC_INSTRUCTIONS = 1006,
  IDC_FIRMWARE_LABEL = 1007,
  IDC_FIRMWARE = 1008,
  IDC_BOOT = 1009,
  IDC_CPLD = 1010,
  IDC_FPGA_IMAGE = 1011,
  IDC_FPGA_HOST = 1012,
  IDC_DISABLE_WIDTH = 1013,
  IDC_APPLY = 1014,
  IDC_CALIBRATE = 1016,
  IDC_DIAGNOSTIC_GROUP = 1017,
  IDC_NORMAL = 1019,
  IDC_TEST_PATTERN = 1020,
  IDC_SOURCE_GROUP = 1021,
  IDC_SOURCE_QLT = 1022,
  IDC_SOURCE_FRONT_END = 1023,
  IDC_SOURCE_CAMERA = 1024,
  IDC_SET_MODE = 1025,
  IDC_IMAGE_MODE_GROUP = 1026,
  IDC_ABOUT_ICON = 1100,  // the about box's program icon
};

// What the tool knows of a product: whether its CPLD version can be read and whether it may be
// calibrated (capabilities 89 and 90 may allow calibration for any product).
struct ModelFlags {
  bool cpldReadable;
  bool calibrationAllowed;
};
ModelFlags LookUpModel(const std::string& product);

// The tool's resources: its dialog templates and string table. The program registers them for
// its own module at start.
const win32::ModuleResources& MalvikResources();

class CvanticDlg : public CDialog {
 public:
  static constexpr const char* kLogFileName = "QxnQltUtilLog.txt";
  static constexpr const char* kLibraryName = "QXNqltUSB";
  static constexpr const char* kLibraryFallback = "C:\\Program Files\\Orvit\\Lumcor\\bin\\QXNqltUSB";

  explicit CvanticDlg(CWnd* parent = nullptr);
  ~CvanticDlg() override;

  // The start-up: the settings file, the library, the scanner, its versions and capabilities.
  BOOL OnInitDialog() override;
  // "QxnQLTUtil.ini" in the current directory: the debug level and the caps display.
  void ReadSettingsFile();
  // The first function of the six that the loaded library lacks, or nullptr.
  const char* MissingUsbFunction() const;
  void ReadCalibrationData();
  // A message box on the dialog with the text framed by blank lines, then the same in the
  // feedback list; the button pressed.
  int MessageBoxText(UINT textId, UINT captionId, UINT type);

  // The commands.
  afx_msg void OnApply();
  afx_msg void OnSetMode();
  afx_msg void CloseTool();
  void SetTestPatternSources(BOOL enable);

  // How often the firmware version is read again while the scanner reports unit attention.
  static constexpr int kFirmwareRereads = 3;

  // The USB access library: loaded by its bare name, else from its installation folder, and its
  // six functions bound by name. False, with the library's error kept by the system, when it
  // cannot be loaded.
  bool LoadUsbLibrary();

  // The engine.
  BYTE SendUSBCommand(ScsiRequest* request);
  int RunScript(CommandScript script);
  void RunStep(const CommandStep& step);
  bool SendData(BYTE* buffer, DWORD length, BYTE dataType, WORD qualifier);
  void ReadVersion(BYTE qualifier, BYTE* buffer);
  void SendDateTime();
  void ShowFailure();

  // The feedback output.
  void Output(BOOL show, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void OutputLevel(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void OutputText(UINT id);
  void DumpData(DWORD length, const BYTE* data);

  // The scripts, over the program's buffers; a script and its blocks stay valid until the next
  // call that builds the same script.
  CommandScript IdentifyScript();
  CommandScript WidthAdjustmentScript(BYTE disable);
  CommandScript CalibrationScript();
  CommandScript ReadCalibrationScript();
  CommandScript SetModeScript(BYTE mode);

  // The text of a version read: up to its first zero byte, at most 10 characters.
  static std::string VersionText(const BYTE* buffer);

  // The engine's state.
  ScsiRequest m_Request{};
  LONG m_DeviceHandle = 0;
  HMODULE m_hLibrary = nullptr;
  QXNUSB_GetNumUnitsFn m_pGetNumUnits = nullptr;
  QXNUSB_OpenDeviceFn m_pOpenDevice = nullptr;
  QXNUSB_InquiryFn m_pInquiry = nullptr;
  QXNUSB_CloseDeviceFn m_pCloseDevice = nullptr;
  QXNUSB_DoSCSICommandFn m_pDoSCSICommand = nullptr;
  QXNUSB_GetLastSenseInfoFn m_pGetLastSenseInfo = nullptr;
  int m_DebugLevel = 1;
  int m_CapsDisplay = 0;
  int m_InsertPosition = 0;
  bool m_DateSent = false;
  CapabilityRecord m_Capabilities;
  SenseError m_SenseError;
  CUtilitySettings* m_pSettings = nullptr;
  HICON m_hIcon = nullptr;
  LONG m_UnitCount = 0;
  std::string m_Vendor;
  std::string m_Product;
  bool m_CpldReadable = false;
  bool m_CalibrationAllowed = false;

  // The fixed buffers the scripts read into.
  std::array<BYTE, CapabilityRecord::kPageF1Size> m_PageF1{};
  std::array<BYTE, CapabilityRecord::kPageD4Size> m_PageD4{};
  std::array<BYTE, CapabilityRecord::kPageD0Size> m_PageD0{};
  std::array<BYTE, qlt::kCalibrationResultSize> m_CalibrationResult{};

 protected:
  // The shared buffer of a script; nullptr when it cannot be had.
  virtual BYTE* NewSharedBuffer(DWORD size);

  afx_msg void OnSysCommand(UINT id, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnNormal();
  afx_msg void OnGenerateTestPattern();
  DECLARE_MESSAGE_MAP()

 private:
  void StartUp();
  // The library is gone: its handle and functions are cleared.
  void ForgetUsbLibrary();
  bool SelectUnit(BYTE* inquiry);
  void ReadFirmwareVersion();
  // A version other than the firmware's: its control, its report line and its log line.
  void ShowVersion(BYTE qualifier, int control, const char* logFormat, std::FILE* report);
  void EnableControls(std::initializer_list<int> ids, BOOL enable);
  // A string-table text filled in.
  template <typename... Args>
  static CString Formatted(UINT id, Args&&... args) {
    CString text;
    text.Format(id, std::forward<Args>(args)...);
    return text;
  }

  void OutputFinished(BOOL show, const std::string& text);
  void FillRequest(const CommandStep& step, BYTE* buffer);
  void CompletionLine(const char* format);

  // The parameter and data blocks the scripts send, and the scripts themselves.
  DiagnosticBlock m_WidthBlock = MakeDiagnosticBlock(1, 3);
  DiagnosticBlock m_CalibrateBlock = MakeDiagnosticBlock(1, 2);
  DiagnosticBlock m_ReadCalibrationBlock = MakeDiagnosticBlock(2, 2);
  BYTE m_ModeData[2] = {};
  BYTE m_DateTime[7] = {};
  CommandStep m_Script[6] = {};
};

// The about box: the program icon, its name and version, and OK.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  BOOL OnInitDialog() override;
};
