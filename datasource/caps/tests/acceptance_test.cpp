// The acceptance rules the capability families share, as tables of cases, and the width in which
// custom items are read.
#include "caps_fixture.h"

using namespace caps_test;  // the fixture and its helpers

// ---- the acceptance rules ------------------------------------------------------------------------

TEST(AcceptanceRules, OneValueIntoAList) {
  struct Case {
    const char* name;
    CTWAINEnumeration current, defaults;
    CTWAINOneValue value;
    Outcome outcome;
    std::vector<int64_t> list;
    TW_UINT32 index;
  } cases[] = {
      {"exact member",
       List({U16(100), U16(200), U16(300)}),
       List({U16(100), U16(200), U16(300)}),
       U16(200),
       PelmoCaps::kAccepted,
       {100, 200, 300},
       1},
      {"tie goes to the earlier item",
       List({U16(100), U16(200), U16(300)}),
       List({U16(100), U16(200), U16(300)}),
       U16(150),
       PelmoCaps::kAdjusted,
       {100, 200, 300},
       0},
      {"tie in another order",
       List({U16(200), U16(100), U16(300)}),
       List({U16(200), U16(100), U16(300)}),
       U16(150),
       PelmoCaps::kAdjusted,
       {200, 100, 300},
       0},
      {"fixed-point tie",
       List({CTWAINOneValue(75.0f), CTWAINOneValue(100.0f)}),
       List({CTWAINOneValue(75.0f), CTWAINOneValue(100.0f)}),
       CTWAINOneValue(87.5f),
       PelmoCaps::kAdjusted,
       {75 * 65536, 100 * 65536},
       0},
      {"default list lends the value",
       List({Bool(false)}),
       List({Bool(false), Bool(true)}),
       Bool(true),
       PelmoCaps::kAccepted,
       {0, 1},
       1},
      {"outside the span and the defaults",
       List({U16(100), U16(200)}),
       List({U16(100), U16(200)}),
       U16(400),
       PelmoCaps::kRefused,
       {100, 200},
       0},
      {"another item type",
       List({U16(100), U16(200)}),
       List({U16(100), U16(200)}),
       CTWAINOneValue(150.0f),
       PelmoCaps::kRefused,
       {100, 200},
       0},
  };
  for (auto& c : cases) {
    EXPECT_EQ(PelmoCaps::SetListValue(c.current, c.defaults, c.value), c.outcome) << c.name;
    EXPECT_EQ(Values(c.current), c.list) << c.name;
    EXPECT_EQ(c.current.GetCurrentIndex(), c.index) << c.name;
  }
}

TEST(AcceptanceRules, EnumerationIntoAList) {
  const CTWAINEnumeration defaults = List({U16(1), U16(3), U16(5)});
  struct Case {
    const char* name;
    CTWAINEnumeration requested;
    Outcome outcome;
    std::vector<int64_t> list;
    TW_UINT32 current;
  } cases[] = {
      {"every item taken", List({U16(5), U16(1)}, 1, 0), PelmoCaps::kAccepted, {5, 1}, 1},
      {"some items taken", List({U16(3), U16(7)}), PelmoCaps::kAdjusted, {3}, 0},
      {"nothing taken", List({U16(7), U16(9)}), PelmoCaps::kRefused, {1, 3, 5}, 2},
      {"indexes outside the list", List({U16(3), U16(5)}, 4, 4), PelmoCaps::kRefused, {1, 3, 5}, 2},
  };
  for (auto& c : cases) {
    CTWAINEnumeration current = List({U16(1), U16(3), U16(5)}, 2, 1);
    EXPECT_EQ(PelmoCaps::SetListContainer(current, defaults, c.requested), c.outcome) << c.name;
    EXPECT_EQ(Values(current), c.list) << c.name;
    EXPECT_EQ(current.GetCurrentIndex(), c.current) << c.name;
  }
}

TEST(AcceptanceRules, OneValueIntoARange) {
  struct Case {
    float minimum, maximum, step, value;
    Outcome outcome;
    float current;
  } cases[] = {
      {0, 100, 10, 40, PelmoCaps::kAccepted, 40},
      {0, 100, 10, 45, PelmoCaps::kAdjusted, 40},
      {0, 100, 10, 46, PelmoCaps::kAdjusted, 50},
      {0, 100, 10, 100, PelmoCaps::kAccepted, 100},
      {0, 100, 10, 101, PelmoCaps::kRefused, 20},
      {0, 100, 10, -1, PelmoCaps::kRefused, 20},
      // The grid's next member (100) lies past the maximum: the lower one is taken.
      {0, 98, 10, 97, PelmoCaps::kAdjusted, 90},
  };
  for (const auto& c : cases) {
    CTWAINRange range(c.minimum, c.maximum, c.step, 20, 20);
    EXPECT_EQ(PelmoCaps::SetRangeValue(range, CTWAINOneValue(c.value)), c.outcome) << c.value;
    EXPECT_FLOAT_EQ(range.GetCurrentValue().GetFloat(), c.current) << c.value;
  }
}

TEST(AcceptanceRules, RangeIntoARange) {
  const CTWAINRange defaults(0, 100, 10, 20, 20);
  CTWAINRange current = defaults;
  EXPECT_EQ(PelmoCaps::SetRangeContainer(current, defaults, CTWAINRange(10, 90, 10, 50, 50)), PelmoCaps::kAccepted);
  EXPECT_FLOAT_EQ(current.GetMinValue().GetFloat(), 10);
  EXPECT_FLOAT_EQ(current.GetMaxValue().GetFloat(), 90);
  EXPECT_FLOAT_EQ(current.GetCurrentValue().GetFloat(), 50);
  // 5 is not a member of the default range: not taken, the current range stays.
  EXPECT_EQ(PelmoCaps::SetRangeContainer(current, defaults, CTWAINRange(5, 95, 10, 55, 55)), PelmoCaps::kAdjusted);
  EXPECT_FLOAT_EQ(current.GetMinValue().GetFloat(), 10);
  EXPECT_FLOAT_EQ(current.GetCurrentValue().GetFloat(), 50);
}

TEST(AcceptanceRules, Gamma) {
  struct Case {
    float value;
    Outcome outcome;
    float stored;
  } cases[] = {
      {0.1f, PelmoCaps::kAccepted, 0.1f},   {10.0f, PelmoCaps::kAccepted, 10.0f},
      {2.2f, PelmoCaps::kAccepted, 2.2f},   {0.05f, PelmoCaps::kAdjusted, 0.1f},
      {25.0f, PelmoCaps::kAdjusted, 10.0f}, {std::numeric_limits<float>::quiet_NaN(), PelmoCaps::kAdjusted, 3.0f},
  };
  for (const auto& c : cases) {
    float stored = 3.0f;
    EXPECT_EQ(PelmoCaps::SetGammaValue(stored, c.value), c.outcome) << c.value;
    EXPECT_FLOAT_EQ(stored, c.stored) << c.value;
  }
}

TEST(CustomItems, ValuesAreReadInTheirWidth) {
  struct Case {
    TW_UINT32 raw;
    bool asBool;
    TW_UINT8 asByte;
  } cases[] = {{0, false, 0}, {1, true, 1}, {0x100, true, 0}, {0x10000, false, 0}, {0x1FF, true, 0xFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(PelmoCaps::Item<bool>::Read(CTWAINOneValue(c.raw, TWTY_BOOL)), c.asBool) << c.raw;
    EXPECT_EQ(PelmoCaps::Item<TW_UINT8>::Read(CTWAINOneValue(c.raw, TWTY_UINT8)), c.asByte) << c.raw;
  }
}
