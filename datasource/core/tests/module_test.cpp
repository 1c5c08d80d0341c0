// The library quenta.ds as a data source manager meets it: listed, unloaded, loaded again and
// opened through the manager stand-in, against the driver and the emulated scanner; its
// language library and its trace log.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "quenta_fixture.h"
#include "testsupport/tools.h"
#include "twain/manager.h"
#include "win32/system.h"

namespace fs = std::filesystem;

namespace {

using quenta_test::ScannerRoot;

constexpr char kProduct[] = "PELMO Scanner: Plexaris 4700";

class Application {
 public:
  explicit Application(const char* name) {
    identity_.ProtocolMajor = 2;
    identity_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::snprintf(identity_.ProductName, sizeof identity_.ProductName, "%s", name);
  }
  ~Application() {
    if (open_) Close();
    if (identity_.Id != 0) twain::DSM_Entry(&identity_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  }
  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return twain::DSM_Entry(&identity_, dest, dg, dat, msg, data);
  }
  TW_UINT16 OpenDSM() {
    TW_UINT32 parent = 0;
    return Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent);
  }
  // The source of the product name among those the manager lists.
  bool Find(TW_IDENTITY* source) {
    for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, source); rc == TWRC_SUCCESS;
         rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, source))
      if (std::string(source->ProductName) == kProduct) return true;
    return false;
  }
  TW_UINT16 Open() {
    source_ = TW_IDENTITY{};
    std::snprintf(source_.ProductName, sizeof source_.ProductName, "%s", kProduct);
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
    open_ = rc == TWRC_SUCCESS;
    return rc;
  }
  TW_UINT16 Close() {
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    if (rc == TWRC_SUCCESS) open_ = false;
    return rc;
  }
  TW_UINT16 ManagerCondition() {
    TW_STATUS status{};
    Call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  TW_UINT16 SourceCondition() {
    TW_STATUS status{};
    Call(&source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  }
  TW_IDENTITY& source() { return source_; }
  // One value of a capability, in the manager's plain heap memory.
  TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 itemType, const void* item, size_t size) {
    auto* container = static_cast<BYTE*>(std::calloc(1, 2 + std::max<size_t>(size, 4)));
    std::memcpy(container, &itemType, 2);
    std::memcpy(container + 2, item, size);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, container};
    const TW_UINT16 rc = Call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    std::free(container);
    return rc;
  }
  // What an application without an operator sets before it scans the emulated scanner: no
  // indicators (an error dialog would wait for ever) and the letter paper as the page.
  void PrepareScan() {
    const TW_UINT32 off = 0;
    EXPECT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, &off, 4), TWRC_SUCCESS) << SourceCondition();
    TW_FRAME letter;
    MakeFrame(letter, 0, 0, 8.5f, 11);
    const TW_UINT16 rc = SetOne(ICAP_FRAMES, TWTY_FRAME, &letter, sizeof letter);
    EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
  }

 private:
  TW_IDENTITY identity_{};
  TW_IDENTITY source_{};
  bool open_ = false;
};

class Quenta : public ::testing::Test {
 protected:
  ~Quenta() override { twain::SetSourceFolder(""); }
  // quenta.ds (and, when asked, the test's language library) in a sources folder of the root.
  fs::path InstallSource(ScannerRoot& root, bool withLanguage) {
    fs::path folder = root.path() / "twain" / "pelmo";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QUENTA_DS_DIR) / "pelmo" / "quenta.ds", folder / "quenta.ds");
    if (withLanguage) fs::copy_file(LANGUAGE_MODULE, folder / "PelmoResTST.dll");
    twain::SetSourceFolder((root.path() / "twain").string());
    return folder / "quenta.ds";
  }
};

