// The main dialog's command engine: its scripts against the scanner emulator behind a USB port,
// reached through the USB access library as the tool binds it; its failure handling against a
// scripted stand-in of the library; and the feedback output in the list and the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UtilityFiles.h"
#include "afx/sim.h"
#include "emulator/scanner.h"
#include "emulator/port_backend.h"
#include "vanticDlg.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"
#include "win32/time.h"

namespace {

using Bytes = std::vector<BYTE>;

// The dialog without its start-up: the engine's tests drive the library and the scanner
// themselves.
class EngineDlg : public CvanticDlg {
 public:
  BOOL OnInitDialog() override { return CDialog::OnInitDialog(); }
};

// The dialog with the tool's resources, a fresh root and the virtual clock.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &MalvikResources());
    dlg = std::make_unique<EngineDlg>();
    ASSERT_TRUE(dlg->Create(IDD_QXNQLTUTIL_DIALOG));
  }
  void TearDown() override {
    if (dlg && dlg->m_hLibrary) FreeLibrary(dlg->m_hLibrary);
    if (dlg && dlg->m_hWnd) dlg->DestroyWindow();
    dlg.reset();
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }

  std::vector<std::string> Feedback() const {
    std::vector<std::string> lines;
    HWND list = ::GetDlgItem(dlg->m_hWnd, IDC_FEEDBACK);
    const int n = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      std::string text(static_cast<size_t>(::SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
      ::SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      lines.push_back(text);
    }
    return lines;
  }
  // The log's lines; the log is closed first, as closing the tool does.
  std::vector<std::string> LogLines() {
    const std::string path = dlg->m_pSettings ? dlg->m_pSettings->GetLogFilePath() : logPath;
    logPath = path;
    delete dlg->m_pSettings;
    dlg->m_pSettings = nullptr;
    std::vector<std::string> lines;
    std::FILE* f = OpenUtilityFile(path.c_str(), "r");
    if (!f) return lines;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      lines.push_back(s);
    }
    std::fclose(f);
    return lines;
  }

  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
  afx::sim::Session session{[](const std::string& what) { ADD_FAILURE() << what; }};
  std::unique_ptr<CvanticDlg> dlg;
  std::string logPath;
};

// ---------------------------------------------------------------------------------------------
// The scripts against the emulator, through the library loaded by name.

class EmulatorEngine : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    emulator::ScannerConfig config = emulator::QltScannerConfig();
    config.sheets = 5;
    scanner = std::make_shared<emulator::Scanner>(config);
    port = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0", scanner);
    ASSERT_TRUE(dlg->LoadUsbLibrary());
    ASSERT_NE(dlg->m_pOpenDevice, nullptr);
    ASSERT_NE(dlg->m_pDoSCSICommand, nullptr);
    ASSERT_NE(dlg->m_pGetLastSenseInfo, nullptr);
    ASSERT_EQ(dlg->m_pGetNumUnits(), 1);
    dlg->m_DeviceHandle = dlg->m_pOpenDevice(0);
    ASSERT_NE(dlg->m_DeviceHandle, QXNUSB_INVALID_HANDLE);
  }
  void TearDown() override {
    if (dlg->m_pCloseDevice && dlg->m_DeviceHandle) dlg->m_pCloseDevice(dlg->m_DeviceHandle);
    EngineTest::TearDown();
    port.reset();
  }
  // The commands the scanner received: each command block cut to its length, and its data out.
  std::vector<std::pair<Bytes, Bytes>> Received() const {
    std::vector<std::pair<Bytes, Bytes>> out;
    for (const auto& r : scanner->Commands()) {
      const size_t length = (r.cdb.empty() || r.cdb[0] < 0x20) ? 6 : 10;
      out.emplace_back(Bytes(r.cdb.begin(), r.cdb.begin() + std::min(length, r.cdb.size())), r.dataOut);
    }
    return out;
  }

  std::shared_ptr<emulator::Scanner> scanner;
  std::unique_ptr<emulator::ScopedEmulatorPort> port;
};

