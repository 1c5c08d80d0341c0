// The calibration tool as its user sees it, against the scanner emulator behind USB ports: the
// start-up (library, unit, versions, model table, capabilities), "QxnQLTUtil.ini", Apply, Set
// Mode, Close, the pictures of its windows, and the program run headless from a script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "UtilityFiles.h"
#include "afx/sim.h"
#include "afxtest/fixture.h"
#include "emulator/port_backend.h"
#include "emulator/scanner.h"
#include "python_reader.h"
#include "testsupport/tools.h"
#include "vanticApp.h"
#include "vanticDlg.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

class MalvikTest : public afxtest::UiTest {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &MalvikResources());
    work = root_.path() / "work";
    fs::create_directories(work);
    previousDir = fs::current_path();
    fs::current_path(work);
  }
  void TearDown() override {
    Close();
    dlg.reset();
    fs::current_path(previousDir);
    ports.clear();
    win32::SetModuleSearchPath({});
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }

  std::shared_ptr<emulator::Scanner> AddScanner(emulator::ScannerConfig config = {}) {
    auto scanner = std::make_shared<emulator::Scanner>(config);
    const std::u16string name = u"\\\\.\\Usbscan" + std::u16string(1, static_cast<char16_t>(u'0' + ports.size()));
    ports.push_back(std::make_unique<emulator::ScopedEmulatorPort>(name, scanner));
    return scanner;
  }
  void WriteSettings(const std::string& text) { std::ofstream(work / "QxnQLTUtil.ini", std::ios::binary) << text; }
  void Start() {
    dlg = std::make_unique<CvanticDlg>();
    ASSERT_TRUE(dlg->Create(IDD_QXNQLTUTIL_DIALOG));
  }
  void Close() {
    if (dlg && dlg->m_hWnd) {
      dlg->CloseTool();
      dlg->DestroyWindow();
    }
  }
  HWND Item(int id) const { return ::GetDlgItem(dlg->m_hWnd, id); }
  bool Enabled(int id) const { return afx::sim::Enabled(Item(id)); }
  std::string Text(int id) const { return afx::sim::Text(Item(id)); }
  std::vector<std::string> Feedback() const { return afx::sim::ListItems(Item(IDC_FEEDBACK)); }
  // Whether the feedback list holds the line (each line is framed by blanks).
  bool Shows(const std::string& line) const {
    const auto lines = Feedback();
    return std::find(lines.begin(), lines.end(), " " + line + " ") != lines.end();
  }
  static std::string Framed(const std::string& text) { return " \n\n " + text + " \n\n"; }
  // The message boxes shown, as "caption|text".
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const auto& box : afx::sim::MessageBoxes()) out.push_back(box.caption + "|" + box.text);
    return out;
  }
  static std::string Box(const std::string& caption, const std::string& text) { return caption + "|" + Framed(text); }
  // READ version commands with the qualifier that reached the scanner.
  static size_t VersionReads(const emulator::Scanner& scanner, BYTE qualifier) {
    size_t n = 0;
    for (const auto& r : scanner.Commands())
      if (r.cdb.size() >= 6 && r.cdb[0] == 0x28 && r.cdb[2] == 0xAD && r.cdb[5] == qualifier) ++n;
    return n;
  }
  // SEND DIAGNOSTIC commands with this function and subfunction.
  static size_t Diagnostics(const emulator::Scanner& scanner, BYTE function, BYTE subfunction) {
    size_t n = 0;
    for (const auto& r : scanner.Commands())
      if (r.opcode() == 0x1D && r.dataOut.size() == 8 && r.dataOut[4] == function && r.dataOut[6] == subfunction) ++n;
    return n;
  }
  static void SetRegistryFault(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kQxnUsbFaultKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }
  // Commands with the operation code (and READ data type) answer with a check condition.
  static void Refuse(emulator::Scanner& scanner, int opcode, const emulator::Sense& sense, uint32_t skip = 0,
                     uint32_t times = 1, int dataType = -1) {
    emulator::Fault fault;
    fault.kind = emulator::FaultKind::CheckCondition;
    fault.opcode = opcode;
    fault.dataType = dataType;
    fault.sense = sense;
    fault.skip = skip;
    fault.times = times;
    scanner.AddFault(fault);
  }
  // A folder without modules as the only module folder.
  void HideLibrary() {
    const fs::path empty = root_.path() / "no-modules";
    fs::create_directories(empty);
    win32::SetModuleSearchPath({empty.string()});
  }
  static fs::path LibraryFile() { return fs::path(PELMO_MODULE_DIR) / "libQXNqltUSB.so"; }

  fs::path work, previousDir;
  std::vector<std::unique_ptr<emulator::ScopedEmulatorPort>> ports;
  std::unique_ptr<CvanticDlg> dlg;
};

