// The main dialog's start-up and commands: the settings file, the USB access library and the
// first suitable scanner with its versions and capabilities; Apply (width adjustment and
// calibration), Set Mode, the test pattern sources, the about entry, the minimised icon, Close.
#include <cstring>
#include <memory>
#include <string_view>

#include "CapabilityReport.h"
#include "UtilityFiles.h"
#include "afx/commctrl.h"
#include "vanticDlg.h"
#include "win32/errors.h"
#include "win32/sync.h"

namespace {

constexpr char kSettingsFileName[] = "QxnQLTUtil.ini";
constexpr size_t kInquirySize = 128;

// A text field of the inquiry data without its trailing white space.
std::string InquiryText(const BYTE* data, size_t length) {
  std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
  while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r'))) text.pop_back();
  return text;
}

CString LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

// A value of a settings line, read as a decimal number (0 when none is there).
int SettingValue(const char* text) {
  int value = 0;
  if (std::sscanf(text, "%d", &value) != 1) return 0;
  return value;
}

}  // namespace

ModelFlags LookUpModel(const std::string& product) {
  static const struct {
    const char* product;
    ModelFlags flags;
  } kModels[] = {
      {"TX-400Q QLT", {true, true}},
      {"Vr-2200QLT", {false, true}},
      {"m3300X", {false, false}},
      {"m3500X", {false, false}},
  };
  for (const auto& model : kModels)
    if (product == model.product) return model.flags;
  return ModelFlags{true, false};
}

BEGIN_MESSAGE_MAP(CvanticDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_NORMAL, OnNormal)
ON_BN_CLICKED(IDC_TEST_PATTERN, OnGenerateTestPattern)
ON_BN_CLICKED(IDC_SET_MODE, OnSetMode)
ON_BN_CLICKED(IDC_APPLY, OnApply)
ON_BN_CLICKED(IDCANCEL, CloseTool)
END_MESSAGE_MAP()

BOOL CvanticDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckRadioButton(IDC_NORMAL, IDC_TEST_PATTERN, IDC_NORMAL);
  CheckRadioButton(IDC_SOURCE_QLT, IDC_SOURCE_CAMERA, IDC_SOURCE_QLT);
  SetTestPatternSources(FALSE);

  const CString about = LoadText(IDS_ABOUTBOX);
  if (!about.IsEmpty()) {
    if (CMenu* menu = GetSystemMenu(FALSE)) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about.GetString());
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  SetDlgItemText(IDC_INSTRUCTIONS, LoadText(IDS_INSTRUCTIONS).GetString());

  ReadSettingsFile();
  StartUp();
  return TRUE;
}

void CvanticDlg::ReadSettingsFile() {
  std::FILE* file = OpenUtilityFile(kSettingsFileName, "rt");
  if (!file) return;
  char line[12] = {};
  if (!std::fgets(line, sizeof line, file) || std::strncmp(line, "[Settings]", 10) != 0) {
    std::fclose(file);
    return;
  }
  // The rest is read in pieces of 9 characters; a piece that begins with a setting sets it.
  char piece[10];
  while (std::fgets(piece, sizeof piece, file)) {
    const std::string_view text(piece);
    if (text.starts_with("debug = ") || text.starts_with("debug=")) {
      int value = SettingValue(piece + (text.starts_with("debug = ") ? 8 : 6));
      if (value < 0 || value > 9) value = 2;
      m_DebugLevel = value;
      Output(TRUE, "Debug Level set to: %d", value);
    } else if (text.starts_with("caps = ") || text.starts_with("caps=")) {
      int value = SettingValue(piece + (text.starts_with("caps = ") ? 7 : 5));
      if (value < 0 || value > 9) value = 0;
      m_CapsDisplay = value;
      Output(TRUE, "Caps Display set to: %d", value);
    }
  }
  std::fclose(file);
}

const char* CvanticDlg::MissingUsbFunction() const {
  if (!m_pGetNumUnits) return "QXNUSB_GetNumUnits";
  if (!m_pOpenDevice) return "QXNUSB_OpenDevice";
  if (!m_pInquiry) return "QXNUSB_Inquiry";
  if (!m_pCloseDevice) return "QXNUSB_CloseDevice";
  if (!m_pDoSCSICommand) return "QXNUSB_DoSCSICommand";
  if (!m_pGetLastSenseInfo) return "QXNUSB_GetLastSenseInfo";
  return nullptr;
}

void CvanticDlg::ForgetUsbLibrary() {
  m_hLibrary = nullptr;
  m_pGetNumUnits = nullptr;
  m_pOpenDevice = nullptr;
  m_pInquiry = nullptr;
  m_pCloseDevice = nullptr;
  m_pDoSCSICommand = nullptr;
  m_pGetLastSenseInfo = nullptr;
}

