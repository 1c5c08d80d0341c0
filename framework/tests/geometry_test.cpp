// The scan geometry: the paper-size table, unit conversions of resolutions and frames, frame
// clamping, frames and their maximum, page sizes with feeder centring, resolutions, the image
// data set, and DAT_IMAGELAYOUT by state.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fake_device.h"
#include "win32/root.h"
#include "win32/time.h"

using namespace Corvane;
using pelmo::test::FakeDataSource;
using pelmo::test::kAccepted;
using pelmo::test::kAdjusted;
using pelmo::test::kRefused;
using pelmo::test::Outcome;
using pelmo::test::Session;

namespace {

CTWAINOneValue U16(TW_UINT32 v) { return CTWAINOneValue(v, TWTY_UINT16); }

TW_FRAME Frame(float l, float t, float r, float b) {
  TW_FRAME frame;
  MakeFrame(frame, l, t, r, b);
  return frame;
}

std::vector<float> Edges(const TW_FRAME& f) {
  return {FIX32ToFloat(f.Left), FIX32ToFloat(f.Top), FIX32ToFloat(f.Right), FIX32ToFloat(f.Bottom)};
}

void ExpectFrame(const TW_FRAME& frame, std::vector<float> edges, float tolerance = 1e-3f) {
  std::vector<float> got = Edges(frame);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], edges[i], tolerance) << "edge " << i;
}

CTWAINEnumeration Frames(std::initializer_list<TW_FRAME> frames, TW_UINT32 current = 0) {
  CTWAINEnumeration list;
  for (const TW_FRAME& f : frames) list.AddValue(CTWAINOneValue(f));
  list.SetCurrentIndex(current);
  list.SetDefaultIndex(current);
  return list;
}

CTWAINEnumeration Sizes(std::initializer_list<TW_UINT16> ids) {
  CTWAINEnumeration list;
  for (TW_UINT16 id : ids) list.AddValue(U16(id));
  return list;
}

CTWAINEnumeration Dpi(std::initializer_list<float> values) {
  CTWAINEnumeration list;
  for (float v : values) list.AddValue(CTWAINOneValue(v));
  return list;
}

CTWAINRange Range32(TW_UINT32 low, TW_UINT32 high) {
  CTWAINRange range;
  range.SetItemType(TWTY_UINT32);
  range.Set(CTWAINOneValue(low, TWTY_UINT32), CTWAINOneValue(high, TWTY_UINT32), CTWAINOneValue(1, TWTY_UINT32),
            CTWAINOneValue(low, TWTY_UINT32), CTWAINOneValue(low, TWTY_UINT32));
  return range;
}

std::vector<TW_UINT32> Items(const CTWAINArray& list) {
  std::vector<TW_UINT32> values;
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i) values.push_back(list.GetAt(i).GetValue());
  return values;
}

// A scanner with more units, page sizes and orientations than the framework's defaults, a
// feeder that may centre the paper, several frames and a count of images.
class Scanner : public FakeDataSource {
 public:
  TW_UINT16 maxFrames = 1;
  TW_UINT32 alignment = TWFA_NONE;
  TW_UINT32 imageCount = 0;

  void InitIUnits(CTWAINEnumeration& list) override {
    list.RemoveAll();
    for (TW_UINT16 u : {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PICAS, TWUN_POINTS, TWUN_TWIPS, TWUN_PIXELS,
                        TWUN_MILLIMETERS})
      list.AddValue(U16(u), u == TWUN_INCHES, u == TWUN_INCHES);
  }
  void InitISupportedSizes(CTWAINEnumeration& list) override {
    list.RemoveAll();
    for (TW_UINT16 s : {TWSS_NONE, TWSS_A4, TWSS_USLETTER, TWSS_USLEGAL, TWSS_BUSINESSCARD, TW_UINT16{0x8001}})
      list.AddValue(U16(s), s == TWSS_NONE, s == TWSS_NONE);
  }
  void InitIOrientation(CTWAINEnumeration& list) override {
    list.RemoveAll();
    list.AddValue(U16(TWOR_ROT0), true, true);
    list.AddValue(U16(TWOR_ROT270));
  }
  void InitFeederAlignment(TW_UINT32& value) override { value = alignment; }
  TW_UINT16 GetDefaultIMaxFrames() override { return maxFrames; }
  bool InitConfiguration() override {
    m_ImageCount = imageCount;
    return FakeDataSource::InitConfiguration();
  }
  TW_UINT32 FrameCount() const { return m_Frames.GetSize(); }
  TW_UINT32 FrameIndex() const { return m_Frames.GetCurrentIndex(); }
  TW_UINT32 FrameDefaultIndex() const { return m_Frames.GetDefaultIndex(); }
};