const Bytes kVendor = {0xDD, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const Bytes kDiagnose = {0x1D, 0, 0, 0, 8, 0};
const Bytes kShort = {0x1C, 0, 0, 0, 8, 0};
const Bytes kLong = {0x1C, 0, 0, 0, 0x13, 0};
Bytes Qxnd(BYTE function, BYTE subfunction, BYTE parameter = 0) {
  return {'Q', 'X', 'N', 'D', function, 0, subfunction, parameter};
}

TEST_F(EmulatorEngine, EachScriptSendsItsExactCommandsAndCompletes) {
  struct Case {
    const char* name;
    CommandScript (*build)(CvanticDlg&);
    std::vector<std::pair<Bytes, Bytes>> expected;
  } cases[] = {
      {"identify",
       [](CvanticDlg& d) { return d.IdentifyScript(); },
       {{kVendor, {}},
        {{0x12, 0x01, 0xF1, 0x00, 0x38, 0x00}, {}},
        {{0x12, 0x01, 0xD4, 0x00, 0xFF, 0x00}, {}},
        {{0x12, 0x01, 0xD0, 0x00, 0x40, 0x00}, {}}}},
      {"width adjustment off",
       [](CvanticDlg& d) { return d.WidthAdjustmentScript(1); },
       {{kVendor, {}}, {kDiagnose, Qxnd(1, 3, 1)}, {kShort, {}}}},
      {"width adjustment on",
       [](CvanticDlg& d) { return d.WidthAdjustmentScript(0); },
       {{kVendor, {}}, {kDiagnose, Qxnd(1, 3, 0)}, {kShort, {}}}},
      {"calibration",
       [](CvanticDlg& d) { return d.CalibrationScript(); },
       {{kVendor, {}}, {kDiagnose, Qxnd(1, 2)}, {kShort, {}}, {kDiagnose, Qxnd(2, 2)}, {kLong, {}}}},
      {"read calibration",
       [](CvanticDlg& d) { return d.ReadCalibrationScript(); },
       {{kVendor, {}}, {kDiagnose, Qxnd(2, 2)}, {kLong, {}}}},
      {"set mode QLT",
       [](CvanticDlg& d) { return d.SetModeScript(qlt::kModeQltPattern); },
       {{kVendor, {}}, {{0x2A, 0, 0xAE, 0, 0, 8, 0, 0, 2, 0}, {0xFF, 0xFF}}}},
      {"set mode front end",
       [](CvanticDlg& d) { return d.SetModeScript(qlt::kModeFrontEndPattern); },
       {{kVendor, {}}, {{0x2A, 0, 0xAE, 0, 0, 8, 0, 0, 2, 0}, {0x02, 0x02}}}},
      {"set mode normal",
       [](CvanticDlg& d) { return d.SetModeScript(qlt::kModeNormal); },
       {{kVendor, {}}, {{0x2A, 0, 0xAE, 0, 0, 8, 0, 0, 2, 0}, {0x00, 0x00}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scanner->ClearCommands();
    EXPECT_EQ(dlg->RunScript(c.build(*dlg)), 0);
    EXPECT_EQ(Received(), c.expected);
  }
  // What the scripts read and set.
  EXPECT_EQ(dlg->m_PageF1[1], 0xF1);
  EXPECT_EQ(dlg->m_PageD4[1], 0xD4);
  EXPECT_EQ(dlg->m_PageD0[1], 0xD0);
  EXPECT_EQ(scanner->QltMode(), emulator::kQltModeNormal);
  const CalibrationValues values = DecodeCalibrationResult(dlg->m_CalibrationResult.data());
  const emulator::QltCalibration q = scanner->QltState();
  EXPECT_EQ(values.slope, q.slope);
  EXPECT_EQ(values.horizontal, q.horizontal);
  EXPECT_EQ(values.vertical, q.vertical);
  EXPECT_EQ(values.width, q.width);
  EXPECT_LT(values.vertical, 0);
  EXPECT_FALSE(values.widthAdjustmentDisabled);
  EXPECT_EQ(scanner->SheetsInFeeder(), 4u);  // the calibration ran a sheet through
}

TEST_F(EmulatorEngine, TheCapabilityPagesComeFromTheIdentifyScript) {
  ASSERT_EQ(dlg->RunScript(dlg->IdentifyScript()), 0);
  dlg->m_Capabilities.DecodePageD0(dlg->m_PageD0);
  dlg->m_Capabilities.DecodePageF1(dlg->m_PageF1);
  dlg->m_Capabilities.DecodePageD4(dlg->m_PageD4);
  for (int id : {34, 89, 90, 91, 92, 93}) EXPECT_NE(dlg->m_Capabilities.QueryCapability(id), 0u) << id;
}

// The clock from the local time, once only, and only for a scanner whose capability 34 is set.
TEST_F(EmulatorEngine, TheDateGoesOutOnceAndOnlyWithItsCapability) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 17;
  t.wDayOfWeek = 4;
  t.wHour = 15;
  t.wMinute = 4;
  t.wSecond = 9;
  clock.clock().SetLocalTime(t);

  dlg->SendDateTime();  // capability 34 clear: nothing
  EXPECT_TRUE(scanner->Commands().empty());
  EXPECT_FALSE(dlg->m_DateSent);

  ASSERT_EQ(dlg->RunScript(dlg->IdentifyScript()), 0);
  dlg->m_Capabilities.DecodePageF1(dlg->m_PageF1);
  scanner->ClearCommands();
  dlg->SendDateTime();
  dlg->SendDateTime();
  const std::vector<std::pair<Bytes, Bytes>> expected = {
      {{0x2A, 0, 0xAE, 0, 0, 1, 0, 0, 7, 0}, {26, 12, 17, 15, 4, 9, 4}}};
  EXPECT_EQ(Received(), expected);
  EXPECT_TRUE(dlg->m_DateSent);
}

TEST_F(EmulatorEngine, VersionTextsUpToTenBytes) {
  port.reset();
  emulator::ScannerConfig config = emulator::QltScannerConfig();
  config.deviceStrings[0] = "ABCDEFGHIJ";  // ten bytes, no zero
  config.deviceStrings[1] = "B1";
  scanner = std::make_shared<emulator::Scanner>(config);
  dlg->m_pCloseDevice(dlg->m_DeviceHandle);
  port = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0", scanner);
  dlg->m_DeviceHandle = dlg->m_pOpenDevice(0);

  BYTE version[10];
  dlg->ReadVersion(qlt::kVersionFirmware, version);
  EXPECT_EQ(dlg->m_Request.SRB_Status, kRequestCompleted);
  EXPECT_EQ(CvanticDlg::VersionText(version), "ABCDEFGHIJ");
  std::memset(version, 0xEE, sizeof version);
  dlg->ReadVersion(qlt::kVersionBoot, version);
  EXPECT_EQ(CvanticDlg::VersionText(version), "B1");
  EXPECT_EQ(Received()[1].first, (Bytes{0x28, 0, 0xAD, 0, 0, 1, 0, 0, 0x0A, 0}));

  // A failing read: level 2 shows the read failure with its sense text.
  dlg->m_DebugLevel = 2;
  scanner->QueueCheckCondition(emulator::Sense::Triple(0x05, 0x24, 0x00));
  dlg->ReadVersion(qlt::kVersionCpld, version);
  EXPECT_EQ(dlg->m_Request.SRB_Status, kRequestFailed);
  EXPECT_EQ(CvanticDlg::VersionText(version), "");
  const std::string senseText = dlg->m_SenseError.GetText(0x05, 0x24, 0x00);
  const std::vector<std::string> lines = Feedback();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " Read ID Failed: 28; Error code: 05 24 00 " + senseText + " ");
  EXPECT_EQ(lines.front(), " Command failed: OpCode: 28; Error codes: 05 24 00 ");
}

// The library by its bare name in the module folders, else from its installation folder.
TEST_F(EngineTest, TheLibraryLoadsByNameOrFromItsInstallationFolder) {
  namespace fs = std::filesystem;
  const fs::path empty = root.path() / "no-modules";
  fs::create_directories(empty);
  win32::SetModuleSearchPath({empty.string()});
  SetLastError(0);
  EXPECT_FALSE(dlg->LoadUsbLibrary());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_EQ(dlg->m_hLibrary, nullptr);

  const fs::path installed = win32::MapPath(std::u16string_view(u"C:\\Program Files\\Orvit\\Lumcor\\bin"));
  fs::create_directories(installed);
  fs::copy_file(fs::path(PELMO_MODULE_DIR) / "libQXNqltUSB.so", installed / "QXNqltUSB.dll");
  EXPECT_TRUE(dlg->LoadUsbLibrary());
  EXPECT_NE(dlg->m_pGetNumUnits, nullptr);
  EXPECT_NE(dlg->m_pOpenDevice, nullptr);
  EXPECT_NE(dlg->m_pInquiry, nullptr);
  EXPECT_NE(dlg->m_pCloseDevice, nullptr);
  EXPECT_NE(dlg->m_pDoSCSICommand, nullptr);
  EXPECT_NE(dlg->m_pGetLastSenseInfo, nullptr);
  EXPECT_EQ(dlg->m_pGetNumUnits(), 0);
  win32::SetModuleSearchPath({});
}

// ---------------------------------------------------------------------------------------------
// Failures, against a scripted stand-in of the library registered under its name.

struct FakeUsb {
  std::vector<Bytes> cdbs;
  std::vector<Bytes> outs;
  std::map<size_t, Bytes> failures;  // command index -> sense key, code, qualifier
  bool senseFails = false;
  BYTE lastSense[3] = {};
};
FakeUsb* g_fake = nullptr;

LONG FakeGetNumUnits() { return 1; }
LONG FakeOpenDevice(LONG) { return 7; }
LONG FakeInquiry(LONG, BYTE*, LONG) { return 1; }
LONG FakeCloseDevice(LONG) { return 1; }
LONG FakeDoSCSICommand(LONG handle, const BYTE* cdb, LONG cdbLength, BYTE* data, DWORD length, LONG direction) {
  EXPECT_EQ(handle, 7);
  const size_t index = g_fake->cdbs.size();
  g_fake->cdbs.emplace_back(cdb, cdb + cdbLength);
  g_fake->outs.push_back(direction == QXNUSB_DIR_OUT && data ? Bytes(data, data + length) : Bytes());
  if (direction == QXNUSB_DIR_IN && data) std::memset(data, 0x41, length);
  auto it = g_fake->failures.find(index);
  if (it == g_fake->failures.end()) return 1;
  std::memcpy(g_fake->lastSense, it->second.data(), 3);
  return 0;
}
LONG FakeGetLastSenseInfo(LONG, BYTE* sense, LONG length) {
  EXPECT_EQ(length, 14);
  if (g_fake->senseFails) return 0;
  std::memset(sense, 0, static_cast<size_t>(length));
  sense[2] = g_fake->lastSense[0];
  sense[12] = g_fake->lastSense[1];
  sense[13] = g_fake->lastSense[2];
  return 1;
}

template <class F>
FARPROC Proc(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(f));
}

class FakeEngine : public EngineTest {
 protected:
  void SetUp() override {
    g_fake = &fake;
    win32::RegisterBuiltinModule("QXNqltUSB", {{"QXNUSB_GetNumUnits", Proc(&FakeGetNumUnits)},
                                               {"QXNUSB_OpenDevice", Proc(&FakeOpenDevice)},
                                               {"QXNUSB_Inquiry", Proc(&FakeInquiry)},
                                               {"QXNUSB_CloseDevice", Proc(&FakeCloseDevice)},
                                               {"QXNUSB_DoSCSICommand", Proc(&FakeDoSCSICommand)},
                                               {"QXNUSB_GetLastSenseInfo", Proc(&FakeGetLastSenseInfo)}});
    EngineTest::SetUp();
    ASSERT_TRUE(dlg->LoadUsbLibrary());
    dlg->m_DeviceHandle = dlg->m_pOpenDevice(0);
  }
  void TearDown() override {
    EngineTest::TearDown();
    win32::UnregisterBuiltinModule("QXNqltUSB");
    g_fake = nullptr;
  }
  size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
  FakeUsb fake;
};

// A dialog whose shared buffers cannot be had.
class NoMemoryDlg : public EngineDlg {
 protected:
  BYTE* NewSharedBuffer(DWORD) override { return nullptr; }
};

TEST_F(FakeEngine, ARefusedVendorCommandThenAGoodSendGivesOneFailureReport) {
  fake.failures[0] = {0x05, 0x20, 0x00};
  EXPECT_EQ(dlg->RunScript(dlg->SetModeScript(0xFF)), 2);
  ASSERT_EQ(fake.cdbs.size(), 2u);
  EXPECT_EQ(fake.outs[1], (Bytes{0xFF, 0xFF}));
  const auto lines = Feedback();
  EXPECT_EQ(Count(lines, " Command failed: OpCode: DD; Error codes: 05 20 00 "), 1u);
  const std::string senseText = std::string(" ") + dlg->m_SenseError.GetText(0x05, 0x20, 0x00) + " ";
  EXPECT_EQ(lines, (std::vector<std::string>{" Command failed: OpCode: DD; Error codes: 05 20 00 ", senseText}));
}

TEST_F(FakeEngine, AFailingStepWithoutTheContinueFlagStopsTheScript) {
  fake.failures[1] = {0x03, 0xD0, 0x03};
  EXPECT_EQ(dlg->RunScript(dlg->CalibrationScript()), 2);
  ASSERT_EQ(fake.cdbs.size(), 2u);  // the RECEIVE and the rest never went out
  EXPECT_EQ(fake.cdbs[1][0], 0x1D);
  EXPECT_EQ(dlg->m_Request.SenseArea[2], 0x03);
  EXPECT_EQ(dlg->m_Request.SenseArea[12], 0xD0);
  EXPECT_EQ(dlg->m_Request.SenseArea[13], 0x03);
  EXPECT_EQ(Count(Feedback(), " Command failed: OpCode: 1D; Error codes: 03 D0 03 "), 1u);
}

TEST_F(FakeEngine, AFailingSenseReadAddsItsLine) {
  fake.failures[1] = {0x05, 0x26, 0x00};
  fake.senseFails = true;
  EXPECT_EQ(dlg->RunScript(dlg->WidthAdjustmentScript(1)), 2);
  EXPECT_EQ(Feedback(), (std::vector<std::string>{" SendUSBCommand: Could not read sense info ",
                                                  " Command failed: OpCode: 1D; Error codes: 00 00 00 ",
                                                  std::string(" ") + dlg->m_SenseError.GetText(0, 0, 0) + " "}));
}

TEST_F(FakeEngine, TheDateGoesOutOnceAndOnlyWithCapability34) {
  dlg->SendDateTime();
  EXPECT_TRUE(fake.cdbs.empty());
  BYTE f1[CapabilityRecord::kPageF1Size] = {};
  f1[5] = 0x10;
  dlg->m_Capabilities.DecodePageF1(f1);
  fake.failures[0] = {0x05, 0x26, 0x00};  // refused: still sent once only
  dlg->SendDateTime();
  dlg->SendDateTime();
  ASSERT_EQ(fake.cdbs.size(), 1u);
  EXPECT_EQ(fake.cdbs[0], (Bytes{0x2A, 0, 0xAE, 0, 0, 1, 0, 0, 7, 0}));
  const SYSTEMTIME now = clock.clock().LocalTime();
  EXPECT_EQ(fake.outs[0], (Bytes{static_cast<BYTE>(now.wYear - 2000), static_cast<BYTE>(now.wMonth),
                                 static_cast<BYTE>(now.wDay), static_cast<BYTE>(now.wHour),
                                 static_cast<BYTE>(now.wMinute), static_cast<BYTE>(now.wSecond),
                                 static_cast<BYTE>(now.wDayOfWeek)}));
}

TEST_F(FakeEngine, SharedBuffersOnlyForScriptsThatMoveData) {
  // A script that ends at once sends nothing.
  const CommandStep empty[] = {{kStepNoData, 0, nullptr, nullptr, 0, FALSE}};
  EXPECT_EQ(dlg->RunScript(empty), 0);
  EXPECT_TRUE(fake.cdbs.empty());

  NoMemoryDlg poor;
  ASSERT_TRUE(poor.Create(IDD_QXNQLTUTIL_DIALOG));
  poor.m_pDoSCSICommand = dlg->m_pDoSCSICommand;
  poor.m_pGetLastSenseInfo = dlg->m_pGetLastSenseInfo;
  poor.m_DeviceHandle = dlg->m_DeviceHandle;
  // No data to move: no buffer needed, the script runs.
  const CommandStep noData[] = {{kStepNoData, 0, nullptr, qlt::kVendorCommand, 10, TRUE},
                                {kStepNoData, 0, nullptr, qlt::kTestUnitReady, 6, FALSE},
                                {kStepNoData, 0, nullptr, nullptr, 0, FALSE}};
  EXPECT_EQ(poor.RunScript(noData), 0);
  EXPECT_EQ(fake.cdbs.size(), 2u);
  // Data for the shared buffer that cannot be had: result 1, nothing sent.
  EXPECT_EQ(poor.RunScript(poor.WidthAdjustmentScript(0)), 1);
  EXPECT_EQ(fake.cdbs.size(), 2u);
  HWND list = ::GetDlgItem(poor.m_hWnd, IDC_FEEDBACK);
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  char text[64] = {};
  ::SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, " FAILED creating data buffer (8) ");
  ::SendMessageA(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "  ");
  poor.DestroyWindow();
}