void CvanticDlg::StartUp() {
  if (!LoadUsbLibrary()) {
    const DWORD error = GetLastError();
    if (error == ERROR_MOD_NOT_FOUND)
      OutputText(IDS_MODULE_NOT_FOUND);
    else
      Output(TRUE, "QXNqltUSB could not be loaded (system error %lu).", static_cast<unsigned long>(error));
    MessageBoxText(IDS_LIBRARY_NOT_LOADED, IDS_NOT_READY, MB_OK);
    return;
  }
  // A library without all six functions is no library the tool can use: nothing is called
  // through it, and it is let go at once.
  if (const char* missing = MissingUsbFunction()) {
    Output(TRUE, "QXNqltUSB lacks the function %s.", missing);
    FreeLibrary(m_hLibrary);
    ForgetUsbLibrary();
    MessageBoxText(IDS_LIBRARY_NOT_LOADED, IDS_NOT_READY, MB_OK);
    return;
  }
  m_UnitCount = m_pGetNumUnits();
  Output(TRUE, "%s", Formatted(IDS_UNITS_FOUND, static_cast<int>(m_UnitCount)).GetString());

  BYTE inquiry[kInquirySize] = {};
  if (!SelectUnit(inquiry)) {
    EnableControls({IDC_TEST_PATTERN, IDC_SET_MODE, IDC_CALIBRATE, IDC_DISABLE_WIDTH, IDC_APPLY}, FALSE);
    return;
  }

  m_Vendor = InquiryText(inquiry + 8, 8);
  OutputLevel(2, "%s", Formatted(IDS_SCANNER_MAKE, m_Vendor.c_str()).GetString());
  SetDlgItemText(IDC_MAKE, m_Vendor.c_str());
  m_Product = InquiryText(inquiry + 16, 16);
  OutputLevel(2, "%s", Formatted(IDS_SCANNER_MODEL, m_Product.c_str()).GetString());
  SetDlgItemText(IDC_MODEL, m_Product.c_str());
  Output(TRUE, "Scanner Found: %s %s", m_Vendor.c_str(), m_Product.c_str());

  ReadFirmwareVersion();

  // The report is written whole or not at all: an old one stays when writing fails.
  std::unique_ptr<CFileReplacement> report;
  if (m_CapsDisplay != 0) {
    report = std::make_unique<CFileReplacement>(kCapabilityReportName);
    CString firmware;
    GetDlgItemText(IDC_FIRMWARE, firmware);
    WriteReportScanner(report->file(), m_Vendor.c_str(), m_Product.c_str(), firmware.GetString());
  }
  std::FILE* reportFile = report ? report->file() : nullptr;

  ShowVersion(qlt::kVersionBoot, IDC_BOOT, "Boot Version: %s", reportFile);
  const ModelFlags model = LookUpModel(m_Product);
  m_CpldReadable = model.cpldReadable;
  m_CalibrationAllowed = model.calibrationAllowed;
  if (m_CpldReadable) ShowVersion(qlt::kVersionCpld, IDC_CPLD, "CPLD Version: %s", reportFile);
  ShowVersion(qlt::kVersionFpgaImage, IDC_FPGA_IMAGE, "FPGA-Image Version: %s", reportFile);
  ShowVersion(qlt::kVersionFpgaHost, IDC_FPGA_HOST, "FPGA-H/W Version: %s", reportFile);

  RunScript(IdentifyScript());
  m_Capabilities.DecodePageD0(m_PageD0);
  m_Capabilities.DecodePageF1(m_PageF1);
  m_Capabilities.DecodePageD4(m_PageD4);
  if (m_CapsDisplay != 0) m_Capabilities.WriteCapabilityReport(reportFile);
  SendDateTime();

  if (m_Capabilities.QueryCapability(89) && m_Capabilities.QueryCapability(90)) m_CalibrationAllowed = true;
  if (m_CalibrationAllowed) {
    ReadCalibrationData();
  } else {
    OutputText(IDS_NO_CALIBRATION);
    EnableControls({IDC_CALIBRATE, IDC_DISABLE_WIDTH, IDC_APPLY}, FALSE);
  }

  // The sources stay disabled until Generate Test Pattern is chosen.
  if (!m_Capabilities.QueryCapability(91)) EnableControls({IDC_SOURCE_QLT}, FALSE);
  if (!m_Capabilities.QueryCapability(93)) EnableControls({IDC_SOURCE_FRONT_END}, FALSE);
  if (!m_Capabilities.QueryCapability(92)) EnableControls({IDC_SOURCE_CAMERA}, FALSE);
  if (m_Capabilities.QueryCapability(91) || m_Capabilities.QueryCapability(92) || m_Capabilities.QueryCapability(93)) {
    EnableControls({IDC_TEST_PATTERN}, TRUE);
  } else {
    EnableControls({IDC_TEST_PATTERN, IDC_SET_MODE}, FALSE);
    OutputText(IDS_NO_TEST_PATTERNS);
  }

  if (report) report->Commit();
}