class Geometry : public ::testing::Test {
 protected:
  void Open() {
    device.script.extraCaps.push_back(CAP_FEEDERALIGNMENT);
    device.script.extraCaps.push_back(ICAP_IMAGEDATASET);
    device.Initialize(nullptr);
    ASSERT_TRUE(device.InitConfiguration());
  }
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
  Scanner device;
};

TEST(PaperSizes, FramesOfTheTable) {
  struct Case {
    TW_UINT16 id;
    TW_UINT16 units;
    float x, y;
    std::vector<float> frame;
  } cases[] = {
      {TWSS_NONE, TWUN_INCHES, 300, 300, {0, 0, 0, 0}},
      {8, TWUN_INCHES, 300, 300, {0, 0, 0, 0}},
      {54, TWUN_CENTIMETERS, 300, 300, {0, 0, 0, 0}},
      {0x8001, TWUN_INCHES, 300, 300, {0, 0, 0, 0}},
      {TWSS_A4, TWUN_INCHES, 300, 300, {0, 0, 8.2677f, 11.6929f}},
      {TWSS_A4, TWUN_CENTIMETERS, 300, 300, {0, 0, 21, 29.7f}},
      {TWSS_A4, TWUN_MILLIMETERS, 300, 300, {0, 0, 210, 297}},
      {TWSS_USLETTER, TWUN_PIXELS, 300, 300, {0, 0, 2550, 3300}},
      {TWSS_USLETTER, TWUN_PIXELS, 200, 100, {0, 0, 1700, 1100}},
      {TWSS_USLEGAL, TWUN_CENTIMETERS, 300, 300, {0, 0, 21.59f, 35.56f}},
      {TWSS_BUSINESSCARD, TWUN_INCHES, 300, 300, {0, 0, 3.5f, 2}},
      {TWSS_4A0, TWUN_CENTIMETERS, 300, 300, {0, 0, 168.2f, 237.8f}},
      {TWSS_USSTATEMENT, TWUN_INCHES, 300, 300, {0, 0, 5.5f, 8.5f}},
      {TWSS_C10, TWUN_CENTIMETERS, 300, 300, {0, 0, 2.8f, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ExpectFrame(GetSupportedSizeFrame(c.id, c.units, c.x, c.y), c.frame, 2e-3f);
  }
  // Every known size is upright but the business card, and every id from 1 to 53 but 8 is known.
  for (TW_UINT16 id = 1; id <= 53; ++id) {
    if (id == 8) continue;
    std::vector<float> f = Edges(GetSupportedSizeFrame(id, TWUN_INCHES, 300, 300));
    EXPECT_GT(f[2], 0.5f) << id;
    if (id == TWSS_BUSINESSCARD)
      EXPECT_GT(f[2], f[3]);
    else
      EXPECT_LT(f[2], f[3]) << id;
  }
}

TEST_F(Geometry, ResolutionInEveryUnit) {
  Open();
  ASSERT_EQ(Outcome([&] { device.SetIXResolution(300.0f); }), kAccepted);
  struct Case {
    TW_UINT16 units;
    float current;
  } cases[] = {{TWUN_INCHES, 300},  {TWUN_CENTIMETERS, 300 / 2.54f}, {TWUN_MILLIMETERS, 300 / 25.4f}, {TWUN_PICAS, 300},
               {TWUN_POINTS, 300}, {TWUN_TWIPS, 300},       {TWUN_PIXELS, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.units);
    ASSERT_EQ(Outcome([&] { device.SetIUnits(c.units); }), kAccepted);
    float current = device.GetCurrentIXResolution();
    EXPECT_NEAR(current, c.current, 0.01f);
    EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 300.0f);
    const float defaultValue = device.GetDefaultIXResolution();
    EXPECT_NEAR(defaultValue, c.units == TWUN_PIXELS ? 1.0f : c.current * 200 / 300, 0.01f);
    // A value read back and written again selects the same resolution (in pixels nothing changes).
    ASSERT_EQ(Outcome([&] { device.SetIXResolution(defaultValue); }), kAccepted);
    EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), c.units == TWUN_PIXELS ? 300.0f : 200.0f);
    ASSERT_EQ(Outcome([&] { device.SetIXResolution(current); }), kAccepted);
    EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 300.0f);
    // The list offered is converted item by item, keeping its indexes.
    CTWAINEnumeration offered = device.GetAvailableIXResolution().GetEnumeration();
    if (c.units == TWUN_PIXELS) {
      ASSERT_EQ(offered.GetSize(), 1u);
      EXPECT_FLOAT_EQ(offered.GetCurrentValue().GetFloat(), 1.0f);
    } else {
      ASSERT_EQ(offered.GetSize(), 3u);
      EXPECT_NEAR(offered.GetCurrentValue().GetFloat(), c.current, 0.01f);
      EXPECT_EQ(offered.GetCurrentIndex(), 2u);
      EXPECT_EQ(offered.GetDefaultIndex(), 1u);
    }
  }
}

