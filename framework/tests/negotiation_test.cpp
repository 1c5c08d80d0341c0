// Selecting and constraining values, unit conversions, and the answers the capability setters
// give: an adjusted value TWRC_CHECKSTATUS with TWCC_BADVALUE, a refused one TWRC_FAILURE.
#include <gtest/gtest.h>

#include "fake_device.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::Session;

namespace {

CTWAINOneValue U16(TW_UINT32 v) { return CTWAINOneValue(v, TWTY_UINT16); }
CTWAINOneValue U32(TW_UINT32 v) { return CTWAINOneValue(v, TWTY_UINT32); }
CTWAINOneValue Fix(float v) { return CTWAINOneValue(v); }

CTWAINEnumeration List16(std::initializer_list<TW_UINT32> values, TW_UINT32 current = 0, TW_UINT32 def = 0) {
  CTWAINEnumeration e;
  for (TW_UINT32 v : values) e.AddValue(U16(v));
  e.SetCurrentIndex(current);
  e.SetDefaultIndex(def);
  return e;
}

std::vector<TW_UINT32> Values(const CTWAINArray& list) {
  std::vector<TW_UINT32> values;
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) values.push_back(list.GetAt(i).GetValue());
  return values;
}

CTWAINRange Range16(TW_UINT32 lo, TW_UINT32 hi, TW_UINT32 step, TW_UINT32 current, TW_UINT32 def) {
  CTWAINRange r;
  r.Set(U16(lo), U16(hi), U16(step), U16(current), U16(def));
  return r;
}

TEST(Selection, NearestMemberOfAnEnumeration) {
  struct Case {
    CTWAINOneValue request;
    bool result, adjusted;
    TW_UINT32 current;
  } cases[] = {{U16(150), true, false, 150}, {U16(160), true, true, 150}, {U16(125), true, true, 100},
               {U16(50), false, false, 75},  {U16(400), false, false, 75}, {U32(150), false, false, 75}};
  for (const auto& c : cases) {
    CTWAINEnumeration e = List16({75, 100, 150, 200, 300});
    bool adjusted = false;
    EXPECT_EQ(e.SelectValue(c.request, adjusted), c.result) << c.request.GetValue();
    EXPECT_EQ(adjusted, c.adjusted) << c.request.GetValue();
    EXPECT_EQ(e.GetCurrentValue().GetValue(), c.current) << c.request.GetValue();
  }
  CTWAINEnumeration empty;
  bool adjusted = false;
  EXPECT_FALSE(empty.SelectValue(U16(1), adjusted));
  CTWAINEnumeration texts;
  texts.AddValue(CTWAINOneValue(std::string("a"), TWTY_STR32));
  EXPECT_FALSE(texts.SelectValue(CTWAINOneValue(std::string("b"), TWTY_STR32), adjusted));
}

TEST(Selection, NearestGridValueOfARange) {
  struct Case {
    CTWAINRange range;
    CTWAINOneValue request;
    bool result, adjusted;
    float current;
  } cases[] = {
      {CTWAINRange(50, 600, 1, 300, 300), Fix(150.0f), true, false, 150.0f},
      {CTWAINRange(50, 600, 1, 300, 300), Fix(150.4f), true, true, 150.0f},
      {CTWAINRange(50, 600, 1, 300, 300), Fix(150.5f), true, true, 150.0f},
      {CTWAINRange(50, 600, 1, 300, 300), Fix(150.6f), true, true, 151.0f},
      {CTWAINRange(50, 600, 1, 300, 300), Fix(601.0f), false, false, 300.0f},
      {CTWAINRange(50, 600, 1, 300, 300), U32(150), false, false, 300.0f},
      // A range without a step, or with a backward one, has no grid to choose from.
      {CTWAINRange(50, 600, 0, 300, 300), Fix(150.0f), false, false, 300.0f},
      {CTWAINRange(50, 600, -1, 300, 300), Fix(150.5f), false, false, 300.0f},
  };
  for (auto c : cases) {
    bool adjusted = false;
    EXPECT_EQ(c.range.SelectValue(c.request, adjusted), c.result) << c.request.GetFloat();
    EXPECT_EQ(adjusted, c.adjusted) << c.request.GetFloat();
    EXPECT_FLOAT_EQ(c.range.GetCurrentValue().GetFloat(), c.current) << c.request.GetFloat();
  }
  CTWAINRange odd;
  odd.Set(U32(0), U32(11), U32(4), U32(0), U32(0));
  bool adjusted = false;
  // The upper grid member 12 lies past the maximum: the lower one is taken, never a value
  // outside the range.
  EXPECT_TRUE(odd.SelectValue(U32(11), adjusted));
  EXPECT_TRUE(adjusted);
  EXPECT_EQ(odd.GetCurrentValue().GetValue(), 8u);
  CTWAINRange tenths;
  tenths.Set(U32(0), U32(98), U32(10), U32(0), U32(0));
  EXPECT_TRUE(tenths.SelectValue(U32(97), adjusted));
  EXPECT_TRUE(adjusted);
  EXPECT_EQ(tenths.GetCurrentValue().GetValue(), 90u);
  EXPECT_TRUE(tenths.SelectValue(U32(94), adjusted));
  EXPECT_EQ(tenths.GetCurrentValue().GetValue(), 90u);
}