TEST_F(FakeEngine, RunStepDumpsItsResponseCompletedOrFailed) {
  dlg->m_DebugLevel = 4;
  BYTE buffer[4] = {};
  const BYTE cdb[6] = {0x12, 0, 0, 0, 4, 0};
  dlg->RunStep(CommandStep{kStepDataIn, 4, buffer, cdb, 6, TRUE});
  fake.failures[1] = {0x05, 0x24, 0x00};
  dlg->RunStep(CommandStep{kStepDataIn, 4, buffer, cdb, 6, TRUE});
  const std::string senseText = std::string(" ") + dlg->m_SenseError.GetText(0x05, 0x24, 0x00) + " ";
  EXPECT_EQ(Feedback(), (std::vector<std::string>{
                            " SendCommand (\"HA:0 TGT:0 Lun:0 Op: 12\") OK. ",
                            " Response Data ",
                            " 00:  41 41 41 41  AAAA ",
                            " Command failed: OpCode: 12; Error codes: 05 24 00 ",
                            senseText,
                            " Response Data ",
                            " 00:  41 41 41 41  AAAA ",
                        }));
}

// Every request starts from a record cleared whole, whatever the pointer width makes its size.
TEST_F(FakeEngine, TheRequestIsClearedByItsOwnSize) {
  std::memset(&dlg->m_Request, 0xAA, sizeof dlg->m_Request);
  dlg->RunStep(CommandStep{kStepNoData, 0, nullptr, qlt::kTestUnitReady, 6, TRUE});
  const ScsiRequest& r = dlg->m_Request;
  EXPECT_EQ(r.SRB_Cmd, kScsiExecCommand);
  EXPECT_EQ(r.SRB_Status, kRequestCompleted);
  EXPECT_EQ(r.SRB_Flags, kFlagsNoData);
  EXPECT_EQ(r.SRB_SenseLen, 14);
  EXPECT_EQ(r.SRB_CDBLen, 6);
  EXPECT_EQ(r.SRB_BufPointer, nullptr);
  // The reserved fields, the rest of the command block and the whole sense area, up to the end.
  const auto* bytes = reinterpret_cast<const BYTE*>(&r);
  for (size_t i = offsetof(ScsiRequest, SRB_Rsvd2); i < sizeof r; ++i) {
    if (i < offsetof(ScsiRequest, CDBByte) || i >= offsetof(ScsiRequest, CDBByte) + 6) {
      EXPECT_EQ(bytes[i], 0) << i;
    }
  }
  EXPECT_EQ(r.SRB_HaId | r.SRB_Target | r.SRB_Lun | r.SRB_HaStat | r.SRB_TargStat, 0);
}