TEST_F(Geometry, ResolutionSetters) {
  Open();
  EXPECT_EQ(Outcome([&] { device.SetIXResolution(260.0f); }), kAdjusted);  // nearest member
  EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 300.0f);
  EXPECT_EQ(Outcome([&] { device.SetIXResolution(150.0f); }), kAdjusted);  // a tie takes the earlier
  EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 100.0f);
  EXPECT_EQ(Outcome([&] { device.SetIXResolution(900.0f); }), kRefused);
  EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 100.0f);
  // Narrowed to 200 and 300, then 100 comes back from the allowed list.
  EXPECT_EQ(Outcome([&] { device.SetIXResolution(Dpi({200, 300, 600})); }), kAdjusted);
  EXPECT_EQ(Items(device.GetAvailableIXResolution().GetArray()).size(), 2u);
  EXPECT_EQ(Outcome([&] { device.SetIXResolution(100.0f); }), kAccepted);
  EXPECT_EQ(device.GetAvailableIXResolution().GetArray().GetSize(), 3u);
  // Nothing accepted: the constraint stays as it was.
  EXPECT_EQ(Outcome([&] { device.SetIXResolution(Dpi({600})); }), kRefused);
  EXPECT_EQ(device.GetAvailableIXResolution().GetArray().GetSize(), 3u);
  // A range in centimetres: 100 to 200 dpi in steps of 100 are 39.37 to 78.74 dots a centimetre.
  ASSERT_EQ(Outcome([&] { device.SetIUnits(TWUN_CENTIMETERS); }), kAccepted);
  EXPECT_EQ(Outcome([&] {
              device.SetIXResolution(CTWAINRange(100 / 2.54f, 200 / 2.54f, 100 / 2.54f, 200 / 2.54f, 200 / 2.54f));
            }),
            kAccepted);
  EXPECT_EQ(device.GetAvailableIXResolution().GetArray().GetSize(), 2u);
  EXPECT_FLOAT_EQ(device.GetCurrentIXResolutionDPI(), 200.0f);
  EXPECT_NEAR(device.ResetIXResolution(), 200 / 2.54f, 0.01f);
  EXPECT_EQ(device.GetAvailableIXResolution().GetArray().GetSize(), 3u);
  // Y is its own list.
  EXPECT_FLOAT_EQ(device.GetCurrentIYResolutionDPI(), 200.0f);
  // In pixels nothing but 1 can be set.
  ASSERT_EQ(Outcome([&] { device.SetIUnits(TWUN_PIXELS); }), kAccepted);
  EXPECT_EQ(Outcome([&] { device.SetIYResolution(1.0f); }), kAccepted);
  EXPECT_EQ(Outcome([&] { device.SetIYResolution(300.0f); }), kRefused);
  EXPECT_EQ(Outcome([&] { device.SetIYResolution(Dpi({1})); }), kRefused);
  EXPECT_EQ(Outcome([&] { device.SetIYResolution(CTWAINRange(1, 1, 1, 1, 1)); }), kRefused);
  EXPECT_FLOAT_EQ(device.GetCurrentIYResolutionDPI(), 200.0f);
}