TEST_F(Quenta, ListedOpenedEnabledAndClosedThroughTheManager) {
  ScannerRoot root({}, true, quenta_test::TraceLog::On);
  const fs::path file = InstallSource(root, false);
  Application app("Test Application");
  ASSERT_EQ(app.OpenDSM(), TWRC_SUCCESS);
  TW_IDENTITY listed{};
  ASSERT_TRUE(app.Find(&listed));
  EXPECT_EQ(listed.ProtocolMajor, 2);
  EXPECT_EQ(listed.ProtocolMinor, 0);
  const TW_UINT32 groups = listed.SupportedGroups;
  EXPECT_EQ(groups, DG_CONTROL | DG_IMAGE | DF_DS2);
  EXPECT_EQ(listed.Version.MajorNum, 1);
  EXPECT_EQ(listed.Version.MinorNum, 0);
  EXPECT_STREQ(listed.Version.Info, "1. 0. 0. 0");
  EXPECT_STREQ(listed.Manufacturer, "Selbrin Pelmo");
  // Listing left nothing loaded.
  EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

  ASSERT_EQ(app.Open(), TWRC_SUCCESS) << app.ManagerCondition();
  app.PrepareScan();
  TW_USERINTERFACE ui{0, 0, nullptr};
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS)
      << app.SourceCondition();
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  TW_SETUPMEMXFER setup{};
  ASSERT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  EXPECT_EQ(setup.Preferred, 1048576u);
  ASSERT_EQ(app.Close(), TWRC_SUCCESS);
  // Unloading leaves nothing behind.
  EXPECT_EQ(dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

  const std::string trace = root.Trace();
  EXPECT_NE(trace.find(" CPelmo4700DataSource::Open\r\n"), std::string::npos);
  EXPECT_NE(trace.find(" CPelmo4700DataSource::Enable Param1=0x0, Param3=0x0, Param3=0x0\r\n"), std::string::npos);
  EXPECT_NE(trace.find("LockDevice returned hRes=0x0\r\n"), std::string::npos);
  EXPECT_NE(trace.find(" CPelmo4700DataSource::Close\r\n"), std::string::npos);
}

// What the Linux manager expects of a source: an x86-64 library, containers read by their header
// from plain heap memory, every answer allocated through the manager's calloc, and a dialog's
// snapshot of the settings that survives that memory.
TEST_F(Quenta, WorksWithTheLinuxManagersPlainHeapMemory) {
  ScannerRoot root;
  const fs::path file = InstallSource(root, false);
  const std::string report = pelmo::test::RunCommand("file -L " + pelmo::test::ShellQuote(file.string())).output;
  EXPECT_NE(report.find("x86-64"), std::string::npos) << report;

  ASSERT_EQ(twain::GetMemoryModel(), twain::MemoryModel::Linux);
  Application app("Test Application");
  ASSERT_EQ(app.OpenDSM(), TWRC_SUCCESS);
  ASSERT_EQ(app.Open(), TWRC_SUCCESS);
  auto* set = static_cast<BYTE*>(std::calloc(1, 6));
  const TW_UINT16 type = TWTY_UINT16;
  const TW_UINT32 memory = TWSX_MEMORY;
  std::memcpy(set, &type, 2);
  std::memcpy(set + 2, &memory, 4);
  TW_CAPABILITY capability{ICAP_XFERMECH, TWON_ONEVALUE, set};
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_SUCCESS)
      << app.SourceCondition();
  std::free(set);
  capability = {ICAP_XFERMECH, TWON_DONTCARE16, nullptr};
  ASSERT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability), TWRC_SUCCESS);
  TW_HANDLE container = capability.hContainer;  // packed: read out first
  ASSERT_NE(container, nullptr);
  const auto* answer = static_cast<const BYTE*>(container);
  TW_UINT32 current = 0;
  std::memcpy(&current, answer + 2, 4);
  EXPECT_EQ(current, TWSX_MEMORY);
  std::free(container);  // the application frees the manager's memory with free()

  TW_USERINTERFACE ui{1, 0, nullptr};
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  TW_CUSTOMDSDATA custom{};
  ASSERT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_CUSTOMDSDATA, MSG_GET, &custom), TWRC_SUCCESS);
  TW_HANDLE data = custom.hData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(app.Call(&app.source(), DG_CONTROL, DAT_CUSTOMDSDATA, MSG_SET, &custom), TWRC_SUCCESS)
      << app.SourceCondition();
  std::free(data);
  EXPECT_EQ(app.Close(), TWRC_SUCCESS);
}