// The main dialog's template: its controls by id, with their texts.
TEST_F(FakeEngine, TheMainTemplateHoldsEveryControl) {
  char caption[64] = {};
  ::GetWindowTextA(dlg->m_hWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Orvit QLT Utility");
  EXPECT_NE(dlg->m_hIcon, nullptr);
  EXPECT_EQ(dlg->m_DebugLevel, 1);
  EXPECT_EQ(dlg->m_CapsDisplay, 0);
  EXPECT_FALSE(dlg->m_DateSent);
  EXPECT_EQ(dlg->m_DeviceHandle, 7);  // as the stand-in opened it
  const std::pair<int, const char*> controls[] = {
      {IDCANCEL, "Close"},
      {IDC_INSTRUCTIONS, ""},
      {IDC_FEEDBACK, ""},
      {IDC_MAKE_LABEL, "Scanner Make:"},
      {IDC_MODEL_LABEL, "Model:"},
      {IDC_FIRMWARE_LABEL, "Firmware Version:"},
      {IDC_MAKE, ""},
      {IDC_MODEL, ""},
      {IDC_FIRMWARE, ""},
      {IDC_BOOT, ""},
      {IDC_CPLD, ""},
      {IDC_FPGA_IMAGE, ""},
      {IDC_FPGA_HOST, ""},
      {IDC_DISABLE_WIDTH, "Disable Width Adjustment"},
      {IDC_CALIBRATE, "Calibrate Scanner"},
      {IDC_APPLY, "Apply"},
      {IDC_DIAGNOSTIC_GROUP, "Diagnostic Settings"},
      {IDC_IMAGE_MODE_GROUP, "Image Mode"},
      {IDC_SOURCE_GROUP, "Test Pattern Source"},
      {IDC_NORMAL, "&Normal"},
      {IDC_TEST_PATTERN, "&Generate Test Pattern"},
      {IDC_SOURCE_QLT, "QLT"},
      {IDC_SOURCE_FRONT_END, "Scanner Front End"},
      {IDC_SOURCE_CAMERA, "Camera Test"},
      {IDC_SET_MODE, "Set Mode"},
  };
  for (const auto& [id, text] : controls) {
    HWND control = ::GetDlgItem(dlg->m_hWnd, id);
    ASSERT_NE(control, nullptr) << id;
    char buffer[64] = {};
    ::GetWindowTextA(control, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, text) << id;
  }
  // The feedback list keeps lines in the order they come.
  EXPECT_EQ(::GetWindowLongA(::GetDlgItem(dlg->m_hWnd, IDC_FEEDBACK), GWL_STYLE) & LBS_SORT, 0);
  CString instructions;
  instructions.LoadString(IDS_INSTRUCTIONS);
  EXPECT_EQ(instructions.Left(34), "This utility is designed to calibr");
}

// ---------------------------------------------------------------------------------------------
// The feedback output.

TEST_F(FakeEngine, LevelsGateTheListAndTheLogAlike) {
  struct Shown {
    int debug, level;
    bool shown;
  };
  std::vector<Shown> cases;
  for (int debug = 0; debug <= 4; ++debug)
    for (int level = 1; level <= 4; ++level) cases.push_back({debug, level, debug >= level});
  std::vector<std::string> expected;
  for (const Shown& c : cases) {
    dlg->m_DebugLevel = c.debug;
    dlg->OutputLevel(c.level, "debug %d level %d", c.debug, c.level);
    if (c.shown) expected.push_back(" debug " + std::to_string(c.debug) + " level " + std::to_string(c.level) + " ");
  }
  EXPECT_EQ(Feedback(), expected);
  std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), expected.size());
  for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(" " + log[i] + " ", expected[i]);
}