TEST_F(Geometry, ClampingFrames) {
  // Scan area 8.5 by 14 inches; the minimum width and height are the case's minimum.
  struct Case {
    const char* name;
    float minimum;
    TW_FRAME frame;
    std::vector<float> clamped;
  } cases[] = {
      {"inside", 1, Frame(1, 1, 5, 6), {1, 1, 5, 6}},
      {"narrower than the minimum", 1, Frame(2, 1, 2.5f, 6), {2, 1, 3, 6}},
      {"lower than the minimum", 1, Frame(1, 3, 5, 3.5f), {1, 3, 5, 4}},
      {"negative left edge", 1, Frame(-1, 0, 3, 4), {0, 0, 4, 4}},
      {"past the physical width", 1, Frame(6, 0, 10, 4), {4.5f, 0, 8.5f, 4}},
      {"wider than the scan area", 1, Frame(1, 0, 12, 4), {0, 0, 8.5f, 4}},
      {"zero width", 0, Frame(3, 0, 3, 4), {0, 0, 8.5f, 4}},
      {"zero height", 0, Frame(0, 2, 4, 2), {0, 0, 4, 14}},
      {"minimum at the right edge", 1, Frame(8.4f, 0, 8.4f, 4), {7.5f, 0, 8.5f, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scanner scanner;
    scanner.script.minimumWidth = scanner.script.minimumHeight = c.minimum;
    scanner.Initialize(nullptr);
    scanner.InitConfiguration();
    ExpectFrame(scanner.ClampFrame(c.frame), c.clamped);
    bool same = Edges(scanner.ClampFrame(c.frame)) == Edges(c.frame);
    try {
      scanner.SetIFrames(c.frame);
      EXPECT_TRUE(same);
    } catch (const CTWAINCheckStatusException& e) {
      EXPECT_FALSE(same);
      EXPECT_EQ(e.GetConditionCode(), TWCC_BADVALUE);
    }
    ExpectFrame(scanner.GetCurrentIFrame(), c.clamped);  // stored clamped either way
  }
}

TEST_F(Geometry, FramesInPixelsAndCentimetres) {
  device.script.physicalHeight = 11;
  Open();
  ASSERT_EQ(Outcome([&] { device.SetIXResolution(300.0f); }), kAccepted);
  ASSERT_EQ(Outcome([&] { device.SetIYResolution(300.0f); }), kAccepted);
  ASSERT_EQ(Outcome([&] { device.SetIUnits(TWUN_PIXELS); }), kAccepted);
  ExpectFrame(device.GetDefaultIFrame(), {0, 0, 2550, 3300});
  EXPECT_EQ(Outcome([&] { device.SetIFrames(Frame(0, 0, 2550, 3300)); }), kAccepted);
  EXPECT_EQ(Outcome([&] { device.SetIFrames(Frame(0, 0, 2551, 3300)); }), kAdjusted);
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 2550, 3300}, 0.05f);
  // The stored frame is in inches: another unit shows the same frame.
  ASSERT_EQ(Outcome([&] { device.SetIUnits(TWUN_CENTIMETERS); }), kAccepted);
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 21.59f, 27.94f});
  CTWAINEnumeration offered = device.GetAvailableIFrames().GetEnumeration();
  ASSERT_EQ(offered.GetSize(), 1u);
  ExpectFrame(offered.GetCurrentValue().GetFrame(), {0, 0, 21.59f, 27.94f});
  EXPECT_EQ(Outcome([&] { device.SetIFrames(Frame(2.54f, 2.54f, 12.7f, 25.4f)); }), kAccepted);
  ASSERT_EQ(Outcome([&] { device.SetIUnits(TWUN_INCHES); }), kAccepted);
  ExpectFrame(device.GetCurrentIFrame(), {1, 1, 5, 10});
}