TEST_F(Quenta, ASecondApplicationAndAScannerThatIsGoneAreRefused) {
  ScannerRoot root;
  InstallSource(root, false);
  Application first("First Application"), second("Second Application");
  ASSERT_EQ(first.OpenDSM(), TWRC_SUCCESS);
  ASSERT_EQ(second.OpenDSM(), TWRC_SUCCESS);
  ASSERT_EQ(first.Open(), TWRC_SUCCESS);
  // The source is held: another application's calls fail before anything happens (so it cannot
  // even read the condition), and the holder goes on undisturbed.
  EXPECT_EQ(second.Open(), TWRC_FAILURE);
  EXPECT_EQ(second.ManagerCondition(), TWCC_OPERATIONERROR);
  TW_SETUPMEMXFER setup{};
  EXPECT_EQ(first.Call(&first.source(), DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
  ASSERT_EQ(first.Close(), TWRC_SUCCESS);

  root.scanner().Disconnect();
  EXPECT_EQ(second.Open(), TWRC_FAILURE);
  EXPECT_EQ(second.ManagerCondition(), TWCC_CHECKDEVICEONLINE);
}

TEST_F(Quenta, LanguageLibraryIsTakenOnlyForAShortLetterName) {
  struct Case {
    const char* name;
    const char* language;  // the "Language" value; null for none
    DWORD type;
    const char* library;   // the language library beside the source; null for none
    LCID locale;
    bool used;
  };
  const Case cases[] = {
      {"present", "TST", REG_SZ, "PelmoResTST.dll", 0x0409, true},
      {"expandable", "TST", REG_EXPAND_SZ, "PelmoResTST.dll", 0x0409, true},
      {"empty", "", REG_SZ, "PelmoRes.dll", 0x0409, true},
      {"absent", "TST", REG_SZ, nullptr, 0x0409, false},
      {"a number", nullptr, REG_DWORD, "PelmoResTST.dll", 0x0409, false},
      {"a path", "../pelmo/TST", REG_SZ, "PelmoResTST.dll", 0x0409, false},
      {"too long", "TSTX", REG_SZ, "PelmoResTSTX.dll", 0x0409, false},
      {"traditional Chinese locale", nullptr, REG_NONE, "PelmoResCHS.dll", 0x0404, true},
      {"only a CHT library", nullptr, REG_NONE, "PelmoResCHT.dll", 0x0404, false},
  };
  const char* ownKey = "SOFTWARE\\Selbrin Pelmo\\Document Imaging";
  const char* languageKey = "SOFTWARE\\Selbrin Pelmo DE\\Dokumente";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScannerRoot root({}, false, quenta_test::TraceLog::On);
    const fs::path file = InstallSource(root, false);
    if (c.library != nullptr) fs::copy_file(LANGUAGE_MODULE, file.parent_path() / c.library);
    quenta_test::SetDword(HKEY_CURRENT_USER, languageKey, "DEBUG", 1);
    if (c.type == REG_DWORD)
      quenta_test::SetDword(HKEY_CURRENT_USER, "Software\\PELMO", "Language", 7);
    else if (c.language != nullptr)
      quenta_test::SetText(HKEY_CURRENT_USER, "Software\\PELMO", "Language", c.language, c.type);
    win32::SetUserLocale(c.locale);
    {
      Application app("Test Application");
      ASSERT_EQ(app.OpenDSM(), TWRC_SUCCESS);  // loads and unloads the source once
    }
    win32::SetUserLocale(0x0409);
    // The trace key comes from the texts of the resource module in use.
    const bool languageTrace = !quenta_test::ReadText(HKEY_CURRENT_USER, languageKey, "DSLogFileName").empty();
    const bool ownTrace = !quenta_test::ReadText(HKEY_CURRENT_USER, ownKey, "DSLogFileName").empty();
    EXPECT_EQ(languageTrace, c.used);
    EXPECT_EQ(ownTrace, !c.used);
  }
}

TEST_F(Quenta, TraceLogStartsAnewAtEveryLoad) {
  ScannerRoot root({}, true, quenta_test::TraceLog::On);
  InstallSource(root, false);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const fs::path log = win32::MapPath(std::string(temp) + "Pelmo4700.log");
  fs::create_directories(log.parent_path());
  std::ofstream(log) << "an old run\n";
  Application app("Test Application");
  ASSERT_EQ(app.OpenDSM(), TWRC_SUCCESS);
  ASSERT_EQ(app.Open(), TWRC_SUCCESS);
  EXPECT_EQ(win32::MapPath(quenta_test::ReadText(HKEY_CURRENT_USER, quenta_test::kTraceKey, "DSLogFileName")), log);
  const std::string trace = root.Trace();
  EXPECT_EQ(trace.find("an old run"), std::string::npos);
  EXPECT_NE(trace.find("DS: Operation "), std::string::npos);
  EXPECT_NE(trace.find("Escape returned hRes=0x0\r\n"), std::string::npos);
}

}  // namespace