TEST_F(FakeEngine, NewlinesEmptyTextsAndPercentSigns) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"one", {" one "}},
      {"ends\n", {" ends ", "  "}},
      {"\nbegins", {"  ", " begins "}},
      {"two\nlines", {" two ", " lines "}},
      {"", {}},
      {"100% %d %s", {" 100% %d %s "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND list = ::GetDlgItem(dlg->m_hWnd, IDC_FEEDBACK);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    dlg->m_InsertPosition = 0;
    dlg->Output(TRUE, "%s", c.text);
    EXPECT_EQ(Feedback(), c.lines);
    ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
    dlg->m_InsertPosition = 0;
    dlg->OutputLevel(1, "%s", c.text);
    EXPECT_EQ(Feedback(), c.lines);
  }
  // A text with a format in the string table is shown as it stands.
  HWND list = ::GetDlgItem(dlg->m_hWnd, IDC_FEEDBACK);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  dlg->m_InsertPosition = 0;
  dlg->OutputText(IDS_UNITS_FOUND);
  dlg->OutputText(IDS_START_WIDTH);
  EXPECT_EQ(Feedback(), (std::vector<std::string>{" USB scanners found: %d ", "  ", " Starting width adjustment calibration "}));
  // Not shown: the log only.
  dlg->Output(FALSE, "Firmware Version: %s", "1%2");
  EXPECT_EQ(Feedback().size(), 3u);
  EXPECT_EQ(LogLines().back(), "Firmware Version: 1%2");
}