TEST_F(Geometry, SeveralFramesAndTheirMaximum) {
  Open();
  // One frame at most: the first of three is kept.
  EXPECT_EQ(Outcome([&] { device.SetIFrames(Frames({Frame(0, 0, 2, 3), Frame(1, 1, 4, 4), Frame(2, 2, 5, 5)})); }),
            kAdjusted);
  EXPECT_EQ(device.FrameCount(), 1u);
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 2, 3});
  EXPECT_EQ(Outcome([&] { device.SetIFrames(CTWAINEnumeration()); }), kRefused);
  EXPECT_EQ(device.FrameCount(), 1u);
  EXPECT_EQ(Outcome([&] { device.SetIMaxFrames(0); }), kRefused);
  EXPECT_EQ(Outcome([&] { device.SetIMaxFrames(2); }), kRefused);  // the base default is 1

  Scanner scanner;
  scanner.maxFrames = 3;
  scanner.Initialize(nullptr);
  scanner.InitConfiguration();
  ASSERT_EQ(Outcome([&] { scanner.SetIMaxFrames(3); }), kAccepted);
  EXPECT_EQ(Outcome([&] { scanner.SetIFrames(Frames({Frame(0, 0, 2, 3), Frame(1, 1, 4, 4), Frame(2, 2, 5, 5)}, 2)); }),
            kAccepted);
  EXPECT_EQ(scanner.FrameCount(), 3u);
  ExpectFrame(scanner.GetCurrentIFrame(), {2, 2, 5, 5});
  // Lowering the maximum drops frames from the end, and the indexes stay inside the list.
  ASSERT_EQ(Outcome([&] { scanner.SetIMaxFrames(2); }), kAccepted);
  EXPECT_EQ(scanner.FrameCount(), 2u);
  EXPECT_EQ(scanner.FrameIndex(), 1u);
  EXPECT_EQ(scanner.FrameDefaultIndex(), 1u);
  ExpectFrame(scanner.GetCurrentIFrame(), {1, 1, 4, 4});
  CTWAINEnumeration offered = scanner.GetAvailableIFrames().GetEnumeration();
  EXPECT_EQ(offered.GetCurrentIndex(), 1u);
  EXPECT_EQ(offered.GetSize(), 2u);
  // Frames beyond the maximum are dropped with the index that pointed at them.
  EXPECT_EQ(Outcome([&] { scanner.SetIFrames(Frames({Frame(0, 0, 2, 3), Frame(1, 1, 4, 4), Frame(2, 2, 5, 5)}, 2)); }),
            kAdjusted);
  EXPECT_EQ(scanner.FrameCount(), 2u);
  ExpectFrame(scanner.GetCurrentIFrame(), {1, 1, 4, 4});
  // A reset leaves the whole scan area alone.
  ExpectFrame(scanner.ResetIFrames(), {0, 0, 8.5f, 14});
  EXPECT_EQ(scanner.FrameCount(), 1u);
}

TEST_F(Geometry, PageSizesAndFramesFollowEachOther) {
  Open();
  EXPECT_EQ(device.GetCurrentISupportedSizes(), TWSS_NONE);
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 8.5f, 14});  // the whole scan area
  ASSERT_EQ(Outcome([&] { device.SetISupportedSizes(TWSS_USLETTER); }), kAccepted);
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 8.5f, 11});
  EXPECT_EQ(device.GetCurrentISupportedSizes(), TWSS_USLETTER);
  // A frame of one's own cancels the page size.
  ASSERT_EQ(Outcome([&] { device.SetIFrames(Frame(1, 1, 4, 4)); }), kAccepted);
  EXPECT_EQ(device.GetCurrentISupportedSizes(), TWSS_NONE);
  // A size the scanner does not know is refused; the frames stay.
  EXPECT_EQ(Outcome([&] { device.SetISupportedSizes(TWSS_A3); }), kRefused);
  ExpectFrame(device.GetCurrentIFrame(), {1, 1, 4, 4});
  // A custom size is made current, but the framework has no frame for it.
  EXPECT_EQ(Outcome([&] { device.SetISupportedSizes(TW_UINT16{0x8001}); }), kRefused);
  EXPECT_EQ(device.GetCurrentISupportedSizes(), 0x8001);
  ExpectFrame(device.GetCurrentIFrame(), {1, 1, 4, 4});
  // Narrowing: the frames follow the new current size.
  CTWAINEnumeration wanted = Sizes({TWSS_A4, TWSS_A3});
  EXPECT_EQ(Outcome([&] { device.SetISupportedSizes(wanted); }), kAdjusted);
  EXPECT_EQ(Items(device.GetAvailableISupportedSizes().GetArray()), std::vector<TW_UINT32>{TWSS_A4});
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 8.2677f, 11.6929f});
  // Nothing accepted: the list and its indexes come back.
  EXPECT_EQ(Outcome([&] { device.SetISupportedSizes(Sizes({TWSS_A3})); }), kRefused);
  EXPECT_EQ(Items(device.GetAvailableISupportedSizes().GetArray()), std::vector<TW_UINT32>{TWSS_A4});
  EXPECT_EQ(device.GetCurrentISupportedSizes(), TWSS_A4);
  // A frame set now brings TWSS_NONE back from the allowed list.
  EXPECT_EQ(Outcome([&] { device.SetIFrames(Frame(1, 1, 4, 4)); }), kAccepted);
  EXPECT_EQ(Items(device.GetAvailableISupportedSizes().GetArray()), (std::vector<TW_UINT32>{TWSS_A4, TWSS_NONE}));
  EXPECT_EQ(device.GetCurrentISupportedSizes(), TWSS_NONE);
  ASSERT_EQ(Outcome([&] { device.SetISupportedSizes(TWSS_A4); }), kAccepted);
  // Reset: the whole allowed list, TWSS_NONE current, the frames as they were.
  EXPECT_EQ(device.ResetISupportedSizes(), TWSS_NONE);
  EXPECT_EQ(device.GetAvailableISupportedSizes().GetArray().GetSize(), 6u);
  EXPECT_EQ(device.GetDefaultISupportedSizes(), TWSS_NONE);
  ExpectFrame(device.GetCurrentIFrame(), {0, 0, 8.2677f, 11.6929f});
}

