// The protocol core through DS_Entry: the DG_CONTROL triplets in every state, the foreign-origin
// rule, DAT_STATUS, MSG_PROCESSEVENT, the dialog's callbacks, the call-backs to the manager, the
// camera-side fan-out and the mapping of failures to return and condition codes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "fake_device.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FakeDataSource;
using pelmo::test::Session;

namespace {

class Protocol : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

struct Triplet {
  const char* name;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

// Runs one DG_CONTROL triplet with a suitable record.
TW_UINT16 RunTriplet(Session& s, const Triplet& t) {
  TW_IDENTITY identity = s.source.GetOwnIdentity();
  TW_USERINTERFACE ui{1, 0, reinterpret_cast<TW_HANDLE>(uintptr_t{0x1234})};
  TW_PENDINGXFERS pending{};
  TW_STATUS status{};
  TW_UINT32 group = 0;
  TW_ENTRYPOINT entry = s.dsm.EntryPoint();
  void* data = nullptr;
  switch (t.dat) {
    case DAT_IDENTITY: data = &identity; break;
    case DAT_USERINTERFACE: data = &ui; break;
    case DAT_PENDINGXFERS: data = &pending; break;
    case DAT_STATUS: data = &status; break;
    case DAT_XFERGROUP: data = &group; break;
    case DAT_ENTRYPOINT: data = &entry; break;
    default: break;
  }
  return s.Call(DG_CONTROL, t.dat, t.msg, data);
}

struct Outcome {
  TW_UINT16 rc;
  TW_UINT16 condition;
  TW_INT32 state;
};

TEST_F(Protocol, ControlTripletsInEveryState) {
  const Triplet triplets[] = {
      {"Identity/Get", DAT_IDENTITY, MSG_GET},
      {"Identity/OpenDS", DAT_IDENTITY, MSG_OPENDS},
      {"Identity/CloseDS", DAT_IDENTITY, MSG_CLOSEDS},
      {"Identity/Set", DAT_IDENTITY, MSG_SET},
      {"UserInterface/EnableDS", DAT_USERINTERFACE, MSG_ENABLEDS},
      {"UserInterface/EnableDSUIOnly", DAT_USERINTERFACE, MSG_ENABLEDSUIONLY},
      {"UserInterface/DisableDS", DAT_USERINTERFACE, MSG_DISABLEDS},
      {"UserInterface/Get", DAT_USERINTERFACE, MSG_GET},
      {"PendingXfers/Get", DAT_PENDINGXFERS, MSG_GET},
      {"PendingXfers/EndXfer", DAT_PENDINGXFERS, MSG_ENDXFER},
      {"PendingXfers/Reset", DAT_PENDINGXFERS, MSG_RESET},
      {"PendingXfers/Set", DAT_PENDINGXFERS, MSG_SET},
      {"Status/Get", DAT_STATUS, MSG_GET},
      {"Status/Set", DAT_STATUS, MSG_SET},
      {"XferGroup/Get", DAT_XFERGROUP, MSG_GET},
      {"XferGroup/Set", DAT_XFERGROUP, MSG_SET},
      {"EntryPoint/Set", DAT_ENTRYPOINT, MSG_SET},
      {"EntryPoint/Get", DAT_ENTRYPOINT, MSG_GET},
      {"Parent/OpenDSM", DAT_PARENT, MSG_OPENDSM},
      {"Event/Get", DAT_EVENT, MSG_GET},
  };
  const Outcome ok3{0, 0, 3}, ok4{0, 0, 4}, ok5{0, 0, 5}, ok6{0, 0, 6}, ok7{0, 0, 7};
  auto seq = [](TW_INT32 state) { return Outcome{TWRC_FAILURE, TWCC_SEQERROR, state}; };
  auto bad = [](TW_INT32 state) { return Outcome{TWRC_FAILURE, TWCC_BADPROTOCOL, state}; };
  // Expected outcome per triplet in states 3, 4, 5, 6 and 7. The source holds two images.
  const Outcome expected[][5] = {
      {ok3, ok4, ok5, ok6, ok7},
      {ok4, seq(4), seq(5), seq(6), seq(7)},
      {seq(3), ok3, seq(5), seq(6), seq(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {seq(3), ok5, seq(5), seq(6), seq(7)},
      {seq(3), ok5, seq(5), seq(6), seq(7)},
      // Only once the transfers are over: in 6 and 7 refused, every image kept.
      {seq(3), seq(4), ok4, seq(6), seq(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {seq(3), ok4, ok5, ok6, ok7},
      // In 7 the next image is prepared and the source is ready again.
      {seq(3), seq(4), seq(5), ok6, ok6},
      {seq(3), seq(4), seq(5), ok5, seq(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {ok3, ok4, ok5, ok6, ok7},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {seq(3), ok4, ok5, ok6, seq(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {ok3, seq(4), seq(5), seq(6), seq(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
      {bad(3), bad(4), bad(5), bad(6), bad(7)},
  };
  static_assert(std::size(triplets) == std::size(expected));
  for (size_t i = 0; i < std::size(triplets); ++i) {
    for (TW_INT32 state = 3; state <= 7; ++state) {
      SCOPED_TRACE(std::string(triplets[i].name) + " in state " + std::to_string(state));
      Session s;
      s.GoToState(state);
      const Outcome& want = expected[i][state - 3];
      EXPECT_EQ(RunTriplet(s, triplets[i]), want.rc);
      EXPECT_EQ(s.Condition(), want.condition);
      EXPECT_EQ(s.source.GetTwainState(), want.state);
    }
  }
}

TEST_F(Protocol, AudioTripletsAreRefused) {
  Session s;
  s.GoToState(4);
  TW_UINT32 dummy = 0;
  EXPECT_EQ(s.Call(DG_AUDIO, DAT_AUDIOINFO, MSG_GET, &dummy), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
}

TEST_F(Protocol, OpenRecordsBothIdentities) {
  Session s;
  TW_IDENTITY manager = s.source.GetOwnIdentity();
  manager.Id = 99;
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &manager), TWRC_SUCCESS);
  EXPECT_EQ(+s.source.GetOwnIdentity().Id, 99u);
  EXPECT_EQ(+s.source.GetApplicationIdentity().Id, 7u);
  EXPECT_EQ(GetIdentityProductName(s.source.GetApplicationIdentity()), "Test Application");
  TW_IDENTITY got{};
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &got), TWRC_SUCCESS);
  EXPECT_EQ(+got.Id, 99u);
  ASSERT_EQ(s.CloseDS(), TWRC_SUCCESS);
  EXPECT_EQ(+s.source.GetApplicationIdentity().Id, 0u);
  EXPECT_TRUE(s.source.Called("Close"));
}

TEST_F(Protocol, FailedOpenLeavesTheSourceClosed) {
  Session s;
  s.source.script.throwInOpen = true;
  EXPECT_EQ(s.OpenDS(), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_CHECKDEVICEONLINE);
  EXPECT_EQ(s.source.GetTwainState(), 3);
  EXPECT_EQ(+s.source.GetApplicationIdentity().Id, 0u);
  s.source.script.throwInOpen = false;
  EXPECT_EQ(s.OpenDS(), TWRC_SUCCESS);  // a later open may try again
}

TEST_F(Protocol, ForeignApplicationIsRefusedBeforeAnyRouting) {
  Session s;
  s.GoToState(4);
  TW_IDENTITY other = s.app;
  other.Id = 8;
  TW_IDENTITY identity = s.source.GetOwnIdentity();
  TW_STATUS status{};
  int message = 1;
  TW_EVENT event{&message, MSG_XFERREADY};
  const struct {
    TW_UINT16 dat, msg;
    void* data;
  } calls[] = {{DAT_IDENTITY, MSG_OPENDS, &identity},
               {DAT_IDENTITY, MSG_CLOSEDS, &identity},
               {DAT_STATUS, MSG_GET, &status},
               {DAT_EVENT, MSG_PROCESSEVENT, &event}};
  for (const auto& c : calls) {
    EXPECT_EQ(s.CallFrom(other, DG_CONTROL, c.dat, c.msg, c.data), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(s.source.GetTwainState(), 4);
  }
  EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
}

TEST_F(Protocol, StatusReportsThePrecedingFailureOnce) {
  Session s;
  s.GoToState(4);
  EXPECT_EQ(s.OpenDS(), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_SEQERROR);
  EXPECT_EQ(s.Condition(), TWCC_SUCCESS);
  TW_STATUS status{};
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_STATUS, MSG_SET, &status), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADPROTOCOL);
}

TEST_F(Protocol, ProcessEvent) {
  Session s;
  s.GoToState(4);
  int forDialog = 1, forApplication = 0;
  TW_EVENT event{&forDialog, MSG_XFERREADY};
  // No dialog yet: not a source event, TWMessage untouched, and the condition survives.
  EXPECT_EQ(s.OpenDS(), TWRC_FAILURE);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
  EXPECT_EQ(s.Condition(), TWCC_SEQERROR);

  ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
  EXPECT_EQ(event.TWMessage, MSG_NULL);
  event = TW_EVENT{&forApplication, MSG_XFERREADY};
  EXPECT_EQ(s.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
  EXPECT_EQ(event.TWMessage, MSG_XFERREADY);
  // Whatever DG and DAT say, MSG_PROCESSEVENT is an event.
  EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
}

TEST_F(Protocol, EnableWithoutUserInterface) {
  {
    Session s;
    s.GoToState(4);
    ASSERT_EQ(s.EnableDS(false), TWRC_SUCCESS);
    EXPECT_EQ(s.source.GetTwainState(), 6);
    ASSERT_NE(s.source.dialog, nullptr);
    EXPECT_FALSE(s.source.dialog->Visible());
    EXPECT_EQ(s.dsm.Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
  }
  {
    Session s;
    s.source.script.uiControllable = false;
    s.GoToState(4);
    ASSERT_EQ(s.EnableDS(false), TWRC_SUCCESS);
    EXPECT_EQ(s.source.GetTwainState(), 5);
    EXPECT_TRUE(s.source.dialog->Visible());
    EXPECT_TRUE(s.dsm.Notifications().empty());
  }
}

TEST_F(Protocol, EnableFailureDestroysTheDialog) {
  Session s;
  s.source.script.throwInEnable = true;
  s.GoToState(4);
  EXPECT_EQ(s.EnableDS(true), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_CHECKDEVICEONLINE);
  EXPECT_EQ(s.source.GetTwainState(), 4);
  EXPECT_EQ(s.source.GetUIDialog(), nullptr);
}

TEST_F(Protocol, UIOnlyAndTheDialogButtons) {
  Session s;
  s.GoToState(4);
  TW_USERINTERFACE ui{0, 0, reinterpret_cast<TW_HANDLE>(uintptr_t{0x99})};
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui), TWRC_SUCCESS);
  EXPECT_EQ(s.source.GetTwainState(), 5);
  ASSERT_NE(s.source.dialog, nullptr);
  EXPECT_TRUE(s.source.dialog->UIOnly());
  EXPECT_TRUE(s.source.dialog->Visible());
  EXPECT_EQ(s.source.GetParentWindow(), reinterpret_cast<HWND>(uintptr_t{0x99}));
  s.source.dialog->PressOK();
  s.source.dialog->PressCancel();
  EXPECT_EQ(s.dsm.Notifications(), (std::vector<TW_UINT16>{MSG_CLOSEDSOK, MSG_CLOSEDSREQ}));
  EXPECT_EQ(s.source.GetTwainState(), 5);
  // The manager hears from the source's own identity about the application.
  EXPECT_EQ(GetIdentityProductName(s.dsm.LastOrigin()), "Test Scanner");
  EXPECT_EQ(+s.dsm.LastDestination().Id, 7u);
  ASSERT_EQ(s.DisableDS(), TWRC_SUCCESS);
  EXPECT_EQ(s.source.GetUIDialog(), nullptr);
  EXPECT_EQ(s.source.GetParentWindow(), nullptr);
}

TEST_F(Protocol, ScanSavesTheConfigurationAndReportsReady) {
  Session s;
  s.GoToState(6);
  EXPECT_EQ(s.dsm.Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Test Maker\\Test Scanner\\1.5", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  DWORD type = 0, value = 99, size = 4;
  EXPECT_EQ(RegQueryValueExA(key, "icapPixelType", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, TWPT_BW);
  RegCloseKey(key);
  // The image description of the first image.
  TW_IMAGEINFO info = s.source.GetImageInfo();
  EXPECT_FLOAT_EQ(FIX32ToFloat(info.XResolution), 200.0f);
  EXPECT_EQ(+info.ImageWidth, 1700);  // 8.5 inches at 200 dots per inch
  EXPECT_EQ(+info.ImageLength, 2800);
  EXPECT_EQ(+info.BitsPerPixel, 1);
  EXPECT_EQ(+info.SamplesPerPixel, 1);
}

TEST_F(Protocol, EndXferSkipsImagesThatCannotBePrepared) {
  Session s;
  s.source.script.pendingImages = 3;
  s.source.script.prepareResults = {true, false, true};
  s.GoToState(7);
  TW_PENDINGXFERS pending{};
  ASSERT_EQ(s.EndXfer(&pending), TWRC_SUCCESS);
  EXPECT_EQ(+pending.Count, 1);
  EXPECT_EQ(s.source.GetTwainState(), 6);
  s.source.SetTwainState(7);
  ASSERT_EQ(s.EndXfer(&pending), TWRC_SUCCESS);
  EXPECT_EQ(+pending.Count, 0);
  EXPECT_EQ(s.source.GetTwainState(), 5);
}

TEST_F(Protocol, PendingResetDropsTheRest) {
  Session s;
  s.GoToState(6);
  TW_PENDINGXFERS pending{5, 77};
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(+pending.Count, 0);
  EXPECT_EQ(+pending.EOJ, 77u);
  EXPECT_EQ(s.source.GetTwainState(), 5);
  EXPECT_TRUE(s.source.Called("ResetPendingXfers"));
}

TEST_F(Protocol, StateSevenStampsTheTime) {
  Session s;
  SYSTEMTIME t{2024, 3, 4, 7, 9, 5, 1, 250};
  clock.clock().SetLocalTime(t);
  s.GoToState(6);
  EXPECT_EQ(s.source.GetTimeDate(), "");
  s.source.SetTwainState(7);
  EXPECT_EQ(s.source.GetTimeDate(), "2024/03/07 09:05:01.000");
  clock.clock().Advance(60000);
  s.source.SetTwainState(7);  // the same state: nothing renewed
  EXPECT_EQ(s.source.GetTimeDate(), "2024/03/07 09:05:01.000");
}

TEST_F(Protocol, NullRecordsAreRefusedUnread) {
  struct Case {
    TW_INT32 state;
    TW_UINT16 dat, msg;
  } cases[] = {{3, DAT_IDENTITY, MSG_GET},           {3, DAT_IDENTITY, MSG_OPENDS},
               {4, DAT_USERINTERFACE, MSG_ENABLEDS},  {4, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY},
               {4, DAT_PENDINGXFERS, MSG_GET},        {6, DAT_PENDINGXFERS, MSG_ENDXFER},
               {6, DAT_PENDINGXFERS, MSG_RESET},      {4, DAT_XFERGROUP, MSG_GET},
               {4, DAT_CAPABILITY, MSG_GET},          {4, DAT_CUSTOMDSDATA, MSG_GET},
               {5, DAT_EVENT, MSG_PROCESSEVENT},      {4, DAT_STATUS, MSG_GET}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dat) + "/" + std::to_string(c.msg));
    Session s;
    s.GoToState(c.state);
    EXPECT_EQ(s.Call(DG_CONTROL, c.dat, c.msg, nullptr), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
    EXPECT_EQ(s.source.GetTwainState(), c.state);
  }
  Session s;
  EXPECT_EQ(s.source.DSEntry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
}

TEST_F(Protocol, EntryPointCanBeCleared) {
  Session s;
  EXPECT_TRUE(GetEntryPoint().DSM_MemAllocate != nullptr);
  ASSERT_EQ(s.Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, nullptr), TWRC_SUCCESS);
  EXPECT_TRUE(GetEntryPoint().DSM_Entry == nullptr);
  EXPECT_TRUE(GetEntryPoint().DSM_MemAllocate == nullptr);
}

TEST_F(Protocol, CallBackThroughTheManagerModule) {
  {
    Session s(false);  // no entry points: the manager module is loaded for each call-back
    s.dsm.RegisterModule();
    s.GoToState(6);
    EXPECT_EQ(s.dsm.Notifications(), std::vector<TW_UINT16>{MSG_XFERREADY});
  }
  {
    Session s(false);  // no manager anywhere: nothing is sent and nothing fails
    s.GoToState(6);
    EXPECT_TRUE(s.dsm.Notifications().empty());
  }
}

// A source whose custom DG_CONTROL DAT throws what the test asks for.
class ThrowingSource : public FakeDataSource {
 public:
  std::function<void()> thrower;
  bool DispatchCustomControlMessage(TW_UINT16, TW_UINT16, TW_MEMREF) override {
    thrower();
    return true;
  }
};

TEST_F(Protocol, FailuresBecomeReturnAndConditionCodes) {
  struct Case {
    const char* name;
    std::function<void(ThrowingSource&)> raise;
    TW_UINT16 rc, condition;
    bool transferDone;
  } cases[] = {
      {"check status", [](ThrowingSource& s) { s.ThrowCheckStatus(TWCC_BADVALUE, "f", "g", 1); }, TWRC_CHECKSTATUS,
       TWCC_BADVALUE, false},
      {"cancel", [](ThrowingSource& s) { s.ThrowCancel("f", "g", 1); }, TWRC_CANCEL, 0, false},
      {"failure", [](ThrowingSource& s) { s.ThrowFailure(TWCC_PAPERJAM, "f", "g", 1); }, TWRC_FAILURE,
       TWCC_PAPERJAM, false},
      {"transfer done", [](ThrowingSource& s) { s.ThrowXferDone("f", "g", 1); }, TWRC_XFERDONE, 0, true},
      {"container error", [](ThrowingSource&) { throw CTWAINContainerException(); }, TWRC_FAILURE, TWCC_BUMMER, false},
      {"other exception", [](ThrowingSource&) { throw std::runtime_error("x"); }, TWRC_FAILURE, TWCC_BUMMER, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThrowingSource source;
    source.Initialize(nullptr);
    source.thrower = [&] { c.raise(source); };
    TW_IDENTITY app{};
    app.Id = 3;
    TW_IDENTITY identity = source.GetOwnIdentity();
    ASSERT_EQ(source.DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
    // A sequence error first: the transfer-done outcome leaves the condition as it was.
    EXPECT_EQ(source.DSEntry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_FAILURE);
    EXPECT_EQ(source.DSEntry(&app, DG_CONTROL, 0x0020, MSG_GET, nullptr), c.rc);
    EXPECT_EQ(source.IsTransferDone(), c.transferDone);
    TW_STATUS status{};
    source.DSEntry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    EXPECT_EQ(+status.ConditionCode, c.condition);
  }
}

TEST_F(Protocol, TransferDoneFlagSurvivesOnlyTheSameState) {
  ThrowingSource source;
  source.Initialize(nullptr);
  source.thrower = [&] { source.ThrowXferDone("f", "g", 1); };
  TW_IDENTITY app{};
  app.Id = 3;
  source.DSEntry(&app, DG_CONTROL, 0x0020, MSG_GET, nullptr);
  ASSERT_TRUE(source.IsTransferDone());
  source.SetTwainState(3);
  EXPECT_TRUE(source.IsTransferDone());
  source.SetTwainState(4);
  EXPECT_FALSE(source.IsTransferDone());
}

TEST_F(Protocol, CameraSideFanOut) {
  auto perSide = [](TW_UINT16 value) { return CTWAINContainer(CTWAINOneValue(value, TWTY_UINT16)); };
  {
    Session s;
    s.source.script.cameraSides = true;
    s.GoToState(4);
    TW_CAPABILITY cap{pelmo::test::kFakePerSideCap, TWON_ONEVALUE, s.AppHandle(perSide(9))};
    ASSERT_EQ(s.Capability(MSG_SET, cap), TWRC_SUCCESS);
    EXPECT_EQ(s.source.perSideValues[TWCS_TOP], 9);
    EXPECT_EQ(s.source.perSideValues[TWCS_BOTTOM], 9);
    EXPECT_EQ(s.source.GetCurrentCameraSide(), TWCS_BOTH);  // restored
    EXPECT_TRUE(s.source.Called("SetCameraSide(list)"));
    // Queries are answered by the top side alone.
    s.source.calls.clear();
    s.source.perSideValues[TWCS_BOTTOM] = 4;
    TW_CAPABILITY get{pelmo::test::kFakePerSideCap, 0, nullptr};
    ASSERT_EQ(s.Capability(MSG_GETCURRENT, get), TWRC_SUCCESS);
    EXPECT_TRUE(s.source.Called("SetCameraSide(1)"));
    EXPECT_FALSE(s.source.Called("SetCameraSide(2)"));
    auto* one = static_cast<TW_ONEVALUE*>(DSMLock(get.hContainer));
    EXPECT_EQ(+one->Item, 9u);
    DSMUnlock(get.hContainer);
  }
  {
    Session s;
    s.source.script.cameraSides = true;
    s.source.script.failingSide = TWCS_TOP;
    s.GoToState(4);
    TW_CAPABILITY cap{pelmo::test::kFakePerSideCap, TWON_ONEVALUE, s.AppHandle(perSide(5))};
    EXPECT_EQ(s.Capability(MSG_SET, cap), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
    EXPECT_EQ(s.source.perSideValues[TWCS_BOTTOM], 5);  // the bottom side was still set
    EXPECT_EQ(s.source.GetCurrentCameraSide(), TWCS_BOTH);
  }
}

TEST_F(Protocol, CameraSideFanOutOnEveryExit) {
  auto perSide = [](TW_UINT16 value) { return CTWAINContainer(CTWAINOneValue(value, TWTY_UINT16)); };
  // MSG_RESET resets both sides; the application receives the bottom side's answer and nothing
  // of the top side's stays allocated.
  {
    Session s;
    s.source.script.cameraSides = true;
    s.GoToState(4);
    s.source.perSideValues[TWCS_TOP] = 7;
    s.source.perSideValues[TWCS_BOTTOM] = 8;
    TW_CAPABILITY reset{pelmo::test::kFakePerSideCap, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_SUCCESS);
    EXPECT_EQ(s.source.perSideValues[TWCS_TOP], 0);
    EXPECT_EQ(s.source.perSideValues[TWCS_BOTTOM], 0);
    EXPECT_EQ(s.source.GetCurrentCameraSide(), TWCS_BOTH);
    ASSERT_TRUE(s.dsm.Owns(reset.hContainer));
    EXPECT_EQ(s.dsm.LiveAllocations(), 1u);
    s.dsm.Free(reset.hContainer);
    EXPECT_EQ(s.dsm.LiveAllocations(), 0u);
    EXPECT_TRUE(s.dsm.Errors().empty());
  }
  // When the bottom side cannot be chosen, the top side's answer is the application's.
  {
    Session s;
    s.source.script.cameraSides = true;
    s.GoToState(4);
    CTWAINEnumeration noBottom;
    noBottom.AddValue(CTWAINOneValue(TWCS_BOTH, TWTY_UINT16), true, true);
    noBottom.AddValue(CTWAINOneValue(TWCS_TOP, TWTY_UINT16));
    s.source.SetCameraSide(noBottom);
    TW_CAPABILITY reset{pelmo::test::kFakePerSideCap, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_SUCCESS);
    EXPECT_EQ(s.dsm.LiveAllocations(), 1u);
    s.dsm.Free(reset.hContainer);
    EXPECT_EQ(s.source.GetCurrentCameraSide(), TWCS_BOTH);
  }
  // A per-side MSG_SET whose container the side cannot read (an enumeration where a one-value is
  // taken): the container error reaches the application and the source is left on both sides.
  {
    Session s;
    s.source.script.cameraSides = true;
    s.GoToState(4);
    CTWAINEnumeration values;
    values.AddValue(CTWAINOneValue(3u, TWTY_UINT16), true, true);
    TW_CAPABILITY cap{pelmo::test::kFakePerSideCap, TWON_ENUMERATION, s.AppHandle(CTWAINContainer(values))};
    EXPECT_EQ(s.Capability(MSG_SET, cap), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BUMMER);
    EXPECT_EQ(s.source.GetCurrentCameraSide(), TWCS_BOTH);
    // The next request fans out again.
    s.source.calls.clear();
    TW_CAPABILITY one{pelmo::test::kFakePerSideCap, TWON_ONEVALUE, s.AppHandle(perSide(6))};
    ASSERT_EQ(s.Capability(MSG_SET, one), TWRC_SUCCESS);
    EXPECT_EQ(s.source.perSideValues[TWCS_TOP], 6);
    EXPECT_EQ(s.source.perSideValues[TWCS_BOTTOM], 6);
  }
  // A MSG_RESET that fails on either side: the application gets the failure and no container,
  // and nothing stays allocated.
  for (TW_UINT16 failing : {TWCS_TOP, TWCS_BOTTOM}) {
    SCOPED_TRACE(failing);
    Session s;
    s.source.script.cameraSides = true;
    s.source.script.failingSide = failing;
    s.GoToState(4);
    TW_CAPABILITY reset{pelmo::test::kFakePerSideCap, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESET, &reset), TWRC_FAILURE);
    EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
    const TW_HANDLE answer = reset.hContainer;
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(s.source.GetCurrentCameraSide(), TWCS_BOTH);
    EXPECT_EQ(s.dsm.LiveAllocations(), 0u);
  }
}

TEST_F(Protocol, TraceLinesOfATriplet) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Trace\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  DWORD on = 1;
  RegSetValueExA(key, "DEBUG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4);
  RegCloseKey(key);
  DebugTraceInit("trace.log", "Trace\\Test", "Path");
  {
    Session s;
    s.GoToState(4);
    s.OpenDS();
    // A family that refuses and one that adjusts.
    EXPECT_EQ(pelmo::test::Outcome([&] { s.source.SetJobControl(99); }), pelmo::test::kRefused);
    EXPECT_EQ(pelmo::test::Outcome([&] { s.source.SetIXResolution(299.0f); }), pelmo::test::kAdjusted);
  }
  std::ifstream in(win32::MapPath(GetDebugTracePath()), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  DebugTraceTerm();
  std::string log = text.str();
  EXPECT_NE(log.find("DS: Operation Control/Identity/OpenDS\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\n** Calling Application Information **\nManufacturer: App Maker\nProductFamily: App Family\n"
                     "ProductName:  Test Application\nTWAIN Revision Supported: 2.2\nApplication Version: 3.2\n"
                     "Application info string: app info\n\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Data Source ID: Test Scanner.\nData Source Version: 1.5.\n"), std::string::npos);
  EXPECT_NE(log.find("DS: Success.\n\n"), std::string::npos);
  std::regex failure(
      "Corvane DS: Failure Exception, ConditionCode 11, File [^,]*datasource\\.cpp, Function "
      "Corvane::CTWAINDataSource::DispatchIdentityMessage, Line [0-9]+\n");
  EXPECT_TRUE(std::regex_search(log, failure)) << log;
  // The families belong to the class: their lines name the framework's header.
  std::regex family(
      "Corvane DS: Failure Exception, ConditionCode 10, File [^,]*/CorvaneDataSource\\.h, Function "
      "Corvane::CTWAINDataSource::SetJobControl, Line [0-9]+\n");
  EXPECT_TRUE(std::regex_search(log, family)) << log;
  std::regex adjusted(
      "Corvane DS: Check Status Exception, ConditionCode 10, File [^,]*/CorvaneDataSource\\.h, Function "
      "Corvane::CTWAINDataSource::SetIXResolution, Line [0-9]+\n");
  EXPECT_TRUE(std::regex_search(log, adjusted)) << log;
  EXPECT_NE(log.find("DS: Operation exception caught, return code \"TWAIN operation failed.\", condition code "
                     "\"Command out of expected sequence.\".\n"),
            std::string::npos);
}

TEST_F(Protocol, InitializeCompletesTheIdentity) {
  FakeDataSource source;
  source.Initialize(nullptr);
  TW_IDENTITY identity = source.GetOwnIdentity();
  EXPECT_EQ(+identity.Id, 0u);
  EXPECT_EQ(identity.ProtocolMajor, 2);
  EXPECT_EQ(identity.ProtocolMinor, 0);
  EXPECT_EQ(GetIdentityManufacturer(identity), "Test Maker");
  std::string help = source.GetHelpFilePath();
  ASSERT_GE(help.size(), 4u);
  EXPECT_EQ(help.substr(help.size() - 4), ".HLP");
}

}  // namespace