bool CvanticDlg::SelectUnit(BYTE* inquiry) {
  for (LONG unit = 0; unit < m_UnitCount; ++unit) {
    const LONG handle = m_pOpenDevice(unit);
    if (handle == QXNUSB_INVALID_HANDLE) {
      Output(TRUE, "Open Device failed");
      continue;
    }
    std::memset(inquiry, 0, kInquirySize);
    if (!m_pInquiry(handle, inquiry, kInquirySize)) {
      Output(TRUE, "%s", Formatted(IDS_INQUIRY_FAILED, static_cast<int>(unit)).GetString());
      // A unit that does not say what it is is not used, and not left open.
      m_pCloseDevice(handle);
      return false;
    }
    const std::string product = InquiryText(inquiry + 16, 16);
    OutputLevel(2, "%s", Formatted(IDS_PRODUCT_ID, product.c_str()).GetString());
    if (product.starts_with("D-")) {
      m_pCloseDevice(handle);
      continue;
    }
    m_DeviceHandle = handle;
    return true;
  }
  return false;
}

void CvanticDlg::ReadFirmwareVersion() {
  BYTE version[qlt::kVersionSize];
  ReadVersion(qlt::kVersionFirmware, version);
  // A scanner that reports unit attention (a reset) is asked again, a few times only.
  for (int rereads = 0; m_Request.SRB_Status == kRequestFailed; ++rereads) {
    const BYTE* sense = m_Request.SenseArea;
    OutputLevel(2, "%s",
                Formatted(IDS_READ_ID_FAILED, m_Request.CDBByte[0], sense[2], sense[12], sense[13]).GetString());
    OutputLevel(2, "%s", m_SenseError.GetText(sense[2], sense[12], sense[13]));
    if (sense[2] != 6 || rereads == kFirmwareRereads) return;
    ReadVersion(qlt::kVersionFirmware, version);
  }
  const std::string text = VersionText(version);
  if (!text.empty()) SetDlgItemText(IDC_FIRMWARE, text.c_str());
  Output(FALSE, "Firmware Version: %s", text.c_str());
}

void CvanticDlg::ShowVersion(BYTE qualifier, int control, const char* logFormat, std::FILE* report) {
  BYTE version[qlt::kVersionSize];
  ReadVersion(qualifier, version);
  if (m_Request.SRB_Status != kRequestCompleted) return;
  const std::string text = VersionText(version);
  if (text.empty()) return;
  SetDlgItemText(control, text.c_str());
  WriteReportVersion(report, qualifier, text.c_str());
  Output(FALSE, logFormat, text.c_str());
}

void CvanticDlg::EnableControls(std::initializer_list<int> ids, BOOL enable) {
  for (int id : ids)
    if (HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, enable);
}

void CvanticDlg::SetTestPatternSources(BOOL enable) {
  EnableControls({IDC_SOURCE_QLT, IDC_SOURCE_CAMERA, IDC_SOURCE_FRONT_END}, enable);
}

void CvanticDlg::OnNormal() { SetTestPatternSources(FALSE); }
void CvanticDlg::OnGenerateTestPattern() { SetTestPatternSources(TRUE); }

void CvanticDlg::ReadCalibrationData() {
  if (m_DebugLevel > 1) OutputText(IDS_CALIBRATION_RESULTS);
  m_CalibrationResult.fill(0);
  if (RunScript(ReadCalibrationScript()) != 0) {
    OutputText(IDS_CALIBRATION_READ_ERROR);
    return;
  }
  OutputLevel(3, "Read Calib Data");
  const CalibrationValues values = DecodeCalibrationResult(m_CalibrationResult.data());
  auto number = [](double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return std::string(text);
  };
  const std::string slope = number(values.slope), horizontal = number(values.horizontal / 1200.0),
                    vertical = number(values.vertical / 1200.0), width = number(values.width / 1200.0);
  OutputLevel(4, "%s",
              Formatted(IDS_CALIBRATION_VALUES, slope.c_str(), horizontal.c_str(), vertical.c_str(), width.c_str())
                  .GetString());
  OutputLevel(1, "%s", LoadText(values.widthAdjustmentDisabled ? IDS_WIDTH_DISABLED : IDS_WIDTH_ENABLED).GetString());
}