TEST_F(Geometry, CentringFeeder) {
  struct Case {
    const char* name;
    TW_UINT32 alignment;
    TW_UINT16 orientation;
    std::vector<float> frame;
  } cases[] = {
      {"left-aligned", TWFA_LEFT, TWOR_ROT0, {0, 0, 8.5f, 11}},
      {"centred, portrait", TWFA_CENTER, TWOR_ROT0, {1.75f, 0, 10.25f, 11}},
      {"centred, landscape", TWFA_CENTER, TWOR_ROT270, {0, 0.5f, 8.5f, 11.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scanner scanner;
    scanner.script.extraCaps = {CAP_FEEDERALIGNMENT};
    scanner.script.physicalWidth = 12;
    scanner.alignment = c.alignment;
    scanner.Initialize(nullptr);
    scanner.InitConfiguration();
    scanner.SetIOrientation(c.orientation);
    ASSERT_EQ(Outcome([&] { scanner.SetISupportedSizes(TWSS_USLETTER); }), kAccepted);
    ExpectFrame(scanner.GetCurrentIFrame(), c.frame);  // not clamped
  }
}

TEST_F(Geometry, ImageDataSet) {
  device.imageCount = 5;
  Open();
  auto answer = [&] { return device.GetCurrentIImageDataSet(); };
  EXPECT_EQ(device.ResetIImageDataSet(), 5u);  // the device class resets the set it offers
  EXPECT_EQ(answer().GetKind(), TWON_ONEVALUE);
  EXPECT_EQ(answer().GetOneValue().GetValue(), 5u);
  EXPECT_EQ(device.GetDefaultIImageDataSet(), 5u);
  struct Case {
    const char* name;
    std::function<void()> set;
    std::pair<TW_INT32, TW_UINT32> outcome;
    TW_UINT32 kind;
    std::vector<TW_UINT32> set_after;
  } cases[] = {
      {"count 3", [&] { device.SetIImageDataSet(TW_UINT32{3}); }, kAccepted, TWON_ONEVALUE, {3}},
      {"array 2, 4", [&] {
         CTWAINArray list;
         list.Add(CTWAINOneValue(2, TWTY_UINT32));
         list.Add(CTWAINOneValue(4, TWTY_UINT32));
         device.SetIImageDataSet(list);
       }, kAccepted, TWON_ARRAY, {2, 4}},
      {"range 2 to 4", [&] { device.SetIImageDataSet(Range32(2, 4)); }, kAccepted, TWON_ARRAY, {2, 3, 4}},
      {"range 1 to 3", [&] { device.SetIImageDataSet(Range32(1, 3)); }, kAccepted, TWON_ONEVALUE, {3}},
      {"count 6", [&] { device.SetIImageDataSet(TW_UINT32{6}); }, kRefused, TWON_ONEVALUE, {3}},
      {"count 0", [&] { device.SetIImageDataSet(TW_UINT32{0}); }, kRefused, TWON_ONEVALUE, {3}},
      {"range 1 to 6", [&] { device.SetIImageDataSet(Range32(1, 6)); }, kRefused, TWON_ONEVALUE, {3}},
      {"range 0 to 2", [&] { device.SetIImageDataSet(Range32(0, 2)); }, kRefused, TWON_ONEVALUE, {3}},
      {"range 4 to 2", [&] { device.SetIImageDataSet(Range32(4, 2)); }, kRefused, TWON_ONEVALUE, {3}},
      {"array with 0", [&] {
         CTWAINArray list;
         list.Add(CTWAINOneValue(2, TWTY_UINT32));
         list.Add(CTWAINOneValue(0, TWTY_UINT32));
         device.SetIImageDataSet(list);
       }, kRefused, TWON_ONEVALUE, {3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Outcome(c.set), c.outcome);
    CTWAINContainer got = answer();
    ASSERT_EQ(got.GetKind(), c.kind);
    if (c.kind == TWON_ONEVALUE)
      EXPECT_EQ(std::vector<TW_UINT32>{got.GetOneValue().GetValue()}, c.set_after);
    else
      EXPECT_EQ(Items(got.GetArray()), c.set_after);
  }
  EXPECT_EQ(device.ResetIImageDataSet(), 5u);
  EXPECT_EQ(answer().GetOneValue().GetValue(), 5u);
}

// ---- through DS_Entry ------------------------------------------------------------------------------

class Layout : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  win32::ScopedVirtualClock clock;
};

TEST_F(Layout, MessagesByState) {
  struct Case {
    TW_UINT16 msg;
    std::vector<TW_INT32> allowed;
  } cases[] = {{MSG_GET, {4, 5, 6}},
               {MSG_GETCURRENT, {4, 5, 6}},
               {MSG_GETDEFAULT, {4, 5, 6}},
               {MSG_SET, {4}},
               {MSG_RESET, {4}},
               {MSG_QUERYSUPPORT, {}}};
  for (const auto& c : cases) {
    for (TW_INT32 state : {3, 4, 5, 6, 7}) {
      SCOPED_TRACE(testing::Message() << "msg " << c.msg << " state " << state);
      Session s;
      s.GoToState(state);
      TW_IMAGELAYOUT layout{Frame(1, 1, 3, 4), 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
      TW_UINT16 rc = s.Call(DG_IMAGE, DAT_IMAGELAYOUT, c.msg, &layout);
      bool allowed = std::find(c.allowed.begin(), c.allowed.end(), state) != c.allowed.end();
      EXPECT_EQ(rc, allowed ? TWRC_SUCCESS : TWRC_FAILURE);
      TW_UINT16 expected = allowed ? 0 : c.msg == MSG_QUERYSUPPORT ? TWCC_BADPROTOCOL : TWCC_SEQERROR;
      EXPECT_EQ(s.Condition(), expected);
      if (allowed && c.msg != MSG_SET) {
        EXPECT_EQ(+layout.DocumentNumber, 1u);
        EXPECT_EQ(+layout.FrameNumber, 1u);
        ExpectFrame(layout.Frame, {0, 0, 8.5f, 14});
      }
    }
  }
}

TEST_F(Layout, SetKeepsUnsetNumbersAndClampsTheFrame) {
  Session s;
  s.GoToState(4);
  TW_IMAGELAYOUT layout{Frame(1, 1, 3, 4), 7, 8, 9};
  ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
  layout = TW_IMAGELAYOUT{Frame(2, 2, 3, 6), 0xFFFFFFFFu, 3, 0xFFFFFFFFu};
  ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
  TW_IMAGELAYOUT got{};
  ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
  EXPECT_EQ(+got.DocumentNumber, 7u);
  EXPECT_EQ(+got.PageNumber, 3u);
  EXPECT_EQ(+got.FrameNumber, 9u);
  ExpectFrame(got.Frame, {2, 2, 3, 6});
  // A frame narrower than the minimum: widened, numbers stored, check status.
  layout = TW_IMAGELAYOUT{Frame(2, 2, 2.5f, 6), 4, 5, 6};
  EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_CHECKSTATUS);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
  ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
  EXPECT_EQ(+got.DocumentNumber, 4u);
  ExpectFrame(got.Frame, {2, 2, 3, 6});
  // Reset: numbers 1, 1, 1 and the whole scan area, written back.
  ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &got), TWRC_SUCCESS);
  EXPECT_EQ(+got.PageNumber, 1u);
  ExpectFrame(got.Frame, {0, 0, 8.5f, 14});
  EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
}

