// The manager stand-in against small test sources: what it lists, how it loads, opens and closes
// a source, how messages travel between source and application, and its memory entry points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "twain/manager.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

struct Received {
  TW_UINT32 from = 0, to = 0;
  TW_UINT16 msg = 0;
};
std::vector<Received> g_received;

TW_UINT16 Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dat == DAT_NULL) g_received.push_back({origin->Id, dest->Id, msg});
  return TWRC_SUCCESS;
}

class Manager : public ::testing::Test {
 protected:
  Manager() {
    folder_ = root_.path() / "twain";
    fs::copy(TWAIN_TEST_SOURCES, folder_, fs::copy_options::recursive);
    fs::create_symlink(folder_ / "alpha.ds", folder_ / "link.ds");  // links are not sources
    std::ofstream(folder_ / "junk.ds") << "not a library";
    fs::copy_file(folder_ / "alpha.ds", folder_ / "alpha.so");  // no ".ds" in the name
    log_ = root_.path() / "sources.log";
    setenv("TWAIN_TEST_SOURCE_LOG", log_.c_str(), 1);
    twain::SetSourceFolder(folder_.string());
    g_received.clear();
    app_.Version.MajorNum = 1;
    app_.ProtocolMajor = 2;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::snprintf(app_.ProductName, sizeof app_.ProductName, "Test Application");
  }
  ~Manager() override {
    if (app_.Id != 0) {
      for (TW_IDENTITY& s : opened_) twain::DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s);
      twain::DSM_Entry(&app_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    }
    twain::SetSourceFolder("");
    twain::SetMemoryModel(twain::MemoryModel::Linux);
    unsetenv("TWAIN_TEST_SOURCE_LOG");
  }

  TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return twain::DSM_Entry(&app_, dest, dg, dat, msg, data);
  }
  TW_UINT16 ManagerCondition() {
    TW_STATUS status{};
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  void OpenDSM() {
    TW_UINT32 parent = 0;
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
  }
  TW_UINT16 OpenSource(const char* name, TW_IDENTITY* source) {
    *source = TW_IDENTITY{};
    std::snprintf(source->ProductName, sizeof source->ProductName, "%s", name);
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, source);
    if (rc == TWRC_SUCCESS) opened_.push_back(*source);
    return rc;
  }
  TW_UINT16 CloseSource(TW_IDENTITY* source) {
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source);
    if (rc == TWRC_SUCCESS) opened_.clear();
    return rc;
  }
  std::vector<std::string> LogLines() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearLog() { fs::remove(log_); }

  win32::ScopedSystemRoot root_;
  fs::path folder_, log_;
  TW_IDENTITY app_{};
  std::vector<TW_IDENTITY> opened_;
};

TEST_F(Manager, ListsTheAcceptedSourcesAndUnloadsEachAfterAsking) {
  OpenDSM();
  EXPECT_NE(app_.Id, 0u);
  EXPECT_NE(app_.SupportedGroups & DF_DSM2, 0u);
  std::vector<std::string> names;
  std::set<TW_UINT32> ids;
  TW_IDENTITY source{};
  for (TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source); rc == TWRC_SUCCESS;
       rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source)) {
    names.push_back(source.ProductName);
    ids.insert(source.Id);
    EXPECT_NE(source.Id, 777u) << "the manager gives the Ids";
  }
  // Protocols 1.4 and 3.0, a source without DG_IMAGE, a link, a file without ".ds" and a file that
  // is no library are passed over.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha Source", "Refusing Source", "Beta Source"}));
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source), TWRC_ENDOFLIST);
  ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source), TWRC_SUCCESS);
  EXPECT_STREQ(source.ProductName, "Alpha Source");

  // Every source that was asked is gone again: each load has its unload.
  int loads = 0, unloads = 0;
  for (const std::string& line : LogLines()) {
    if (line.ends_with(" load")) ++loads;
    if (line.ends_with(" unload")) ++unloads;
  }
  EXPECT_EQ(loads, 6);  // alpha, audio, future, old, refuse, beta
  EXPECT_EQ(unloads, loads);
}

