// DG_CONTROL / DAT_CAPABILITY through DS_Entry: the support, state and mask checks, the answers
// of every family shape in real TW_CAPABILITY handles, MSG_RESETALL and the query masks.
#include <gtest/gtest.h>

#include "fake_device.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::Session;

namespace {

class Dispatch : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

// The container of a Get-type answer.
CTWAINContainer Answer(const TW_CAPABILITY& capability) {
  CTWAINContainer container;
  container.FromTWAINHandle(capability.hContainer, capability.ConType);
  return container;
}

CTWAINOneValue U16(TW_UINT32 v) { return CTWAINOneValue(v, TWTY_UINT16); }

struct Request {
  TW_UINT16 rc = 0;
  TW_UINT16 condition = 0;
  CTWAINContainer answer;
};

// Sends one capability message; `value` is the container of a MSG_SET.
Request Send(Session& s, TW_UINT16 msg, TW_UINT16 cap, const CTWAINContainer* value = nullptr) {
  TW_CAPABILITY capability{cap, 0, nullptr};
  if (value != nullptr) {
    capability.ConType = static_cast<TW_UINT16>(value->GetKind());
    capability.hContainer = s.AppHandle(*value);
  }
  Request r;
  TW_HANDLE sent = capability.hContainer;
  r.rc = s.Capability(msg, capability);
  r.condition = s.Condition();
  TW_HANDLE got = capability.hContainer;
  if (r.rc == TWRC_SUCCESS && msg != MSG_SET && got != nullptr && got != sent) r.answer = Answer(capability);
  return r;
}

TEST_F(Dispatch, ChecksBeforeTheFamilies) {
  struct Case {
    const char* name;
    TW_INT32 state;
    std::vector<TW_UINT16> extended;
    TW_UINT16 msg, cap;
    TW_UINT16 rc, condition;
  } cases[] = {
      {"unlisted get", 4, {}, MSG_GET, CAP_AUTOFEED, TWRC_FAILURE, TWCC_CAPUNSUPPORTED},
      {"unlisted query", 4, {}, MSG_QUERYSUPPORT, CAP_AUTOFEED, TWRC_SUCCESS, 0},
      {"unlisted get-first", 4, {}, MSG_GETFIRST, CAP_AUTOFEED, TWRC_FAILURE, TWCC_CAPUNSUPPORTED},
      {"listed get-first", 4, {}, MSG_GETFIRST, ICAP_PIXELTYPE, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"listed unknown message", 4, {}, 0x0042, ICAP_PIXELTYPE, TWRC_FAILURE, TWCC_BADPROTOCOL},
      {"read-only set", 4, {}, MSG_SET, CAP_AUTHOR, TWRC_FAILURE, TWCC_CAPBADOPERATION},
      {"read-only reset", 4, {}, MSG_RESET, ICAP_PHYSICALWIDTH, TWRC_FAILURE, TWCC_CAPBADOPERATION},
      {"get when enabled", 5, {}, MSG_GET, ICAP_PIXELTYPE, TWRC_SUCCESS, 0},
      {"set when enabled", 5, {}, MSG_SET, ICAP_PIXELTYPE, TWRC_FAILURE, TWCC_SEQERROR},
      {"reset when transferring", 6, {}, MSG_RESET, ICAP_PIXELTYPE, TWRC_FAILURE, TWCC_SEQERROR},
      {"set when enabled, offered by the extended caps", 5, {ICAP_PIXELTYPE}, MSG_SET, ICAP_PIXELTYPE, TWRC_SUCCESS, 0},
      {"set when enabled, not offered", 5, {ICAP_UNITS}, MSG_SET, ICAP_PIXELTYPE, TWRC_FAILURE, TWCC_SEQERROR},
      {"listed id without a family", 4, {}, MSG_GET, 0x8999, TWRC_FAILURE, TWCC_CAPUNSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.source.script.extendedCaps = c.extended;
    s.source.script.extraCaps = {0x8999};
    s.GoToState(c.state);
    CTWAINContainer value(U16(TWPT_BW));
    Request r = Send(s, c.msg, c.cap, c.msg == MSG_SET ? &value : nullptr);
    EXPECT_EQ(r.rc, c.rc);
    EXPECT_EQ(r.condition, c.condition);
    if (c.msg == MSG_QUERYSUPPORT) {
      EXPECT_EQ(r.answer.GetOneValue().GetItemType(), TWTY_INT32);
      EXPECT_EQ(r.answer.GetOneValue().GetValue(), 0u);
    }
  }
}

TEST_F(Dispatch, StubFamiliesFailByListing) {
  for (bool listed : {false, true}) {
    Session s;
    if (listed) s.source.script.extraCaps = {ICAP_BRIGHTNESS, CAP_AUTOFEED};
    s.GoToState(4);
    TW_UINT16 expected = listed ? TWCC_CAPBADOPERATION : TWCC_CAPUNSUPPORTED;
    for (TW_UINT16 msg : {MSG_GET, MSG_QUERYSUPPORT}) {
      Request r = Send(s, msg, ICAP_BRIGHTNESS);
      if (!listed && msg == MSG_QUERYSUPPORT) {
        EXPECT_EQ(r.rc, TWRC_SUCCESS);
        continue;
      }
      EXPECT_EQ(r.rc, TWRC_FAILURE);
      EXPECT_EQ(r.condition, expected);
    }
    // Every operation of a stub family fails the same way.
    const std::function<void()> operations[] = {
        [&] { s.source.GetCurrentIBrightness(); }, [&] { s.source.SetIBrightness(1.0f); },
        [&] { s.source.ResetIBrightness(); },      [&] { s.source.SetAutoFeed(true); },
        [&] { s.source.QuerySupportAutoFeed(); },  [&] { s.source.GetAvailableAutoFeed(); }};
    for (const auto& op : operations) {
      try {
        op();
        ADD_FAILURE() << "no failure";
      } catch (const CTWAINFailureException& e) {
        EXPECT_EQ(e.GetConditionCode(), expected);
      }
    }
  }
}

TEST_F(Dispatch, TwoListFamilyAnswers) {
  Session s;
  s.GoToState(4);
  Request get = Send(s, MSG_GET, ICAP_PIXELTYPE);
  ASSERT_EQ(get.rc, TWRC_SUCCESS);
  ASSERT_EQ(get.answer.GetKind(), TWON_ENUMERATION);
  EXPECT_EQ(get.answer.GetArray().GetSize(), 3u);
  EXPECT_EQ(get.answer.GetArray().GetAt(0).GetItemType(), TWTY_UINT16);

  CTWAINContainer gray(U16(TWPT_GRAY));
  EXPECT_EQ(Send(s, MSG_SET, ICAP_PIXELTYPE, &gray).rc, TWRC_SUCCESS);
  Request current = Send(s, MSG_GETCURRENT, ICAP_PIXELTYPE);
  EXPECT_EQ(current.answer.GetKind(), TWON_ONEVALUE);
  EXPECT_EQ(current.answer.GetOneValue().GetValue(), TWPT_GRAY);
  EXPECT_EQ(Send(s, MSG_GETDEFAULT, ICAP_PIXELTYPE).answer.GetOneValue().GetValue(), TWPT_BW);
  // The bit depth follows the pixel type: each keeps its own.
  CTWAINContainer four(U16(4));
  EXPECT_EQ(Send(s, MSG_SET, ICAP_BITDEPTH, &four).rc, TWRC_SUCCESS);
  CTWAINContainer bw(U16(TWPT_BW));
  Send(s, MSG_SET, ICAP_PIXELTYPE, &bw);
  EXPECT_EQ(Send(s, MSG_GETCURRENT, ICAP_BITDEPTH).answer.GetOneValue().GetValue(), 1u);
  Send(s, MSG_SET, ICAP_PIXELTYPE, &gray);
  EXPECT_EQ(Send(s, MSG_GETCURRENT, ICAP_BITDEPTH).answer.GetOneValue().GetValue(), 4u);
  Request reset = Send(s, MSG_RESET, ICAP_PIXELTYPE);
  EXPECT_EQ(reset.answer.GetOneValue().GetValue(), TWPT_BW);
  EXPECT_EQ(s.source.GetCurrentIPixelType(), TWPT_BW);
  // A container kind the capability does not take.
  CTWAINContainer range(CTWAINRange(1, 2, 1, 1, 1));
  Request wrong = Send(s, MSG_SET, ICAP_PIXELTYPE, &range);
  EXPECT_EQ(wrong.rc, TWRC_FAILURE);
  EXPECT_EQ(wrong.condition, TWCC_BADVALUE);
}

TEST_F(Dispatch, SingleListAndScalarFamilies) {
  Session s;
  s.source.script.extraCaps = {CAP_MAXBATCHBUFFERS, ICAP_BARCODESEARCHPRIORITIES};
  s.GoToState(4);
  // Single list: the value must be in it.
  CTWAINContainer one(U16(1));
  Request refused = Send(s, MSG_SET, CAP_JOBCONTROL, &one);
  EXPECT_EQ(refused.rc, TWRC_FAILURE);
  EXPECT_EQ(refused.condition, TWCC_BADVALUE);
  CTWAINEnumeration list;
  list.AddValue(U16(0), true, true);
  CTWAINContainer asList(list);
  Request notOne = Send(s, MSG_SET, CAP_JOBCONTROL, &asList);  // read as a one-value: a container error
  EXPECT_EQ(notOne.rc, TWRC_FAILURE);
  EXPECT_EQ(notOne.condition, TWCC_BUMMER);
  // The pixel flavor takes the current item of an enumeration.
  CTWAINContainer vanilla(list);
  EXPECT_EQ(Send(s, MSG_SET, ICAP_PIXELFLAVOR, &vanilla).rc, TWRC_SUCCESS);

  // One value: the transfer count.
  Request count = Send(s, MSG_GET, CAP_XFERCOUNT);
  EXPECT_EQ(count.answer.GetOneValue().GetItemType(), TWTY_INT16);
  EXPECT_EQ(count.answer.GetOneValue().GetInteger(), -1);
  CTWAINContainer five(CTWAINOneValue(5u, TWTY_INT16));
  EXPECT_EQ(Send(s, MSG_SET, CAP_XFERCOUNT, &five).rc, TWRC_SUCCESS);
  EXPECT_EQ(Send(s, MSG_GETCURRENT, CAP_XFERCOUNT).answer.GetOneValue().GetInteger(), 5);
  EXPECT_EQ(Send(s, MSG_RESET, CAP_XFERCOUNT).answer.GetOneValue().GetInteger(), -1);

  // Range: the batch buffers.
  CTWAINRange batch;
  batch.Set(CTWAINOneValue(1u, TWTY_UINT32), CTWAINOneValue(50u, TWTY_UINT32), CTWAINOneValue(1u, TWTY_UINT32),
            CTWAINOneValue(10u, TWTY_UINT32), CTWAINOneValue(10u, TWTY_UINT32));
  CTWAINContainer asRange(batch);
  EXPECT_EQ(Send(s, MSG_SET, CAP_MAXBATCHBUFFERS, &asRange).rc, TWRC_SUCCESS);
  Request available = Send(s, MSG_GET, CAP_MAXBATCHBUFFERS);
  ASSERT_EQ(available.answer.GetKind(), TWON_RANGE);
  EXPECT_EQ(available.answer.GetRange().GetMaxValue().GetValue(), 50u);
  CTWAINContainer hundred(CTWAINOneValue(100u, TWTY_UINT32));
  EXPECT_EQ(Send(s, MSG_SET, CAP_MAXBATCHBUFFERS, &hundred).rc, TWRC_SUCCESS);  // not checked against the range
  EXPECT_EQ(Send(s, MSG_GETCURRENT, CAP_MAXBATCHBUFFERS).answer.GetOneValue().GetValue(), 100u);
  EXPECT_EQ(Send(s, MSG_SET, CAP_MAXBATCHBUFFERS, &asList).condition, TWCC_BADVALUE);

  // Array: the bar-code search priorities.
  CTWAINArray priorities;
  priorities.Add(CTWAINOneValue(4u, TWTY_UINT16));
  priorities.Add(CTWAINOneValue(2u, TWTY_UINT16));
  CTWAINContainer asArray(priorities);
  EXPECT_EQ(Send(s, MSG_SET, ICAP_BARCODESEARCHPRIORITIES, &asArray).rc, TWRC_SUCCESS);
  Request got = Send(s, MSG_GETCURRENT, ICAP_BARCODESEARCHPRIORITIES);
  ASSERT_EQ(got.answer.GetKind(), TWON_ARRAY);
  EXPECT_EQ(got.answer.GetArray().GetSize(), 2u);
  EXPECT_EQ(Send(s, MSG_RESET, ICAP_BARCODESEARCHPRIORITIES).answer.GetArray().GetSize(), 0u);
}

TEST_F(Dispatch, ReadOnlyAnswers) {
  Session s;
  s.GoToState(4);
  Request author = Send(s, MSG_GETDEFAULT, CAP_AUTHOR);
  EXPECT_EQ(author.answer.GetOneValue().GetItemType(), TWTY_STR128);
  EXPECT_EQ(author.answer.GetOneValue().GetString(), "Test Maker Test Scanner");
  Request caps = Send(s, MSG_GET, CAP_SUPPORTEDCAPS);
  ASSERT_EQ(caps.answer.GetKind(), TWON_ARRAY);
  EXPECT_EQ(caps.answer.GetArray().GetSize(), 26u);
  EXPECT_TRUE(caps.answer.GetArray().Contains(U16(CAP_SUPPORTEDCAPS)));
  Request width = Send(s, MSG_GETCURRENT, ICAP_PHYSICALWIDTH);
  EXPECT_EQ(width.answer.GetOneValue().GetItemType(), TWTY_FIX32);
  EXPECT_FLOAT_EQ(width.answer.GetOneValue().GetFloat(), 8.5f);
  EXPECT_EQ(Send(s, MSG_GET, CAP_TIMEDATE).answer.GetOneValue().GetItemType(), TWTY_STR32);
}

TEST_F(Dispatch, VersionDependentTruthValues) {
  for (bool twain2 : {true, false}) {
    SCOPED_TRACE(twain2);
    Session s;
    if (!twain2) s.app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    s.source.script.extraCaps = {CAP_THUMBNAILSENABLED, CAP_TIFFMULTIPAGE};
    s.GoToState(4);
    Request ui = Send(s, MSG_GET, CAP_UICONTROLLABLE);
    Request online = Send(s, MSG_GET, CAP_DEVICEONLINE);
    Request thumbs = Send(s, MSG_GET, CAP_THUMBNAILSENABLED);
    if (twain2) {
      ASSERT_EQ(ui.answer.GetKind(), TWON_ENUMERATION);
      EXPECT_EQ(ui.answer.GetArray().GetSize(), 1u);
      EXPECT_EQ(ui.answer.GetEnumeration().GetCurrentValue().GetValue(), 1u);
      ASSERT_EQ(online.answer.GetKind(), TWON_ENUMERATION);
      EXPECT_EQ(online.answer.GetEnumeration().GetCurrentIndex(), 1u);
      EXPECT_EQ(thumbs.answer.GetKind(), TWON_ENUMERATION);
    } else {
      EXPECT_EQ(ui.answer.GetOneValue().GetItemType(), TWTY_BOOL);
      EXPECT_EQ(online.answer.GetOneValue().GetValue(), 1u);
      EXPECT_EQ(thumbs.answer.GetOneValue().GetValue(), 0u);
    }
    Request multipage = Send(s, MSG_GETCURRENT, CAP_TIFFMULTIPAGE);
    EXPECT_EQ(multipage.answer.GetOneValue().GetItemType(), TWTY_BOOL);
    CTWAINContainer on(CTWAINOneValue(1u, TWTY_BOOL));
    Request refused = Send(s, MSG_SET, CAP_TIFFMULTIPAGE, &on);  // the default list holds FALSE only
    EXPECT_EQ(refused.rc, TWRC_FAILURE);
    EXPECT_EQ(refused.condition, TWCC_BADVALUE);
  }
}

TEST_F(Dispatch, TruthValuesKeepTheLowByte) {
  // A truth-value family keeps only the low byte of the value it is given.
  struct Case {
    TW_UINT32 given;
    TW_UINT32 current;
  } cases[] = {{0, 0}, {1, 1}, {0x100, 0}, {0x101, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.given);
    Session s;
    s.source.script.extraCaps = {CAP_TIFFMULTIPAGE};
    s.source.script.multipageTIFF = true;
    s.GoToState(4);
    // Start from the other value, so that the set is seen to change it.
    CTWAINContainer other(CTWAINOneValue(c.current == 0 ? 1u : 0u, TWTY_BOOL));
    ASSERT_EQ(Send(s, MSG_SET, CAP_TIFFMULTIPAGE, &other).rc, TWRC_SUCCESS);
    CTWAINContainer value(CTWAINOneValue(c.given, TWTY_BOOL));
    Request set = Send(s, MSG_SET, CAP_TIFFMULTIPAGE, &value);
    EXPECT_EQ(set.rc, TWRC_SUCCESS);
    Request current = Send(s, MSG_GETCURRENT, CAP_TIFFMULTIPAGE);
    ASSERT_EQ(current.answer.GetKind(), TWON_ONEVALUE);
    EXPECT_EQ(current.answer.GetOneValue().GetItemType(), TWTY_BOOL);
    EXPECT_EQ(current.answer.GetOneValue().GetValue(), c.current);
  }
}

TEST_F(Dispatch, RewindPage) {
  {
    Session s;
    s.GoToState(4);
    EXPECT_EQ(Send(s, MSG_GET, CAP_REWINDPAGE).condition, TWCC_CAPUNSUPPORTED);
  }
  Session s;
  s.source.script.extraCaps = {CAP_REWINDPAGE};
  s.GoToState(4);
  Request get = Send(s, MSG_GET, CAP_REWINDPAGE);
  ASSERT_EQ(get.answer.GetKind(), TWON_ENUMERATION);
  EXPECT_EQ(get.answer.GetEnumeration().GetCurrentValue().GetValue(), 0u);
  EXPECT_EQ(Send(s, MSG_QUERYSUPPORT, CAP_REWINDPAGE).answer.GetOneValue().GetValue(), 31u);
  CTWAINContainer no(CTWAINOneValue(0u, TWTY_BOOL)), yes(CTWAINOneValue(1u, TWTY_BOOL));
  EXPECT_EQ(Send(s, MSG_SET, CAP_REWINDPAGE, &no).rc, TWRC_SUCCESS);  // nothing to do
  Request rewind = Send(s, MSG_SET, CAP_REWINDPAGE, &yes);            // the framework cannot rewind
  EXPECT_EQ(rewind.rc, TWRC_FAILURE);
  EXPECT_EQ(rewind.condition, TWCC_CAPBADOPERATION);
}

TEST_F(Dispatch, QueryMasks) {
  Session s;
  s.source.script.extraCaps = {CAP_MAXBATCHBUFFERS, CAP_THUMBNAILSENABLED, ICAP_BARCODESEARCHPRIORITIES,
                               ICAP_SUPPORTEDBARCODETYPES, CAP_DUPLEX, CAP_FEEDERALIGNMENT, CAP_ENABLEDSUIONLY,
                               CAP_CUSTOMDSDATA, CAP_PRINTERSUFFIX, ICAP_EXTIMAGEINFO};
  s.GoToState(4);
  struct Case {
    TW_UINT16 cap;
    TW_UINT32 mask;
  } cases[] = {{ICAP_PIXELTYPE, 31},       {ICAP_BITDEPTH, 31},          {ICAP_UNITS, 31},
               {ICAP_XFERMECH, 31},        {CAP_JOBCONTROL, 31},         {ICAP_BITORDER, 31},
               {CAP_XFERCOUNT, 31},        {ICAP_MAXFRAMES, 31},         {CAP_MAXBATCHBUFFERS, 31},
               {CAP_THUMBNAILSENABLED, 31}, {ICAP_BARCODESEARCHPRIORITIES, 31}, {CAP_PRINTERSUFFIX, 31},
               {CAP_AUTHOR, 13},           {CAP_SUPPORTEDCAPS, 13},      {CAP_TIMEDATE, 13},
               {CAP_UICONTROLLABLE, 13},   {CAP_DEVICEONLINE, 13},       {ICAP_PHYSICALWIDTH, 13},
               {ICAP_MINIMUMHEIGHT, 13},   {ICAP_SUPPORTEDBARCODETYPES, 13}, {CAP_DUPLEX, 13},
               {CAP_FEEDERALIGNMENT, 13},  {CAP_ENABLEDSUIONLY, 13},     {CAP_CUSTOMDSDATA, 13},
               {ICAP_EXTIMAGEINFO, 13}};
  for (const auto& c : cases) {
    Request r = Send(s, MSG_QUERYSUPPORT, c.cap);
    ASSERT_EQ(r.rc, TWRC_SUCCESS) << c.cap;
    EXPECT_EQ(r.answer.GetOneValue().GetValue(), c.mask) << c.cap;
  }
}

TEST_F(Dispatch, ResetAll) {
  {
    Session s;
    s.GoToState(5);
    EXPECT_EQ(Send(s, MSG_RESETALL, CAP_SUPPORTEDCAPS).condition, TWCC_SEQERROR);
  }
  {
    Session s;
    s.GoToState(4);
    EXPECT_EQ(Send(s, MSG_RESETALL, ICAP_PIXELTYPE).condition, TWCC_BADVALUE);
    EXPECT_EQ(s.source.resetAllCalls, 0);
  }
  Session s;
  s.GoToState(4);
  s.source.SetIPixelType(TWPT_RGB);
  s.source.SetXferCount(3);
  s.source.SetIXResolution(300.0f);
  size_t before = s.dsm.LiveAllocations();
  TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, 0, nullptr};
  ASSERT_EQ(s.Capability(MSG_RESETALL, capability), TWRC_SUCCESS);
  EXPECT_EQ(s.source.GetCurrentIPixelType(), TWPT_BW);
  EXPECT_EQ(s.source.GetCurrentXferCount(), -1);
  EXPECT_FLOAT_EQ(s.source.GetCurrentIXResolution(), 200.0f);
  EXPECT_EQ(s.source.resetAllCalls, 1);
  EXPECT_EQ(s.dsm.LiveAllocations(), before);  // every answer of the walk was freed
  EXPECT_TRUE(capability.hContainer == nullptr);
}

TEST_F(Dispatch, AnswersThatCannotBeEncoded) {
  Session s;
  s.GoToState(4);
  s.dsm.FailNextAllocations(1);
  TW_CAPABILITY capability{ICAP_PIXELTYPE, 0, nullptr};
  EXPECT_EQ(s.Capability(MSG_GET, capability), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_LOWMEMORY);
  EXPECT_TRUE(capability.hContainer == nullptr);
  // An unreadable MSG_SET container is a bad value, whatever the capability.
  TW_CAPABILITY bad{ICAP_PIXELTYPE, TWON_ONEVALUE, nullptr};
  EXPECT_EQ(s.Capability(MSG_SET, bad), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
}

TEST_F(Dispatch, SupportedListIsBuiltOnce) {
  Session s;
  CTWAINArray list;
  s.source.CTWAINDataSource::InitSupportedCaps(list);
  s.source.CTWAINDataSource::InitSupportedCaps(list);
  EXPECT_EQ(list.GetSize(), 26u);
  EXPECT_EQ(list.GetAt(0).GetValue(), CAP_AUTHOR);
  EXPECT_EQ(list.GetAt(25).GetValue(), ICAP_YRESOLUTION);
}

}  // namespace