TEST_F(Layout, FramesCapabilityThroughTheEntry) {
  Session s;
  s.GoToState(4);
  // A frame that is not a frame is refused before anything changes.
  CTWAINContainer notAFrame(CTWAINOneValue(3, TWTY_UINT16));
  TW_CAPABILITY capability{ICAP_FRAMES, TWON_ONEVALUE, s.AppHandle(notAFrame)};
  EXPECT_EQ(s.Capability(MSG_SET, capability), TWRC_FAILURE);
  EXPECT_EQ(s.Condition(), TWCC_BADVALUE);
  CTWAINContainer frame(CTWAINOneValue(Frame(-1, 0, 3, 4)));
  capability = TW_CAPABILITY{ICAP_FRAMES, TWON_ONEVALUE, s.AppHandle(frame)};
  EXPECT_EQ(s.Capability(MSG_SET, capability), TWRC_CHECKSTATUS);
  capability = TW_CAPABILITY{ICAP_FRAMES, 0, nullptr};
  ASSERT_EQ(s.Capability(MSG_GETCURRENT, capability), TWRC_SUCCESS);
  CTWAINContainer answer;
  answer.FromTWAINHandle(capability.hContainer, capability.ConType);
  ExpectFrame(answer.GetOneValue().GetFrame(), {0, 0, 4, 4});
  // The image description of a scan follows the frame: 4 by 4 inches at 200 dpi.
  ASSERT_EQ(s.EnableDS(true), TWRC_SUCCESS);
  s.source.dialog->PressScan();
  TW_IMAGEINFO info = s.source.GetImageInfo();
  EXPECT_EQ(+info.ImageWidth, 800);
  EXPECT_EQ(+info.ImageLength, 800);
}