int CvanticDlg::MessageBoxText(UINT textId, UINT captionId, UINT type) {
  const CString caption = LoadText(captionId);
  CString text;
  text.Format(" \n\n %s \n\n", LoadText(textId).GetString());
  const int answer = ::MessageBoxA(m_hWnd, text.GetString(), caption.GetString(), type);
  Output(TRUE, "%s: %s", caption.GetString(), text.GetString());
  return answer;
}

void CvanticDlg::OnSetMode() {
  if (m_DeviceHandle == 0) return;
  BYTE mode = qlt::kModeNormal;
  if (IsDlgButtonChecked(IDC_TEST_PATTERN) == BST_CHECKED) {
    mode = IsDlgButtonChecked(IDC_SOURCE_QLT) == BST_CHECKED         ? qlt::kModeQltPattern
           : IsDlgButtonChecked(IDC_SOURCE_FRONT_END) == BST_CHECKED ? qlt::kModeFrontEndPattern
                                                                     : qlt::kModeCameraPattern;
  }
  if (RunScript(SetModeScript(mode)) != 0)
    ShowFailure();
  else
    OutputText(mode == qlt::kModeNormal ? IDS_NORMAL_MODE : IDS_DIAGNOSTIC_MODE);
}

void CvanticDlg::OnApply() {
  const bool calibrate = IsDlgButtonChecked(IDC_CALIBRATE) == BST_CHECKED;
  const bool disableWidth = IsDlgButtonChecked(IDC_DISABLE_WIDTH) == BST_CHECKED;
  if (!m_hLibrary) {
    MessageBoxText(IDS_LIBRARY_NOT_LOADED, IDS_CALIBRATION_RESULTS, MB_OK);
    return;
  }
  if (!m_CalibrationAllowed) {
    MessageBoxText(IDS_NO_CALIBRATION, IDS_CALIBRATION_RESULTS, MB_OK);
    return;
  }
  OutputText(IDS_START_WIDTH);
  if (RunScript(WidthAdjustmentScript(disableWidth ? 1 : 0)) != 0) {
    ShowFailure();
    MessageBoxText(IDS_WIDTH_FAILED, IDS_CALIBRATION_RESULTS, MB_OK);
    if (!calibrate) return;
  } else if (!calibrate) {
    MessageBoxText(disableWidth ? IDS_WIDTH_DISABLED_OK : IDS_WIDTH_ENABLED_OK, IDS_CALIBRATION_RESULTS, MB_OK);
    return;
  }

  OutputText(IDS_START_CALIBRATION);
  RunStep(CommandStep{kStepNoData, 0, nullptr, qlt::kTestUnitReady, sizeof qlt::kTestUnitReady, TRUE});
  if (m_Request.SRB_Status == kRequestFailed) {
    const BYTE* sense = m_Request.SenseArea;
    Output(TRUE, "Test Unit Rdy failed: %02X; Sense code: %02X %02X %02X", m_Request.CDBByte[0], sense[2], sense[12],
           sense[13]);
    OutputLevel(1, "%s", m_SenseError.GetText(sense[2], sense[12], sense[13]));
  }
  for (;;) {
    if (RunScript(CalibrationScript()) == 0) {
      MessageBoxText(IDS_CALIBRATION_OK, IDS_CALIBRATION_RESULTS, MB_OK);
      ReadCalibrationData();
      return;
    }
    ShowFailure();
    const BYTE* sense = m_Request.SenseArea;
    const bool noPaper =
        sense[12] == 0xD0 && ((sense[2] == 0x03 && sense[13] == 0x03) || (sense[2] == 0x0B && sense[13] == 0x02));
    if (!noPaper) {
      MessageBoxText(IDS_CALIBRATION_FAILED, IDS_CALIBRATION_RESULTS, MB_OK);
      return;
    }
    if (MessageBoxText(IDS_PLACE_DOCUMENTS, IDS_NOT_READY, MB_OKCANCEL) == IDCANCEL) {
      OutputText(IDS_CALIBRATION_CANCELLED);
      return;
    }
  }
}

void CvanticDlg::CloseTool() {
  if (m_DeviceHandle != 0) {
    m_pCloseDevice(m_DeviceHandle);
    m_DeviceHandle = 0;
  }
  if (m_hLibrary) {
    if (!FreeLibrary(m_hLibrary)) {
      Output(TRUE, "Failed unloading library (%d).", static_cast<int>(GetLastError()));
      Sleep(1400);
    }
    ForgetUsbLibrary();
  }
  delete m_pSettings;
  m_pSettings = nullptr;
  EndDialog(IDCANCEL);
}

void CvanticDlg::OnSysCommand(UINT id, LPARAM lParam) {
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(id, lParam);
  }
}

void CvanticDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  // A minimised window shows the program icon in the middle of its client area.
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  RECT rect;
  GetClientRect(&rect);
  const int x = (rect.right - rect.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (rect.bottom - rect.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CvanticDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