TEST_F(FakeEngine, DumpShowsPrintableBytesOtherThanPercent) {
  dlg->m_DebugLevel = 4;
  const BYTE data[] = {0x41, 0x42, 0x25, 0x00, 0x7F, 0x30, 0x31, 0x0A};
  dlg->DumpData(sizeof data, data);
  EXPECT_EQ(Feedback(), (std::vector<std::string>{" 00:  41 42 25 00 7F 30 31 0A  AB...01. "}));

  BYTE run[17];
  for (BYTE i = 0; i < 17; ++i) run[i] = static_cast<BYTE>('a' + i);
  dlg->DumpData(sizeof run, run);
  dlg->DumpData(0, run);
  const auto lines = Feedback();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], " 00:  61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70  abcdefghijklmnop ");
  EXPECT_EQ(lines[2], " 10:  71  q ");
  // Below level 4 nothing.
  dlg->m_DebugLevel = 3;
  dlg->DumpData(sizeof data, data);
  EXPECT_EQ(Feedback().size(), 3u);
}

// Every line of the feedback list is in the log, in order, through a whole script at level 4.
TEST_F(FakeEngine, EveryFeedbackLineIsInTheLogInOrder) {
  dlg->m_DebugLevel = 4;
  fake.failures[1] = {0x03, 0xD0, 0x03};
  dlg->RunScript(dlg->IdentifyScript());
  dlg->OutputText(IDS_START_CALIBRATION);
  dlg->RunScript(dlg->CalibrationScript());
  const std::vector<std::string> shown = Feedback();
  std::vector<std::string> logged = LogLines();
  ASSERT_EQ(logged.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(" " + logged[i] + " ", shown[i]) << i;
  EXPECT_GT(shown.size(), 10u);
  EXPECT_NE(std::find(shown.begin(), shown.end(), " Response Data Follows "), shown.end());
}

}  // namespace