// ---- the framework's data-operation defaults ----------------------------------------------------------

class Defaults : public FakeDataSource {
 public:
  TW_SETUPMEMXFER GetDefaultSetupMemXfer() override { return CTWAINDataSource::GetDefaultSetupMemXfer(); }
  void SetPageSide(TW_UINT32 side) { m_PageSide = side; }
};

TEST_F(Layout, DataOperationDefaults) {
  Defaults source;
  source.Initialize(nullptr);
  source.InitConfiguration();
  TW_SETUPMEMXFER memory = source.GetDefaultSetupMemXfer();
  EXPECT_EQ(+memory.MinBufSize, 32768u);
  EXPECT_EQ(+memory.MaxBufSize, 65535u);
  EXPECT_EQ(+memory.Preferred, 65535u);
  EXPECT_EQ(+source.GetSetupMemXfer().MaxBufSize, 65535u);
  TW_SETUPFILEXFER file = source.GetDefaultSetupFileXfer();
  char expected[256] = {};
  MakeTempFilePath(expected, "TWAIN.BMP");
  EXPECT_STREQ(file.FileName, expected);
  EXPECT_EQ(file.Format, TWFF_BMP);
  EXPECT_EQ(file.VRefNum, -1);
  EXPECT_EQ(source.GetXferGroup(), 0x40000003u);

  // Extended image information: what the framework cannot give is TWRC_INFONOTSUPPORTED.
  TW_UINT16 rc = 0;
  EXPECT_EQ(source.GetInfoBarCodeRotation(1, rc), TWBCOR_ROTX);
  EXPECT_EQ(rc, TWRC_INFONOTSUPPORTED);
  EXPECT_EQ(source.GetInfoBarCodeText(1, rc), "");
  EXPECT_EQ(rc, TWRC_INFONOTSUPPORTED);
  EXPECT_EQ(source.GetInfoPatchCode(rc), 0u);
  EXPECT_EQ(rc, TWRC_INFONOTSUPPORTED);
  EXPECT_EQ(source.GetInfoDocumentNumber(rc), 1u);
  EXPECT_EQ(rc, TWRC_SUCCESS);
  ExpectFrame(source.GetInfoFrame(rc), {0, 0, 8.5f, 14});
  struct Side {
    TW_UINT32 side;
    const char* camera;
  } sides[] = {{TWCS_TOP, "Camera_Top"}, {TWCS_BOTTOM, "Camera_Bottom"}, {0, "Camera_Bottom"}};
  for (const auto& side : sides) {
    source.SetPageSide(side.side);
    EXPECT_EQ(source.GetInfoCamera(rc), side.camera);
    EXPECT_EQ(source.GetInfoPageSide(rc), side.side);
  }
  // The data operations the framework does not support.
  TW_JPEGCOMPRESSION jpeg{};
  TW_MEMORY profile{};
  TW_CIECOLOR color{};
  const std::function<void()> refused[] = {
      [&] { source.GetJPEGCompression(jpeg); }, [&] { source.SetJPEGCompression(jpeg); },
      [&] { source.GetICCProfile(profile); },   [&] { source.GetCIEColor(color); },
  };
  for (const auto& operation : refused) {
    try {
      operation();
      ADD_FAILURE() << "not refused";
    } catch (const CTWAINFailureException& e) {
      EXPECT_EQ(e.GetConditionCode(), TWCC_BADPROTOCOL);
    }
  }
  try {
    source.GetCustomSupportedSizeFrame(0x8001, TWUN_INCHES, 300, 300);
    ADD_FAILURE() << "not refused";
  } catch (const CTWAINFailureException& e) {
    EXPECT_EQ(e.GetConditionCode(), TWCC_BADVALUE);
  }
}

}  // namespace