// A text file named by a Windows path of the root, whole.
std::string ReadWholeFile(const std::string& windowsPath) {
  std::string text;
  if (std::FILE* f = OpenUtilityFile(windowsPath.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

const char kNotLoaded[] = "Calibration sequence failed: library not loaded correctly.";
const char kNoCalibration[] = "This scanner is not capable of processing the calibrate command.";
const char kNoPatterns[] = "This scanner is not capable of selecting diagnostic test patterns.";

// ---------------------------------------------------------------------------------------------
// Start-up.

TEST_F(MalvikTest, WithoutItsLibraryTheToolSaysSoAndLeavesTheControlsAsTheyAre) {
  AddScanner();
  HideLibrary();
  // A copy in the current directory, where the report and the settings live, is never taken.
  fs::copy_file(LibraryFile(), work / "libQXNqltUSB.so");
  fs::copy_file(LibraryFile(), work / "QXNqltUSB.dll");
  Start();
  EXPECT_EQ(dlg->m_hLibrary, nullptr);
  EXPECT_TRUE(Shows("QXNqltUSB dynamic link library module not found (ERROR_MOD_NOT_FOUND)."));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Scanner Not Ready", kNotLoaded)}));
  for (int id : {IDC_APPLY, IDC_CALIBRATE, IDC_DISABLE_WIDTH, IDC_TEST_PATTERN, IDC_SET_MODE}) EXPECT_TRUE(Enabled(id));
  EXPECT_EQ(Text(IDC_MAKE), "");

  // Apply answers that the library is not there; Set Mode sends nothing.
  afx::sim::ClearMessageBoxes();
  afx::sim::Click(Item(IDC_APPLY));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", kNotLoaded)}));
  afx::sim::Click(Item(IDC_SET_MODE));
  EXPECT_TRUE(ports[0]->scanner().Commands().empty());
}

TEST_F(MalvikTest, TheLibraryIsFoundAtItsInstallationFolder) {
  AddScanner();
  HideLibrary();
  const fs::path installed = win32::MapPath(std::u16string_view(u"C:\\Program Files\\Orvit\\Lumcor\\bin"));
  fs::create_directories(installed);
  fs::copy_file(LibraryFile(), installed / "QXNqltUSB.dll");
  Start();
  EXPECT_NE(dlg->m_hLibrary, nullptr);
  EXPECT_TRUE(Shows("Scanner Found: PELMO 4700"));
}

// A library with five of the six functions, none of which may be called.
LONG NeverCalled() {
  ADD_FAILURE() << "a function of an incomplete library was called";
  return 0;
}
template <class F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

TEST_F(MalvikTest, ALibraryThatLacksAFunctionCountsAsNotLoaded) {
  AddScanner();
  const char* names[] = {"QXNUSB_GetNumUnits", "QXNUSB_OpenDevice",    "QXNUSB_Inquiry",
                         "QXNUSB_CloseDevice", "QXNUSB_DoSCSICommand", "QXNUSB_GetLastSenseInfo"};
  for (const char* missing : names) {
    SCOPED_TRACE(missing);
    std::map<std::string, FARPROC> exports;
    for (const char* name : names)
      if (std::string(name) != missing) exports[name] = Proc(&NeverCalled);
    win32::RegisterBuiltinModule("QXNqltUSB", exports);
    afx::sim::ClearMessageBoxes();
    Start();
    EXPECT_EQ(dlg->m_hLibrary, nullptr);
    EXPECT_TRUE(Shows(std::string("QXNqltUSB lacks the function ") + missing + "."));
    EXPECT_FALSE(Shows("USB scanners found: 1"));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Scanner Not Ready", kNotLoaded)}));
    // Apply and Set Mode call nothing either; Close has nothing to unload.
    afx::sim::ClearMessageBoxes();
    afx::sim::Click(Item(IDC_APPLY));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", kNotLoaded)}));
    afx::sim::Click(Item(IDC_SET_MODE));
    Close();
    win32::UnregisterBuiltinModule("QXNqltUSB");
  }
  EXPECT_TRUE(ports[0]->scanner().Commands().empty());
}

TEST_F(MalvikTest, StartUpFindsTheFirstSuitableUnit) {
  struct Case {
    const char* name;
    std::vector<const char*> products;  // one scanner per port; empty: no port
    bool failInquiry;
    const char* model;               // the model shown; "" when no unit was selected
    std::vector<const char*> lines;  // feedback lines that must be there
  } cases[] = {
      {"no unit", {}, false, "", {"USB scanners found: 0"}},
      {"first unit D-",
       {"D-Scan 20", "4700"},
       false,
       "4700",
       {"USB scanners found: 2", "Product ID: D-Scan 20", "Product ID: 4700", "Scanner Found: PELMO 4700"}},
      {"one unit", {"4700"}, false, "4700", {"USB scanners found: 1", "Scanner Found: PELMO 4700"}},
      {"failing inquiry", {"4700", "4700"}, true, "", {"USB scanners found: 2", "USB Inquiry failed, Device: 0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ports.clear();
    for (const char* product : c.products) {
      emulator::ScannerConfig config;
      config.product = product;
      AddScanner(config);
    }
    SetRegistryFault(u"FailInquiry", c.failInquiry ? 1 : 0);
    WriteSettings("[Settings]\ndebug=2\n");
    Start();
    for (const char* line : c.lines) EXPECT_TRUE(Shows(line)) << line;
    EXPECT_EQ(Text(IDC_MODEL), c.model);
    const bool selected = *c.model != '\0';
    EXPECT_EQ(dlg->m_DeviceHandle != 0, selected);
    for (int id : {IDC_TEST_PATTERN, IDC_SET_MODE, IDC_CALIBRATE, IDC_DISABLE_WIDTH, IDC_APPLY})
      EXPECT_EQ(Enabled(id), selected) << id;
    EXPECT_TRUE(Enabled(IDC_NORMAL));
    if (c.products.size() == 2 && !c.failInquiry) {
      // The first unit was asked for its identity only.
      for (const auto& r : ports[0]->scanner().Commands()) EXPECT_EQ(r.opcode(), 0x12);
      EXPECT_FALSE(ports[1]->scanner().Commands().empty());
    }
    Close();
  }
}

// A stand-in library whose inquiry fails: the unit it opened is closed again, and no other unit
// is opened.
std::vector<LONG> g_opened, g_closed;
LONG TwoUnits() { return 2; }
LONG OpenUnit(LONG unit) {
  g_opened.push_back(unit);
  return 40 + unit;
}
LONG FailingInquiry(LONG, BYTE*, LONG) { return 0; }
LONG CloseUnit(LONG handle) {
  g_closed.push_back(handle);
  return 1;
}
LONG NoCommand(LONG, const BYTE*, LONG, BYTE*, DWORD, LONG) { return NeverCalled(); }
LONG NoSense(LONG, BYTE*, LONG) { return NeverCalled(); }

TEST_F(MalvikTest, AUnitWhoseInquiryFailsIsClosedAndNotUsed) {
  g_opened.clear();
  g_closed.clear();
  win32::RegisterBuiltinModule("QXNqltUSB", {{"QXNUSB_GetNumUnits", Proc(&TwoUnits)},
                                             {"QXNUSB_OpenDevice", Proc(&OpenUnit)},
                                             {"QXNUSB_Inquiry", Proc(&FailingInquiry)},
                                             {"QXNUSB_CloseDevice", Proc(&CloseUnit)},
                                             {"QXNUSB_DoSCSICommand", Proc(&NoCommand)},
                                             {"QXNUSB_GetLastSenseInfo", Proc(&NoSense)}});
  Start();
  EXPECT_EQ(g_opened, (std::vector<LONG>{0}));
  EXPECT_EQ(g_closed, (std::vector<LONG>{40}));
  EXPECT_EQ(dlg->m_DeviceHandle, 0);
  EXPECT_FALSE(Enabled(IDC_APPLY));
  Close();
  EXPECT_EQ(g_closed, (std::vector<LONG>{40}));  // Close had no unit to close
  win32::UnregisterBuiltinModule("QXNqltUSB");
}

TEST_F(MalvikTest, TheModelTableAndCapabilitiesDecideWhatIsReadAndAllowed) {
  struct Case {
    const char* product;
    bool cameraCalibration;  // capabilities 89 and 90
    bool cpldRead;
    bool allowed;
  } cases[] = {
      {"TX-400Q QLT", false, true, true}, {"Vr-2200QLT", false, false, true}, {"m3300X", false, false, false},
      {"m3300X", true, false, true},      {"m3500X", false, false, false},    {"4700", false, true, false},
      {"4700", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.product) + (c.cameraCalibration ? " with 89 and 90" : ""));
    ports.clear();
    emulator::ScannerConfig config = emulator::QltScannerConfig();
    config.product = c.product;
    config.qltCalibration = c.cameraCalibration;
    auto scanner = AddScanner(config);
    Start();
    EXPECT_EQ(Text(IDC_MODEL), c.product);
    EXPECT_EQ(VersionReads(*scanner, 2), c.cpldRead ? 1u : 0u);
    EXPECT_EQ(Text(IDC_CPLD), c.cpldRead ? "C2.4" : "");
    EXPECT_EQ(Text(IDC_BOOT), "B1.07");
    EXPECT_EQ(Text(IDC_FPGA_IMAGE), "FI 4.1.0");
    EXPECT_EQ(Text(IDC_FPGA_HOST), "FH 1.3");
    EXPECT_EQ(Text(IDC_FIRMWARE), "3.02.0118");
    // An allowed calibration is read back at start; otherwise text 128 and the controls go.
    EXPECT_EQ(Diagnostics(*scanner, 2, 2), c.allowed ? 1u : 0u);
    EXPECT_EQ(Shows(kNoCalibration), !c.allowed);
    for (int id : {IDC_CALIBRATE, IDC_DISABLE_WIDTH, IDC_APPLY}) EXPECT_EQ(Enabled(id), c.allowed) << id;
    Close();
  }
}

TEST_F(MalvikTest, TestPatternCapabilitiesEnableGenerateTestPattern) {
  for (BYTE patterns : {0x00, 0x01, 0x02, 0x04, 0x07}) {
    SCOPED_TRACE(static_cast<int>(patterns));
    ports.clear();
    emulator::ScannerConfig config;
    config.qltTestPatterns = patterns;
    AddScanner(config);
    Start();
    const bool any = patterns != 0;
    EXPECT_EQ(Enabled(IDC_TEST_PATTERN), any);
    EXPECT_EQ(Enabled(IDC_SET_MODE), any);
    EXPECT_EQ(Shows(kNoPatterns), !any);
    EXPECT_EQ(afx::sim::CheckState(Item(IDC_NORMAL)), BST_CHECKED);
    EXPECT_EQ(afx::sim::CheckState(Item(IDC_SOURCE_QLT)), BST_CHECKED);
    for (int id : {IDC_SOURCE_QLT, IDC_SOURCE_FRONT_END, IDC_SOURCE_CAMERA}) EXPECT_FALSE(Enabled(id));
    if (any) {
      // Generate Test Pattern enables all three sources, whatever the capabilities; Normal
      // disables them again.
      afx::sim::Click(Item(IDC_TEST_PATTERN));
      for (int id : {IDC_SOURCE_QLT, IDC_SOURCE_FRONT_END, IDC_SOURCE_CAMERA}) EXPECT_TRUE(Enabled(id));
      afx::sim::Click(Item(IDC_NORMAL));
      for (int id : {IDC_SOURCE_QLT, IDC_SOURCE_FRONT_END, IDC_SOURCE_CAMERA}) EXPECT_FALSE(Enabled(id));
    }
    Close();
  }
}

TEST_F(MalvikTest, TheFirmwareVersionIsReadAgainOnUnitAttentionAFewTimesOnly) {
  struct Case {
    const char* name;
    uint32_t attentions;
    size_t reads;
    const char* firmware;
  } cases[] = {{"once", 1, 2, "2.14.0907"}, {"for ever", 1000, 1 + CvanticDlg::kFirmwareRereads, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ports.clear();
    auto scanner = AddScanner();
    Refuse(*scanner, 0x28, emulator::sense::PowerReset(), 0, c.attentions, 0xAD);
    WriteSettings("[Settings]\ndebug=2\n");
    Start();
    EXPECT_EQ(VersionReads(*scanner, 0), c.reads);
    EXPECT_EQ(Text(IDC_FIRMWARE), c.firmware);
    EXPECT_TRUE(Shows("Read ID Failed: 28; Error code: 06 D0 01"));
    Close();
  }
}

// ---------------------------------------------------------------------------------------------
// "QxnQLTUtil.ini".

TEST_F(MalvikTest, TheSettingsFileSetsTheDebugLevelAndTheCapsDisplay) {
  struct Case {
    const char* name;
    const char* text;  // nullptr: no file
    int debug;
    int caps;
    std::vector<const char*> lines;
  } cases[] = {
      {"debug=12 gives 2", "[Settings]\ndebug=12\n", 2, 0, {"Debug Level set to: 2"}},
      {"caps=7", "[Settings]\ncaps=7\n", 1, 7, {"Caps Display set to: 7"}},
      {"caps=-1 gives 0", "[Settings]\ncaps=-1\n", 1, 0, {"Caps Display set to: 0"}},
      {"blanks around the sign",
       "[Settings]\ndebug = 3\ncaps = 1\n",
       3,
       1,
       {"Debug Level set to: 3", "Caps Display set to: 1"}},
      {"wrong header", "[Setting]\ndebug=3\ncaps=1\n", 1, 0, {}},
      {"no file", nullptr, 1, 0, {}},
  };
  AddScanner();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(work / "QxnQLTUtil.ini");
    fs::remove(work / "scannerCaps.csv");
    if (c.text) WriteSettings(c.text);
    Start();
    EXPECT_EQ(dlg->m_DebugLevel, c.debug);
    EXPECT_EQ(dlg->m_CapsDisplay, c.caps);
    for (const char* line : c.lines) EXPECT_TRUE(Shows(line)) << line;
    size_t settingLines = 0;
    for (const auto& line : Feedback())
      if (line.find(" set to: ") != std::string::npos) ++settingLines;
    EXPECT_EQ(settingLines, c.lines.size());
    // The report is written only with the caps display on.
    EXPECT_EQ(fs::exists(work / "scannerCaps.csv"), c.caps != 0);
    Close();
  }
}

TEST_F(MalvikTest, TheReportHoldsTheScannerAndItsCapabilities) {
  AddScanner(emulator::QltScannerConfig());
  WriteSettings("[Settings]\ncaps=1\n");
  Start();
  Close();
  auto files = utilities::test::ReadCsvWithPython({work / "scannerCaps.csv"});
  ASSERT_TRUE(files);
  const auto& rows = (*files)[0];
  ASSERT_GE(rows.size(), 12u);
  EXPECT_EQ(rows[2], (std::vector<std::string>{" ", "Make:", "ORVIT"}));
  EXPECT_EQ(rows[3], (std::vector<std::string>{" ", "Model:", "TX-400Q QLT"}));
  EXPECT_EQ(rows[4], (std::vector<std::string>{" ", "Firmware Version:", "3.02.0118"}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{" ", "Boot Version:", "B1.07"}));
  EXPECT_EQ(rows[6], (std::vector<std::string>{" ", "CPLD Version:", "C2.4"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{" ", "FPGA-Image Version:", "FI 4.1.0"}));
  EXPECT_EQ(rows[8], (std::vector<std::string>{" ", "FPGA-H/W Version:", "FH 1.3"}));
  EXPECT_EQ(rows[9], (std::vector<std::string>{"Image Processing Capabilities", " ", " "}));
  const std::vector<std::string> frontCalibration{" ", "Front Camera Calibration", "True"};
  EXPECT_NE(std::find(rows.begin(), rows.end(), frontCalibration), rows.end());
}

// ---------------------------------------------------------------------------------------------
// Apply.

class ApplyTest : public MalvikTest {
 protected:
  void StartWith(uint32_t sheets, const char* settings = "[Settings]\ndebug=4\n") {
    emulator::ScannerConfig config = emulator::QltScannerConfig();
    config.sheets = sheets;
    scanner = AddScanner(config);
    WriteSettings(settings);
    Start();
    scanner->ClearCommands();
    afx::sim::ClearMessageBoxes();
  }
  void Apply(bool disableWidth, bool calibrate) {
    if ((afx::sim::CheckState(Item(IDC_DISABLE_WIDTH)) == BST_CHECKED) != disableWidth)
      afx::sim::Click(Item(IDC_DISABLE_WIDTH));
    if ((afx::sim::CheckState(Item(IDC_CALIBRATE)) == BST_CHECKED) != calibrate) afx::sim::Click(Item(IDC_CALIBRATE));
    afx::sim::Click(Item(IDC_APPLY));
  }
  std::shared_ptr<emulator::Scanner> scanner;
};

TEST_F(ApplyTest, WidthAdjustmentAloneIsSetAndReported) {
  StartWith(3);
  Apply(true, false);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{Box("Calibration Results", "Disable width adjustment completed OK.  ")}));
  EXPECT_TRUE(scanner->QltState().widthAdjustmentDisabled);
  EXPECT_EQ(Diagnostics(*scanner, 1, 3), 1u);
  EXPECT_EQ(Diagnostics(*scanner, 1, 2), 0u);

  afx::sim::ClearMessageBoxes();
  Apply(false, false);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", "Enable width adjustment completed OK.")}));
  EXPECT_FALSE(scanner->QltState().widthAdjustmentDisabled);
  EXPECT_TRUE(Shows("Starting width adjustment calibration"));
}

TEST_F(ApplyTest, AFailedWidthAdjustmentIsReported) {
  StartWith(3);
  Refuse(*scanner, 0x1D, emulator::sense::InvalidField());
  Apply(true, false);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", "Width adjustment setup failed.")}));
  EXPECT_TRUE(Shows("Command failed: OpCode: 1D; Error codes: 05 24 00"));
  EXPECT_EQ(Diagnostics(*scanner, 1, 2), 0u);
}

TEST_F(ApplyTest, ACompletedCalibrationShowsTheValuesTheScannerHolds) {
  StartWith(3);
  Apply(false, true);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", "Calibration completed OK")}));
  EXPECT_EQ(Diagnostics(*scanner, 1, 2), 1u);
  EXPECT_EQ(scanner->SheetsInFeeder(), 2u);
  // The emulator measured slope 1012 and offsets 36, -18 and -24 (1/1200 inch).
  EXPECT_TRUE(Shows("Slope: 1012.000000 Horizontal: 0.030000 Vertical: -0.015000 Width: -0.020000"));
  EXPECT_TRUE(Shows("Width Adjustement Enabled"));
  EXPECT_TRUE(Shows("Starting calibration procedure."));
}

TEST_F(ApplyTest, NoPaperOffersRetriesUntilCancelled) {
  StartWith(0);
  afx::sim::AnswerMessageBox(IDOK);
  afx::sim::AnswerMessageBox(IDCANCEL);
  Apply(false, true);
  const std::string notReady = Box("Scanner Not Ready",
                                   "Please place Letter or A4 documents in input hopper.\nHit OK "
                                   "to retry, or Cancel to cancel retries.");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{notReady, notReady}));
  // OK ran the calibration script again.
  EXPECT_EQ(Diagnostics(*scanner, 1, 2), 2u);
  EXPECT_TRUE(Shows("Calibration cancelled."));
  EXPECT_TRUE(Shows("Command failed: OpCode: 1D; Error codes: 03 D0 03"));
}

TEST_F(ApplyTest, AnotherFailureEndsTheCalibration) {
  StartWith(3);
  // The width adjustment passes, the calibration fails.
  Refuse(*scanner, 0x1D, emulator::sense::PaperJam(), 1);
  Apply(false, true);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", "Calibration sequence failed")}));
  EXPECT_EQ(Diagnostics(*scanner, 1, 2), 1u);
}

TEST_F(ApplyTest, CalibrationNotAllowedIsRefused) {
  emulator::ScannerConfig config = emulator::QltScannerConfig();
  config.product = "m3500X";
  config.qltCalibration = false;
  scanner = AddScanner(config);
  Start();
  scanner->ClearCommands();
  afx::sim::ClearMessageBoxes();
  // The button is disabled; the command itself refuses too.
  dlg->OnApply();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Box("Calibration Results", kNoCalibration)}));
  EXPECT_TRUE(scanner->Commands().empty());
}

