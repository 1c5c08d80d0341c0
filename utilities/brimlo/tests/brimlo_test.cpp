// The flash tool's main dialog against the firmware-update component and emulated scanners:
// listing, selecting, versions, flashing end to end; every failure's message; the scanner list's
// sorting; "flash.ini"; closing during a flash; the dialog's picture.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "afxtest/fixture.h"
#include "brimloDlg.h"
#include "com/refcounted.h"
#include "python_reader.h"
#include "testsupport/tools.h"
#include "tobrel_rig.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace {

using tobrel::test::FlashRig;
using namespace std::chrono_literals;

// A second sink on the component, on the worker's thread: it records the events and can hold the
// worker at one flash state until the test lets it go on.
class Gate final : public tobrel::test::EventSink {
 public:
  explicit Gate(LONG holdAt = -1) : holdAt_(holdAt) {}
  bool WaitHeld() {
    std::unique_lock<std::mutex> lk(m_);
    return cv_.wait_for(lk, 20s, [&] { return held_; });
  }
  void LetGo() {
    std::lock_guard<std::mutex> g(m_);
    released_ = true;
    cv_.notify_all();
  }
  std::vector<LONG> States() {
    std::lock_guard<std::mutex> g(m_);
    return states_;
  }

 protected:
  void OnEvent(LONG state, LONG, LONG) override {
    std::unique_lock<std::mutex> lk(m_);
    states_.push_back(state);
    if (state == holdAt_) {
      held_ = true;
      cv_.notify_all();
      cv_.wait(lk, [&] { return released_; });
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  LONG holdAt_;
  bool held_ = false;
  bool released_ = false;
  std::vector<LONG> states_;
};

class Brimlo : public afxtest::UiTest {
 protected:
  void SetUp() override {
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &BrimloResources());
    folder = root_.path() / "drives" / "c" / "fw";
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    if (gate && point) point->Unadvise(cookie);
    if (point) point->Release();
    if (gate) gate->Release();
    if (owned && owned->m_hWnd) owned->DestroyWindow();
    owned.reset();
    dlg = nullptr;
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }
  void Open() {
    owned = std::make_unique<CbrimloDlg>();
    dlg = owned.get();
    ASSERT_TRUE(dlg->Create(IDD_BRIMLO_DIALOG));
  }
  HWND Item(int id) const { return ::GetDlgItem(dlg->m_hWnd, id); }
  std::string Text(int id) const { return afx::sim::Text(dlg->m_hWnd, id); }
  bool Enabled(int id) const { return afx::sim::Enabled(Item(id)); }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : afx::sim::MessageBoxes()) out.push_back(m.text);
    return out;
  }
  // A second sink on the dialog's component.
  void AttachGate(LONG holdAt) {
    gate = new Gate(holdAt);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(dlg->m_pComponent->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
              S_OK);
    ASSERT_EQ(container->FindConnectionPoint(DIID__ITobrelCtrlExEvents, &point), S_OK);
    container->Release();
    ASSERT_EQ(point->Advise(gate, &cookie), S_OK);
  }
  // A firmware file under C:\fw; its Windows path.
  std::string Firmware(const std::string& name, uint8_t component, const std::string& version) {
    tobrel::test::WriteFirmware((folder / name).string(), component, version);
    return "C:\\fw\\" + name;
  }
  // Makes an empty file behind a Windows path, with its folders.
  static void Touch(const std::string& windowsPath) {
    const std::filesystem::path file = win32::MapPath(std::string_view(windowsPath));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream{file};
  }
  void Browse(const std::string& path) {
    afx::sim::AnswerFileDialog({path});
    afx::sim::Click(Item(IDC_BROWSE));
  }
  void SelectFirst() {
    afx::sim::ChooseListItem(Item(IDC_SCANNER_LIST), 0);
    afx::sim::Click(Item(IDC_SELECT_SCANNER));
  }
  // Pumps until the dialog has handled the end of the flash.
  void WaitForFlash() {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (dlg->WorkerRunning() && std::chrono::steady_clock::now() < end) {
      afx::sim::Pump();
      std::this_thread::sleep_for(1ms);
    }
    afx::sim::Pump();
    EXPECT_FALSE(dlg->WorkerRunning());
  }
  std::filesystem::path SettingsFile() const {
    CUtilitySettings settings;
    settings.SetFileName("flash.ini");
    return win32::MapPath(std::string_view(settings.GetSettingsFilePath()));
  }

  FlashRig rig;
  std::filesystem::path folder;
  std::unique_ptr<CbrimloDlg> owned;
  CbrimloDlg* dlg = nullptr;  // the dialog the helpers work on
  Gate* gate = nullptr;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;
};