TEST(Selection, SelectOrAddFromTheAllowedList) {
  CTWAINEnumeration e = List16({0});
  CTWAINArray allowed = List16({0, 1}).GetArray();
  EXPECT_TRUE(e.SelectOrAdd(U16(1), allowed, true));
  EXPECT_EQ(Values(e), (std::vector<TW_UINT32>{0, 1}));
  EXPECT_EQ(e.GetCurrentIndex(), 1u);
  EXPECT_FALSE(e.SelectOrAdd(U16(2), allowed, true));
  CTWAINEnumeration f = List16({0});
  EXPECT_FALSE(f.SelectOrAdd(U16(1), allowed, false));
}

TEST(Constraint, IntersectionAndEnumerations) {
  CTWAINArray out;
  EXPECT_FALSE(out.AssignIntersection(List16({1, 4, 2, 1}).GetArray(), List16({1, 2, 3}).GetArray()));
  EXPECT_EQ(Values(out), (std::vector<TW_UINT32>{1, 2}));

  struct Case {
    const char* name;
    CTWAINEnumeration start, request;
    std::vector<TW_UINT32> allowed;
    bool result;
    std::vector<TW_UINT32> list;
    TW_UINT32 current, def;
  } cases[] = {
      {"refused current, old current gone", List16({1, 2, 3}, 2, 0), List16({2, 4}, 1, 0), {1, 2, 3}, false, {2}, 0, 0},
      {"all allowed", List16({1, 2, 3}, 0, 0), List16({3, 1}, 0, 1), {1, 2, 3}, true, {3, 1}, 0, 1},
      {"request's default refused, old default kept", List16({1, 2, 3}, 1, 1), List16({2, 3, 9}, 1, 2), {1, 2, 3},
       false, {2, 3}, 1, 0},
      {"index past the request", List16({1}, 0, 0), List16({1, 2}, 5, 0), {1, 2}, false, {1, 2}, 0, 0},
      {"nothing allowed", List16({1}, 0, 0), List16({1}, 0, 0), {}, false, {}, 0, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    CTWAINEnumeration allowed;
    for (TW_UINT32 v : c.allowed) allowed.AddValue(U16(v));
    EXPECT_EQ(c.start.Constrain(c.request, allowed), c.result);
    EXPECT_EQ(Values(c.start), c.list);
    EXPECT_EQ(c.start.GetCurrentIndex(), c.current);
    EXPECT_EQ(c.start.GetDefaultIndex(), c.def);
  }
}

TEST(Constraint, EnumerationByARange) {
  CTWAINArray allowed = List16({75, 100, 150, 200, 300, 600}).GetArray();
  struct Case {
    const char* name;
    CTWAINRange request;
    bool result;
    std::vector<TW_UINT32> list;
    TW_UINT32 current;
  } cases[] = {
      {"step 100", Range16(100, 300, 100, 200, 100), true, {100, 200, 300}, 1},
      {"step 50 refuses 250", Range16(100, 300, 50, 100, 100), false, {100, 150, 200, 300}, 0},
      {"no step", Range16(100, 300, 0, 100, 100), false, {}, 0},
      {"current outside", Range16(100, 300, 100, 400, 100), false, {}, 0},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    CTWAINEnumeration e = List16({75, 150}, 1, 0);
    EXPECT_EQ(e.ConstrainToRange(c.request, allowed), c.result);
    EXPECT_EQ(Values(e), c.list);
    EXPECT_EQ(e.GetCurrentIndex(), c.current);
  }
  // A backward step or a grid of billions of values is refused at once, never walked.
  CTWAINEnumeration e;
  e.AddValue(Fix(1.0f), true, true);
  CTWAINEnumeration fixAllowed = e;
  CTWAINRange backward;
  backward.Set(Fix(1.0f), Fix(30000.0f), Fix(-1.0f), Fix(1.0f), Fix(1.0f));
  EXPECT_FALSE(e.ConstrainToRange(backward, fixAllowed));
  EXPECT_TRUE(e.IsEmpty());
  e = fixAllowed;
  CTWAINRange fine;
  fine.Set(Fix(0.0f), Fix(30000.0f), CTWAINOneValue::FromInteger(1, TWTY_FIX32), Fix(1.0f), Fix(1.0f));
  EXPECT_FALSE(e.ConstrainToRange(fine, fixAllowed));
  // Types must agree.
  e = fixAllowed;
  EXPECT_FALSE(e.ConstrainToRange(Range16(1, 2, 1, 1, 1), fixAllowed));
  EXPECT_TRUE(e.IsEmpty());
}

TEST(Constraint, AnEnumerationOfThousandsOfValuesByARange) {
  // A list in no order, with repeats: the result holds each allowed grid value once, in order.
  CTWAINArray list;
  for (TW_UINT32 i = 0; i < 15000; ++i) list.Add(U16((i * 7919) % 15000));
  list.Add(U16(42));
  CTWAINEnumeration e = List16({1}, 0, 0);
  EXPECT_TRUE(e.ConstrainToRange(Range16(0, 14999, 1, 7, 3), list));
  ASSERT_EQ(e.GetSize(), 15000u);
  for (TW_UINT32 i = 0; i < e.GetSize(); ++i) ASSERT_EQ(e.GetAt(i), U16(i));
  EXPECT_EQ(e.GetCurrentIndex(), 7u);
  EXPECT_EQ(e.GetDefaultIndex(), 3u);
  // A grid of every third value takes those, and says that the rest of the grid was not there.
  e = List16({1}, 0, 0);
  EXPECT_TRUE(e.ConstrainToRange(Range16(0, 14997, 3, 0, 0), list));
  EXPECT_EQ(e.GetSize(), 5000u);
  e = List16({1}, 0, 0);
  EXPECT_FALSE(e.ConstrainToRange(Range16(0, 15002, 3, 0, 0), list));
  EXPECT_EQ(e.GetSize(), 5000u);
}

TEST(Constraint, Ranges) {
  CTWAINRange allowed = Range16(0, 100, 10, 50, 50);
  struct Case {
    const char* name;
    CTWAINRange request;
    bool result;
    TW_UINT32 min, def;
  } cases[] = {
      {"fits", Range16(20, 80, 10, 30, 40), true, 20, 40},
      {"default off the grid: old default kept", Range16(20, 80, 20, 40, 50), true, 20, 50},
      {"default outside the request: old default kept", Range16(60, 80, 10, 70, 95), true, 60, 50},
      {"no step", Range16(20, 80, 0, 30, 40), false, 10, 50},
      {"current outside", Range16(20, 80, 10, 90, 40), false, 10, 50},
      {"minimum plus step not allowed", Range16(20, 80, 5, 30, 40), false, 10, 50},
      {"maximum outside", Range16(20, 120, 10, 30, 40), false, 10, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTWAINRange range = Range16(10, 90, 10, 50, 50);
    EXPECT_EQ(range.Constrain(c.request, allowed), c.result);
    EXPECT_EQ(range.GetMinValue().GetValue(), c.min);
    EXPECT_EQ(range.GetDefaultValue().GetValue(), c.def);
  }
  // Neither the request nor the range as it stands holds the default: the minimum.
  CTWAINRange offGrid;
  offGrid.Set(U16(10), U16(90), U16(10), U16(50), U16(55));
  EXPECT_TRUE(offGrid.Constrain(Range16(60, 80, 10, 70, 95), allowed));
  EXPECT_EQ(offGrid.GetDefaultValue().GetValue(), 60u);
  CTWAINRange fix(0, 1, 1, 0, 0);
  EXPECT_FALSE(fix.Constrain(Range16(0, 1, 1, 0, 0), allowed));  // types differ
}

TEST(Units, LengthsFramesRangesAndLists) {
  struct Case {
    float value;
    TW_UINT16 from, to;
    float resolution, result;
  } cases[] = {{1, TWUN_INCHES, TWUN_MILLIMETERS, 0, 25.4f}, {1, TWUN_INCHES, TWUN_PIXELS, 300, 300},
               {254, TWUN_MILLIMETERS, TWUN_CENTIMETERS, 0, 25.4f}, {600, TWUN_PIXELS, TWUN_INCHES, 300, 2},
               {7, TWUN_PICAS, TWUN_INCHES, 0, 7},              {5, TWUN_POINTS, TWUN_POINTS, 0, 5}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ConvertUnits(c.value, c.from, c.to, c.resolution), c.result);

  TW_FRAME inches, pixels;
  MakeFrame(inches, 1, 2, 3, 4);
  ConvertFrameUnits(inches, pixels, TWUN_INCHES, TWUN_PIXELS, 100, 200);
  EXPECT_FLOAT_EQ(FIX32ToFloat(pixels.Left), 100);
  EXPECT_FLOAT_EQ(FIX32ToFloat(pixels.Top), 400);
  EXPECT_FLOAT_EQ(FIX32ToFloat(pixels.Right), 300);
  EXPECT_FLOAT_EQ(FIX32ToFloat(pixels.Bottom), 800);

  CTWAINRange range(1, 10, 1, 2, 3), mm;
  range.ConvertUnits(mm, TWUN_INCHES, TWUN_MILLIMETERS, 0);
  EXPECT_NEAR(mm.GetStepValue().GetFloat(), 25.4f, 1e-4);
  EXPECT_NEAR(mm.GetDefaultValue().GetFloat(), 76.2f, 1e-4);
  EXPECT_THROW(Range16(1, 2, 1, 1, 1).ConvertUnits(mm, TWUN_INCHES, TWUN_INCHES, 0), CTWAINRangeException);

  CTWAINEnumeration dpi;
  dpi.AddValue(U16(100));
  dpi.AddValue(Fix(100.0f));
  dpi.AddValue(U16(300), true, false);
  CTWAINEnumeration out;
  ConvertEnumerationUnits(dpi, out, TWUN_INCHES, TWUN_CENTIMETERS, 0);
  ASSERT_EQ(out.GetSize(), 2u);  // 100 and 100.0 become one TW_FIX32 item
  EXPECT_EQ(out.GetAt(0).GetItemType(), TWTY_FIX32);
  EXPECT_NEAR(out.GetCurrentValue().GetFloat(), 762.0f, 1e-3);
}

class SetterAnswers : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

TEST_F(SetterAnswers, AdjustedRefusedAndAccepted) {
  struct Case {
    const char* name;
    TW_UINT16 cap;
    CTWAINContainer value;
    TW_UINT16 rc, condition;
  } cases[] = {
      {"resolution accepted", ICAP_XRESOLUTION, CTWAINContainer(Fix(300)), TWRC_SUCCESS, 0},
      {"resolution adjusted", ICAP_XRESOLUTION, CTWAINContainer(Fix(260)), TWRC_CHECKSTATUS, TWCC_BADVALUE},
      {"resolution refused", ICAP_XRESOLUTION, CTWAINContainer(Fix(900)), TWRC_FAILURE, TWCC_BADVALUE},
      {"pixel type accepted", ICAP_PIXELTYPE, CTWAINContainer(U16(TWPT_RGB)), TWRC_SUCCESS, 0},
      {"pixel type nearest", ICAP_PIXELTYPE, CTWAINContainer(U16(TWPT_PALETTE)), TWRC_FAILURE, TWCC_BADVALUE},
      {"pixel types narrowed", ICAP_PIXELTYPE, CTWAINContainer(List16({TWPT_GRAY, TWPT_CMYK}, 0, 0)),
       TWRC_CHECKSTATUS, TWCC_BADVALUE},
      {"pixel types refused", ICAP_PIXELTYPE, CTWAINContainer(List16({TWPT_CMYK}, 0, 0)), TWRC_FAILURE,
       TWCC_BADVALUE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    s.GoToState(4);
    TW_CAPABILITY capability{c.cap, static_cast<TW_UINT16>(c.value.GetKind()), s.AppHandle(c.value)};
    EXPECT_EQ(s.Capability(MSG_SET, capability), c.rc);
    EXPECT_EQ(s.Condition(), c.condition);
  }
}

}  // namespace