// ---------------------------------------------------------------------------------------------
// Set Mode.

TEST_F(MalvikTest, SetModeSendsTheChosenMode) {
  struct Case {
    const char* name;
    int image;   // IDC_NORMAL or IDC_TEST_PATTERN
    int source;  // a source button, or 0
    BYTE mode;
    const char* text;
  } cases[] = {
      {"normal", IDC_NORMAL, 0, 0x00, "Normal Mode set for normal scanning."},
      {"QLT", IDC_TEST_PATTERN, IDC_SOURCE_QLT, 0xFF, "Diagnostic Mode set.  Next image scanned will be a test image."},
      {"front end", IDC_TEST_PATTERN, IDC_SOURCE_FRONT_END, 0x02,
       "Diagnostic Mode set.  Next image scanned will be a test image."},
      {"camera", IDC_TEST_PATTERN, IDC_SOURCE_CAMERA, 0x01,
       "Diagnostic Mode set.  Next image scanned will be a test image."},
  };
  auto scanner = AddScanner(emulator::QltScannerConfig());
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scanner->ClearCommands();
    afx::sim::Click(Item(c.image));
    if (c.source) afx::sim::Click(Item(c.source));
    const size_t before = Feedback().size();
    afx::sim::Click(Item(IDC_SET_MODE));
    std::vector<Bytes> sent;
    for (const auto& r : scanner->Commands())
      if (r.opcode() == 0x2A) sent.push_back(r.dataOut);
    EXPECT_EQ(sent, (std::vector<Bytes>{{c.mode, c.mode}}));
    EXPECT_EQ(scanner->QltMode(), c.mode);
    const auto lines = Feedback();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), std::string(" ") + c.text + " ");
  }
}