const int kFlashControls[] = {IDC_SELECT_SCANNER, IDC_FLASH_FIRMWARE, IDOK, IDC_BROWSE};

TEST_F(Brimlo, ListsSelectsShowsVersionsAndFlashesEndToEnd) {
  ASSERT_TRUE(rig.RegisterComponent());
  auto scanner = rig.AddStandardScanner();
  Open();
  EXPECT_EQ(afx::sim::ListItems(Item(IDC_SCANNER_LIST)), std::vector<std::string>{"Plexaris 4700 (Usbscan0)"});
  EXPECT_EQ(afx::sim::ListSelection(Item(IDC_SCANNER_LIST)), 0);
  EXPECT_TRUE(Enabled(IDC_SELECT_SCANNER));
  EXPECT_FALSE(Enabled(IDC_FLASH_FIRMWARE));
  EXPECT_EQ(Text(IDC_CONNECTED), "None");
  EXPECT_EQ(Text(IDC_FLASH_FILE_LABEL), "Flash File:");
  EXPECT_EQ(Text(IDC_STATUS), "");  // the bound string starts empty
  EXPECT_TRUE(Messages().empty());

  SelectFirst();
  EXPECT_EQ(Text(IDC_CONNECTED), "Plexaris 4700 (Usbscan0)");
  const auto strings = emulator::QltScannerConfig().deviceStrings;
  EXPECT_EQ(afx::sim::ListItems(Item(IDC_VERSION_LIST)),
            (std::vector<std::string>{"Main Firmware: " + strings[0], "Boot Code: " + strings[1], "CPLD: " + strings[2],
                                      "Imaging FPGA: " + strings[3], "Host FPGA: " + strings[4],
                                      "Camera Interface FPGA: " + strings[5]}));
  EXPECT_TRUE(Enabled(IDC_FLASH_FIRMWARE));

  Browse(Firmware("new.qxn", 0, "3.10.0201"));
  EXPECT_EQ(Text(IDC_FILE_PATH), "C:\\fw\\new.qxn");
  AttachGate(kFlashPreparing);
  afx::sim::Click(Item(IDC_FLASH_FIRMWARE));
  ASSERT_TRUE(gate->WaitHeld());
  afx::sim::Pump();
  for (int id : kFlashControls) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_EQ(Text(IDC_FLASH_FILE), "C:\\fw\\new.qxn");
  EXPECT_EQ(Text(IDC_STATUS), "Flash Preparation");
  EXPECT_EQ(::SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0), 20);
  EXPECT_TRUE(g_bFlashInProgress);
  gate->LetGo();
  WaitForFlash();
  for (int id : kFlashControls) EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(g_bFlashInProgress);
  EXPECT_EQ(Text(IDC_STATUS), "Flash Complete");
  EXPECT_EQ(::SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0), 100);
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].text, "Flash completed OK.  Please turn scanner power off and then on.");
  EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "Flash Complete");
  EXPECT_EQ(scanner->DeviceStrings()[0], "3.10.0201");
  // Selecting again lists the version the scanner now reports.
  SelectFirst();
  EXPECT_EQ(afx::sim::ListItems(Item(IDC_VERSION_LIST))[0], "Main Firmware: 3.10.0201");
}