TEST_F(Manager, OpenLoadsTheSourceAnewAndHandsItTheEntryPointsFirst) {
  OpenDSM();
  ClearLog();
  TW_IDENTITY source{};
  ASSERT_EQ(OpenSource("Alpha Source", &source), TWRC_SUCCESS);
  EXPECT_EQ(source.Id, 1u);
  std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Alpha Source load");
  EXPECT_NE(lines[1].find("dat 0403 msg 0006"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2], "Alpha Source entrypoint size 44");
  EXPECT_NE(lines[3].find("dat 0003 msg 0401"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[4], "Alpha Source opened as 1");
  // Each call carries a fresh copy of the application's identity, never the application's record.
  std::ostringstream own;
  own << "origin " << static_cast<void*>(&app_) << ' ';
  for (const std::string& line : lines) EXPECT_EQ(line.find(own.str()), std::string::npos) << line;

  // A second open of the same source is refused; MSG_OPENDS to the source directly as well.
  TW_IDENTITY again{};
  EXPECT_EQ(OpenSource("Alpha Source", &again), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
  EXPECT_EQ(Call(&source, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);

  ClearLog();
  ASSERT_EQ(CloseSource(&source), TWRC_SUCCESS);
  lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Alpha Source unload");
}

TEST_F(Manager, SourcesOfTheFirstProtocolGetNoEntryPointsAndRefusalFailsTheOpen) {
  OpenDSM();
  ClearLog();
  TW_IDENTITY beta{};
  ASSERT_EQ(OpenSource("Beta Source", &beta), TWRC_SUCCESS);
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("dat 0403"), std::string::npos) << line;
  ASSERT_EQ(CloseSource(&beta), TWRC_SUCCESS);

  ClearLog();
  TW_IDENTITY refusing{};
  EXPECT_EQ(OpenSource("Refusing Source", &refusing), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_BADPROTOCOL) << "the source's own condition";
  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Refusing Source unload");
  for (const std::string& line : lines) EXPECT_EQ(line.find("msg 0401"), std::string::npos) << "never opened";

  TW_IDENTITY missing{};
  EXPECT_EQ(OpenSource("No Such Source", &missing), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_NODS);
}

TEST_F(Manager, MessagesOfTheSourceReachTheApplicationsCallback) {
  OpenDSM();
  TW_IDENTITY source{};
  ASSERT_EQ(OpenSource("Alpha Source", &source), TWRC_SUCCESS);

  // Without a callback the messages wait for the application.
  TW_USERINTERFACE ui{0, 0, nullptr};
  EXPECT_EQ(Call(&source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  TW_UINT16 msg = 0;
  ASSERT_TRUE(twain::TakePendingMessage(app_.Id, &msg));
  EXPECT_EQ(msg, MSG_XFERREADY);
  EXPECT_FALSE(twain::TakePendingMessage(app_.Id, &msg));

  TW_CALLBACK callback{reinterpret_cast<TW_MEMREF>(&Callback), 0, 0};
  ASSERT_EQ(Call(&source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback), TWRC_SUCCESS);
  struct Case {
    TW_UINT16 msg;
    TW_BOOL showUI;
    TW_UINT16 expected;
  };
  for (const Case& c : {Case{MSG_ENABLEDS, 0, MSG_XFERREADY}, Case{MSG_ENABLEDS, 1, MSG_CLOSEDSREQ},
                        Case{MSG_ENABLEDSUIONLY, 0, MSG_CLOSEDSOK}}) {
    g_received.clear();
    ui.ShowUI = c.showUI;
    EXPECT_EQ(Call(&source, DG_CONTROL, DAT_USERINTERFACE, c.msg, &ui), TWRC_SUCCESS);
    ASSERT_EQ(g_received.size(), 1u) << c.expected;
    EXPECT_EQ(g_received[0].msg, c.expected);
    EXPECT_EQ(g_received[0].from, source.Id);
    EXPECT_EQ(g_received[0].to, app_.Id);
  }
  // A message that a source may not send is refused and reaches nobody.
  bool refused = false;
  for (const std::string& line : LogLines()) refused = refused || line == "Alpha Source notify 0999 rc 1";
  EXPECT_TRUE(refused);
}

TEST_F(Manager, TripletsOutOfTurnAreRefused) {
  TW_IDENTITY source{};
  EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source), TWRC_FAILURE);  // no OPENDSM yet
  OpenDSM();
  TW_UINT32 parent = 0;
  EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
  EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &source), TWRC_FAILURE);
  TW_IDENTITY unknown{};
  unknown.Id = 42;
  TW_STATUS status{};
  EXPECT_EQ(Call(&unknown, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
  ASSERT_EQ(OpenSource("Alpha Source", &source), TWRC_SUCCESS);
  // A source's own condition comes from the source.
  EXPECT_EQ(Call(&source, DG_CONTROL, 0x0777, MSG_GET, &status), TWRC_FAILURE);
  ASSERT_EQ(Call(&source, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
  EXPECT_EQ(status.ConditionCode, TWCC_BADPROTOCOL);
  EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_FAILURE);  // a source is open
  EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
}

TEST_F(Manager, MemoryEntryPointsFollowTheMemoryModel) {
  OpenDSM();
  TW_ENTRYPOINT entry{};
  ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry), TWRC_SUCCESS);
  EXPECT_EQ(entry.Size, sizeof(TW_ENTRYPOINT));
  // The record is packed: its pointers are read out before use.
  const DSM_MEMALLOCATE allocate = entry.DSM_MemAllocate;
  const DSM_MEMFREE memFree = entry.DSM_MemFree;
  const DSM_MEMLOCK lock = entry.DSM_MemLock;
  const DSM_MEMUNLOCK unlock = entry.DSM_MemUnlock;
  ASSERT_TRUE(allocate != nullptr && memFree != nullptr && lock != nullptr && unlock != nullptr);

  EXPECT_EQ(allocate(0), nullptr);
  TW_HANDLE block = allocate(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(lock(block), block);  // the handle is the memory
  const auto* bytes = static_cast<const unsigned char*>(block);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0);
  unlock(block);
  std::free(block);  // as an application frees under this manager

  // A movable global block from an application that allocates its own memory is still locked
  // as one, not taken for its memory.
  HGLOBAL own = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
  ASSERT_NE(own, nullptr);
  void* ownData = lock(own);
  ASSERT_NE(ownData, nullptr);
  EXPECT_NE(ownData, own);
  static_cast<unsigned char*>(ownData)[7] = 0x5A;
  unlock(own);
  memFree(own);
  EXPECT_EQ(GlobalSize(own), 0u);

  twain::SetMemoryModel(twain::MemoryModel::Global);
  block = allocate(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 16u);
  void* p = lock(block);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(p)[15], 0);
  unlock(block);
  memFree(block);
}

}  // namespace