// ---------------------------------------------------------------------------------------------
// Close.

TEST_F(MalvikTest, CloseEndsItAllAndEachRunStartsANewLog) {
  std::string logPath;
  for (const char* product : {"TX-400Q QLT", "Vr-2200QLT"}) {
    SCOPED_TRACE(product);
    ports.clear();
    emulator::ScannerConfig config = emulator::QltScannerConfig();
    config.product = product;
    AddScanner(config);
    Start();
    logPath = dlg->m_pSettings->GetLogFilePath();
    ASSERT_NE(GetModuleHandleA("QXNqltUSB"), nullptr);
    afx::sim::Click(Item(IDCANCEL));
    EXPECT_EQ(dlg->m_DeviceHandle, 0);
    EXPECT_EQ(dlg->m_hLibrary, nullptr);
    EXPECT_EQ(GetModuleHandleA("QXNqltUSB"), nullptr);
    EXPECT_EQ(dlg->m_pSettings, nullptr);
    dlg->DestroyWindow();
  }
  const std::string text = ReadWholeFile(logPath);
  EXPECT_NE(text.find("Scanner Found: ORVIT Vr-2200QLT\n"), std::string::npos);
  EXPECT_EQ(text.find("TX-400Q"), std::string::npos);
  EXPECT_NE(text.find("Firmware Version: 3.02.0118\n"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Pictures, and the program from a script.

TEST_F(MalvikTest, TheMainDialogAndTheAboutBoxLookAsStored) {
  AddScanner(emulator::QltScannerConfig());
  Start();
  afxtest::ExpectPicture(dlg->m_hWnd, fs::path(MALVIK_TEST_PICTURES) / "main_dialog.png", "malvik_main_dialog.png");
  bool shown = false;
  afx::sim::OnModal([&](HWND about) {
    shown = true;
    EXPECT_EQ(afx::sim::Text(about), "About Orvit QLT Utility");
    afxtest::ExpectPicture(about, fs::path(MALVIK_TEST_PICTURES) / "about_box.png", "malvik_about_box.png");
    afx::sim::Click(GetDlgItem(about, IDOK));
  });
  // The about entry of the system menu.
  ::SendMessageA(dlg->m_hWnd, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
  EXPECT_TRUE(shown);
}

TEST_F(MalvikTest, TheProgramRunsHeadlessFromAScript) {
  const fs::path systemRoot = root_.path();
  using pelmo::test::ShellQuote;
  ASSERT_EQ(pelmo::test::RunCommand("PELMO_SYSTEM_ROOT=" + ShellQuote(systemRoot.string()) + " " +
                                    ShellQuote(DEVSETUP_PATH) + " >/dev/null")
                .status,
            0);
  WriteSettings("[Settings]\ncaps=1\n");
  std::ofstream(work / "script.txt") << "check 1016 1\n"
                                        "click 1014\n"
                                        "render main.png\n"
                                        "click 1020\n"
                                        "check 1024 1\n"
                                        "click 1025\n";
  const auto run = pelmo::test::RunCommand("cd " + ShellQuote(work.string()) +
                                           " && PELMO_SYSTEM_ROOT=" + ShellQuote(systemRoot.string()) +
                                           " PELMO_UI_SCRIPT=script.txt " + ShellQuote(MALVIK_PATH) + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "message: Calibration Results:  \\n\\n Calibration completed OK \\n\\n\n");
  EXPECT_TRUE(fs::exists(work / "main.png"));

  auto files = utilities::test::ReadCsvWithPython({work / "scannerCaps.csv"});
  ASSERT_TRUE(files);
  ASSERT_GE((*files)[0].size(), 5u);
  EXPECT_EQ((*files)[0][3], (std::vector<std::string>{" ", "Model:", "4700"}));

  CUtilitySettings settings(CvanticDlg::kLogFileName);  // names the log of this root
  const std::string text = ReadWholeFile(settings.GetLogFilePath());
  EXPECT_NE(text.find("Scanner Found: PELMO 4700\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Calibration completed OK"), std::string::npos);
  EXPECT_NE(text.find("Diagnostic Mode set.  Next image scanned will be a test image.\n"), std::string::npos);

  // A bad line ends the run with its number.
  std::ofstream(work / "bad.txt") << "click 1014\nclick 4242\n";
  const auto bad = pelmo::test::RunCommand("cd " + ShellQuote(work.string()) +
                                           " && PELMO_SYSTEM_ROOT=" + ShellQuote(systemRoot.string()) +
                                           " PELMO_UI_SCRIPT=bad.txt " + ShellQuote(MALVIK_PATH) + " 2>&1");
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.output.find("script: line 2: the active window has no control 4242: click 4242\n"), std::string::npos)
      << bad.output;
}

}  // namespace