TEST_F(Brimlo, AFileThatFlashIniNamesOutsideTheRootIsNotOpened) {
  ASSERT_TRUE(rig.RegisterComponent());
  auto scanner = rig.AddStandardScanner();
  // A good firmware image, but a host file outside the root: "flash.ini" cannot reach it.
  const std::filesystem::path outside = win32::SystemRoot().string() + "-outside.qxn";
  tobrel::test::WriteFirmware(outside.string(), 0, "6.66.0666");
  std::filesystem::create_directories(SettingsFile().parent_path());
  std::ofstream(SettingsFile()) << "[Settings]\nFile=" << outside.string() << "\nFolder=/tmp\n";
  Open();
  EXPECT_EQ(Text(IDC_FILE_PATH), outside.string());
  SelectFirst();
  afx::sim::Click(Item(IDC_FLASH_FIRMWARE));
  WaitForFlash();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Error opening Flash file.");
  EXPECT_NE(scanner->DeviceStrings()[0], "6.66.0666");
  std::filesystem::remove(outside);
}

TEST_F(Brimlo, StatusAndProgressFollowTheEvents) {
  ASSERT_TRUE(rig.RegisterComponent());
  rig.AddStandardScanner();
  Open();
  auto fire = [&](std::vector<VARIANTARG> reversed) {
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    UINT bad = 99;
    const HRESULT hr =
        dlg->m_pSink->Invoke(kFlashStatusEvent, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, &bad);
    afx::sim::Pump();
    return std::make_pair(hr, bad);
  };
  auto i4 = [](LONG v) {
    VARIANTARG a;
    VariantInit(&a);
    a.vt = VT_I4;
    a.lVal = v;
    return a;
  };
  auto progress = [&] { return ::SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0); };
  EXPECT_EQ(fire({i4(0), i4(40), i4(3)}).first, S_OK);
  EXPECT_EQ(Text(IDC_STATUS), "Flash Preparation");
  EXPECT_EQ(progress(), 40);
  EXPECT_EQ(fire({i4(-1), i4(70), i4(4)}).first, S_OK);
  EXPECT_EQ(Text(IDC_STATUS), "Writing to Flash");
  EXPECT_EQ(progress(), 40);  // a negative status leaves the bar
  EXPECT_TRUE(afx::sim::MessageBoxes().empty());
  // Any integer type is taken; an unknown state empties the text.
  VARIANTARG small = i4(0);
  small.vt = VT_UI1;
  small.bVal = 55;
  EXPECT_EQ(fire({i4(0), small, i4(9)}).first, S_OK);
  EXPECT_EQ(Text(IDC_STATUS), "");
  EXPECT_EQ(progress(), 55);
  EXPECT_EQ(fire({i4(0), i4(100), i4(0x20)}).first, S_OK);
  EXPECT_EQ(Text(IDC_STATUS), "Flash Complete");
  EXPECT_EQ(progress(), 100);
  ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].text, "Flash completed OK.  Please turn scanner power off and then on.");
  EXPECT_EQ(afx::sim::MessageBoxes()[0].caption, "Flash Complete");
  // Wrong argument counts and types are refused, and nothing is posted.
  EXPECT_EQ(fire({i4(0), i4(50)}).first, DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(fire({i4(0), i4(50), i4(3), i4(1)}).first, DISP_E_BADPARAMCOUNT);
  VARIANTARG text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(u"40");
  EXPECT_EQ(fire({i4(0), text, i4(3)}), std::make_pair(DISP_E_TYPEMISMATCH, 1u));
  SysFreeString(text.bstrVal);
  VARIANTARG huge = i4(0);
  huge.vt = VT_I8;
  huge.llVal = 1LL << 40;
  EXPECT_EQ(fire({huge, i4(50), i4(3)}), std::make_pair(DISP_E_TYPEMISMATCH, 0u));
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(dlg->m_pSink->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(dlg->m_pSink->Invoke(kFlashStatusEvent, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
            DISP_E_BADPARAMCOUNT);
  afx::sim::Pump();
  EXPECT_EQ(Text(IDC_STATUS), "Flash Complete");
  EXPECT_EQ(progress(), 100);
}

// Failures before anything is selected: one message naming the step, nothing listed.
TEST_F(Brimlo, StartUpFailuresShowOneMessage) {
  struct Case {
    const char* name;
    std::function<void(FlashRig&)> setUp;
    std::string message;
    bool connectedEmpty;
  };
  const Case cases[] = {
      {"component not registered", [](FlashRig&) {}, "CoCreateInstance of TobrelCtrlEx failed.", false},
      {"no scanner list",
       [](FlashRig& r) {
         r.RegisterComponent();
         FlashRig::SetFault(u"RefuseInterfaces", 1);
       },
       "QueryInterface of ICoFlashableScanners failed.", false},
      {"no version list",
       [](FlashRig& r) {
         r.RegisterComponent();
         FlashRig::SetFault(u"RefuseInterfaces", 2);
       },
       "QueryInterface of ICoComponentVersions failed.", false},
      {"count fails",
       [](FlashRig& r) {
         r.RegisterComponent();
         FlashRig::SetFault(u"FailCount", static_cast<DWORD>(TobrelError(169)));
       },
       "General SCSI/USB Communication error", true},
      {"no scanner", [](FlashRig& r) { r.RegisterComponent(); }, "No scanner detected.", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    win32::ScopedSystemRoot fresh;
    afx::sim::ClearMessageBoxes();
    FlashRig caseRig;
    c.setUp(caseRig);
    if (std::string(c.name) != "no scanner") caseRig.AddStandardScanner();
    Open();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_TRUE(afx::sim::ListItems(Item(IDC_SCANNER_LIST)).empty());
    EXPECT_FALSE(Enabled(IDC_SELECT_SCANNER));
    EXPECT_FALSE(Enabled(IDC_FLASH_FIRMWARE));
    if (c.connectedEmpty) {
      EXPECT_EQ(Text(IDC_CONNECTED), "");
    }
    owned.reset();
  }
}

TEST_F(Brimlo, AFailedSelectionShowsItsTextAndChangesNothing) {
  const std::pair<DWORD, std::string> cases[] = {
      {0x8004FFE6u, "Invalid parameter value specified"},  // text 26
      {0x8004FFFFu, "Unknown Error"},                      // text 1: there is none
      {0x80040001u, "Unknown Error"},                      // no text number
  };
  ASSERT_TRUE(rig.RegisterComponent());
  rig.AddStandardScanner();
  for (const auto& [hr, message] : cases) {
    SCOPED_TRACE(message);
    FlashRig::SetFault(u"FailSelect", hr);
    afx::sim::ClearMessageBoxes();
    Open();
    SelectFirst();
    EXPECT_EQ(Messages(), std::vector<std::string>{message});
    EXPECT_EQ(Text(IDC_CONNECTED), "None");
    EXPECT_TRUE(afx::sim::ListItems(Item(IDC_VERSION_LIST)).empty());
    EXPECT_FALSE(Enabled(IDC_FLASH_FIRMWARE));
    owned.reset();
  }
  EXPECT_EQ(FlashErrorText(TobrelError(30975)), "HZYX: Flash File Checksum error.");
}

TEST_F(Brimlo, AFailedFlashShowsItsTextFromTheDialogsThread) {
  ASSERT_TRUE(rig.RegisterComponent());
  auto scanner = rig.AddStandardScanner();
  const std::string corrupt = Firmware("corrupt.qxn", 0, "9.1");
  tobrel::test::SpoilByte((folder / "corrupt.qxn").string(), 5);
  const std::string checksum = Firmware("checksum.qxn", 0, "9.2");
  tobrel::test::SpoilByte((folder / "checksum.qxn").string(), 200);
  const std::string good = Firmware("good.qxn", 0, "9.3");
  const std::string missing = Firmware("missing.qxn", 0, "9.4");
  struct Case {
    const char* name;
    std::string file;
    bool loseScanner;
    std::string message;
  };
  const Case cases[] = {
      {"corrupt file", corrupt, false, "HZYX: Corrupted or invalid Flash file."},
      {"checksum", checksum, false, "HZYX: Flash File Checksum error."},
      {"missing file", missing, false, "Error opening Flash file."},
      {"scanner lost", good, true, "General SCSI/USB Communication error"},
  };
  Open();
  SelectFirst();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    if (c.loseScanner) {
      emulator::Fault gone;
      gone.kind = emulator::FaultKind::Disconnect;
      gone.opcode = 0x2A;
      gone.dataType = 0xAA;
      gone.skip = 2;
      scanner->AddFault(gone);
    }
    Browse(c.file);
    if (c.file == missing) std::filesystem::remove(folder / "missing.qxn");  // gone after it was chosen
    afx::sim::Click(Item(IDC_FLASH_FIRMWARE));
    WaitForFlash();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(Text(IDC_STATUS), "File Transfer Failed");
    for (int id : kFlashControls) EXPECT_TRUE(Enabled(id)) << id;
  }
  EXPECT_EQ(scanner->DeviceStrings()[0], emulator::QltScannerConfig().deviceStrings[0]);
}

TEST_F(Brimlo, TheChosenScannerIsFlashedWhateverTheListsOrder) {
  ASSERT_TRUE(rig.RegisterComponent());
  auto zeta = rig.AddScanner(u"0000", u"Zeta 4700", u"\\\\.\\Usbscan0");
  rig.AddScanner(u"0001", u"Zeta 4700 Diagnostics", u"\\\\.\\Usbscan1", true);
  auto alpha = rig.AddScanner(u"0002", u"Alpha 4700", u"\\\\.\\Usbscan2");
  Open();
  ASSERT_EQ(afx::sim::ListItems(Item(IDC_SCANNER_LIST)),
            (std::vector<std::string>{"Alpha 4700 (Usbscan2)", "Zeta 4700 (Usbscan0)"}));
  SelectFirst();
  EXPECT_EQ(Text(IDC_CONNECTED), "Alpha 4700 (Usbscan2)");
  Browse(Firmware("boot.qxn", 1, "B7.77"));
  afx::sim::Click(Item(IDC_FLASH_FIRMWARE));
  WaitForFlash();
  EXPECT_EQ(alpha->DeviceStrings()[1], "B7.77");
  EXPECT_EQ(zeta->DeviceStrings()[1], emulator::QltScannerConfig().deviceStrings[1]);
  EXPECT_EQ(zeta->Download().completed, 0u);
}

TEST_F(Brimlo, CloseAfterBrowseKeepsTheFileAndFolderWhole) {
  ASSERT_TRUE(rig.RegisterComponent());
  rig.AddStandardScanner();
  // A path of 200 characters.
  const std::string head = "C:\\fw\\";
  const std::string name = "x.qxn";
  const std::string middle(200 - head.size() - name.size() - 1, 'd');
  const std::string path = head + middle + "\\" + name;
  ASSERT_EQ(path.size(), 200u);
  Touch(path);
  Open();
  Browse(path);
  afx::sim::Click(Item(IDOK));
  const std::filesystem::path file = SettingsFile();
  const auto ini = utilities::test::ReadIniWithPython(file);
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->at("Settings").at("file"), path);
  EXPECT_EQ(ini->at("Settings").at("folder"), head + middle);
  dlg->DestroyWindow();
  // The next start reads them back whole.
  Open();
  EXPECT_EQ(Text(IDC_FILE_PATH), path);
  EXPECT_EQ(dlg->m_strFolder, CString((head + middle).c_str()));
}

TEST_F(Brimlo, CloseWithoutBrowsingAndEscapeLeaveTheSettingsAlone) {
  ASSERT_TRUE(rig.RegisterComponent());
  rig.AddStandardScanner();
  const std::filesystem::path file = SettingsFile();
  Open();
  afx::sim::Click(Item(IDOK));
  EXPECT_FALSE(std::filesystem::exists(file));
  dlg->DestroyWindow();
  // Escape after a file was chosen writes nothing either.
  Open();
  Touch("C:\\fw\\a.qxn");
  Browse("C:\\fw\\a.qxn");
  afx::sim::Focus(Item(IDC_SCANNER_LIST));
  afx::sim::PressKey(VK_ESCAPE);
  EXPECT_FALSE(std::filesystem::exists(file));
  // And an existing file stays as it was.
  { std::ofstream(file) << "[Settings]\nFile=C:\\old\\b.qxn\nFolder=C:\\old\n"; }
  dlg->DestroyWindow();
  Open();
  EXPECT_EQ(Text(IDC_FILE_PATH), "C:\\old\\b.qxn");
  afx::sim::Click(Item(IDOK));
  std::ifstream in(file);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "[Settings]\nFile=C:\\old\\b.qxn\nFolder=C:\\old\n");
}

TEST_F(Brimlo, ClosingDuringAFlashAsksAndEndsOnlyAfterTheWorker) {
  ASSERT_TRUE(rig.RegisterComponent());
  auto scanner = rig.AddStandardScanner();
  const std::string file = Firmware("new.qxn", 0, "4.00");
  CbrimloDlg modal;
  std::thread releaser;
  std::atomic<bool> released{false};
  afx::sim::OnModal([&](HWND hwnd) {
    dlg = &modal;  // the fixture's helpers work on it
    SelectFirst();
    Browse(file);
    AttachGate(kFlashWriting);
    afx::sim::Click(Item(IDC_FLASH_FIRMWARE));
    ASSERT_TRUE(gate->WaitHeld());
    afx::sim::AnswerMessageBox(IDNO);
    afx::sim::Close(hwnd);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_TRUE(g_bFlashInProgress);
    // Yes: the dialog waits for the worker, which the component lets go of a little later.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(100ms);
      released = true;
      gate->LetGo();
    });
    afx::sim::AnswerMessageBox(IDYES);
    afx::sim::Close(hwnd);
  });
  EXPECT_EQ(modal.DoModal(), IDCANCEL);
  dlg = nullptr;
  releaser.join();
  EXPECT_TRUE(released);
  EXPECT_FALSE(g_bFlashInProgress);
  const std::string question = "FW Download in progress.\n\nAre you sure you want to Cancel?";
  ASSERT_GE(afx::sim::MessageBoxes().size(), 2u);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].text, question);
  EXPECT_EQ(afx::sim::MessageBoxes()[0].answer, IDNO);
  EXPECT_EQ(afx::sim::MessageBoxes()[1].text, question);
  EXPECT_EQ(afx::sim::MessageBoxes()[1].answer, IDYES);
  // The flash ran to its end before the dialog ended; the component was let go after it.
  const std::vector<LONG> states = gate->States();
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(states.back(), kFlashComplete);
  EXPECT_EQ(scanner->DeviceStrings()[0], "4.00");
  EXPECT_EQ(modal.m_pComponent, nullptr);
  EXPECT_EQ(modal.m_pSink, nullptr);
  EXPECT_FALSE(modal.WorkerRunning());
  point->Unadvise(cookie);
  cookie = 0;
}

TEST_F(Brimlo, LooksAsStored) {
  ASSERT_TRUE(rig.RegisterComponent());
  rig.AddStandardScanner();
  Open();
  SelectFirst();
  afxtest::ExpectPicture(dlg->m_hWnd, std::filesystem::path(BRIMLO_PICTURES) / "brimlo_dialog.png",
                         "brimlo_dialog.png");
}

}  // namespace

// The program itself, in a root that the device set-up prepared, driven by a script: it selects
// the scanner, chooses a file that mkqxn wrote, flashes it and closes.
TEST(BrimloProgram, FlashesAFileFromAScript) {
  win32::ScopedSystemRoot root;
  const std::string rootArg = "PELMO_SYSTEM_ROOT=" + pelmo::test::ShellQuote(root.path().string());
  ASSERT_EQ(pelmo::test::RunCommand(rootArg + " " + DEVSETUP_PATH + " >/dev/null").status, 0);
  const std::filesystem::path firmware = root.path() / "drives" / "c" / "fw" / "new.qxn";
  std::filesystem::create_directories(firmware.parent_path());
  ASSERT_EQ(pelmo::test::RunCommand(std::string(MKQXN_PATH) + " 0 3.20.0301 " +
                                    pelmo::test::ShellQuote(firmware.string()) + " --size 70000 >/dev/null")
                .status,
            0);
  const std::filesystem::path script = root.path() / "flash.script";
  const std::filesystem::path picture = root.path() / "after.png";
  std::ofstream(script) << "choose 1000 0\n"
                           "click 1013\n"
                           "file C:\\fw\\new.qxn\n"
                           "click 1011\n"
                           "click 1014\n"
                           "# the flash runs on its worker; the dialog follows its events\n"
                           "wait 5000\n"
                           "click 1013\n"
                           "render "
                        << picture.string()
                        << "\n"
                           "click 1\n";
  const pelmo::test::ToolRun run = pelmo::test::RunCommand(
      rootArg + " PELMO_UI_SCRIPT=" + pelmo::test::ShellQuote(script.string()) + " " + BRIMLO_PATH + " 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  // The one message: the flash completed (the scanner took the image and reported its end).
  EXPECT_NE(run.output.find("message: Flash Complete: Flash completed OK.  Please turn scanner power off and then on."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("script:"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(picture));
  // Close after Browse kept the file and its folder.
  const auto ini = utilities::test::ReadIniWithPython(root.path() / "drives" / "c" / "ProgramData" / "Orvit" / "zyx" /
                                                      "Utilities" / "flash.ini");
  ASSERT_TRUE(ini.has_value());
  EXPECT_EQ(ini->at("Settings").at("file"), "C:\\fw\\new.qxn");
  EXPECT_EQ(ini->at("Settings").at("folder"), "C:\\fw");
  // The emulated scanner keeps the flashed version in the root, for the programs that follow.
  HKEY port = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Pelmo Platform\\Ports\\Usbscan0", 0, KEY_READ, &port),
            ERROR_SUCCESS);
  char version[64] = {};
  DWORD size = sizeof version - 1, type = 0;
  EXPECT_EQ(RegQueryValueExA(port, "FirmwareVersion0", nullptr, &type, reinterpret_cast<BYTE*>(version), &size),
            ERROR_SUCCESS);
  RegCloseKey(port);
  EXPECT_STREQ(version, "3.20.0301");

  // A file of random bytes is refused: its message, and the program ends with exit code 1.
  std::string noise(5000, '\0');
  uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  std::ofstream(firmware, std::ios::binary | std::ios::trunc) << noise;
  std::ofstream(script, std::ios::trunc) << "choose 1000 0\nclick 1013\nfile C:\\fw\\new.qxn\nclick 1011\nclick 1014\n"
                                            "wait 3000\nclick 1\n";
  const pelmo::test::ToolRun noisy = pelmo::test::RunCommand(
      rootArg + " PELMO_UI_SCRIPT=" + pelmo::test::ShellQuote(script.string()) + " " + BRIMLO_PATH + " 2>&1");
  EXPECT_EQ(noisy.status, 1) << noisy.output;
  EXPECT_EQ(noisy.output.find("Flash completed OK"), std::string::npos) << noisy.output;
  EXPECT_NE(noisy.output.find("message: "), std::string::npos) << noisy.output;
}
