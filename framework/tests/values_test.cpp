// The value model: items and their per-type rules, lists, enumerations, ranges, containers and
// the functions on TWAIN records.
#include <gtest/gtest.h>

#include <cstring>

#include "DataSource/CorvaneValues.h"
#include "win32/files.h"
#include "win32/root.h"

using namespace Corvane;

namespace {

CTWAINOneValue Item(TW_UINT32 value, TW_UINT16 type) { return CTWAINOneValue(value, type); }
CTWAINOneValue Fix(float value) { return CTWAINOneValue(value); }
CTWAINOneValue Text(const std::string& text, TW_UINT16 type = TWTY_STR32) { return CTWAINOneValue(text, type); }
CTWAINOneValue Frame(float l, float t, float r, float b) {
  TW_FRAME frame;
  MakeFrame(frame, l, t, r, b);
  return CTWAINOneValue(frame);
}

TEST(Fix32, ConvertsFloatsBothWays) {
  struct Case {
    float value;
    TW_INT16 whole;
    TW_UINT16 frac;
  } cases[] = {
      {1.5f, 1, 0x8000},     {-1.5f, -2, 0x8000}, {0.00001f, 0, 1},   {40000.0f, -32768, 0},
      {-40000.0f, -32768, 0}, {0.0f, 0, 0},       {300.0f, 300, 0},   {-0.25f, -1, 0xC000},
  };
  for (const auto& c : cases) {
    TW_FIX32 fix = FloatToFIX32(c.value);
    EXPECT_EQ(fix.Whole, c.whole) << c.value;
    EXPECT_EQ(fix.Frac, c.frac) << c.value;
  }
  EXPECT_FLOAT_EQ(FIX32ToFloat(TW_FIX32{-2, 0x8000}), -1.5f);
  EXPECT_FLOAT_EQ(FIX32ToFloat(TW_FIX32{2, 0xC000}), 2.75f);
}

TEST(OneValue, IntegerAndFloatViewsByType) {
  struct Case {
    CTWAINOneValue item;
    int64_t integer;
    float real;
  } cases[] = {
      {Item(0x1FF, TWTY_INT8), -1, -1},        {Item(0xFFFF, TWTY_INT16), -1, -1},
      {Item(0xFFFFFFFF, TWTY_INT32), -1, -1},  {Item(0x1FF, TWTY_UINT8), 255, 255},
      {Item(0x1FFFF, TWTY_UINT16), 65535, 65535}, {Item(0xFFFFFFFF, TWTY_UINT32), 4294967295LL, 4294967295.0f},
      {Item(0x10005, TWTY_BOOL), 1, 1},        {Item(0x10000, TWTY_BOOL), 0, 0},
      {Fix(-1.5f), -98304, -1.5f},             {Fix(2.75f), 180224, 2.75f},
      {Frame(1, 2, 3, 4), 0, 0},               {Text("abc"), 0, 0},
      {Item(5, TWTY_HANDLE), 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.item.GetInteger(), c.integer) << c.item.GetItemType();
    EXPECT_FLOAT_EQ(c.item.GetFloat(), c.real) << c.item.GetItemType();
  }
}

TEST(OneValue, DefaultConstructorsAndBool) {
  CTWAINOneValue empty;
  EXPECT_EQ(empty.GetItemType(), TWTY_UINT32);
  EXPECT_EQ(empty.GetValue(), 0u);
  CTWAINOneValue flag(static_cast<TW_BOOL>(5));
  EXPECT_EQ(flag.GetItemType(), TWTY_BOOL);
  EXPECT_EQ(flag.GetValue(), 5u);  // kept as given, not reduced to 1
}

TEST(OneValue, EqualityAndOrderByType) {
  struct Case {
    CTWAINOneValue a, b;
    bool equal, less, greater;
  } cases[] = {
      {Item(1, TWTY_BOOL), Item(5, TWTY_BOOL), true, false, false},
      {Item(0, TWTY_BOOL), Item(5, TWTY_BOOL), false, true, false},
      {Fix(2.0f), Item(2, TWTY_INT32), false, false, false},
      {Frame(1, 0, 5, 5), Frame(1, 0, 5, 6), false, false, false},
      {Frame(1, 9, 9, 9), Frame(2, 0, 0, 0), false, true, false},
      {Item(0x1FF, TWTY_INT8), Item(0x0FF, TWTY_INT8), true, false, false},
      {Item(0xFF, TWTY_INT8), Item(1, TWTY_INT8), false, true, false},
      {Item(0xFF, TWTY_UINT8), Item(1, TWTY_UINT8), false, false, true},
      {Item(0xFFFFFFFF, TWTY_INT32), Item(0, TWTY_INT32), false, true, false},
      {Item(0xFFFFFFFF, TWTY_UINT32), Item(0, TWTY_UINT32), false, false, true},
      {Text(std::string(31, 'a') + "bc"), Text(std::string(31, 'a') + "bd"), true, false, false},
      {Text("abc"), Text("abd"), false, true, false},
      {Text("\xE9"), Text("z"), false, false, true},  // byte order: 0xE9 sorts after 'z'
      {Item(1, TWTY_HANDLE), Item(2, TWTY_HANDLE), true, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(c.a == c.b, c.equal) << i;
    EXPECT_EQ(c.a < c.b, c.less) << i;
    EXPECT_EQ(c.b < c.a, c.greater) << i;
  }
}

TEST(OneValue, StringsAreCutAtTheirLimit) {
  struct Case {
    TW_UINT16 type;
    size_t length, kept;
  } cases[] = {{TWTY_STR32, 32, 32},   {TWTY_STR32, 33, 32},   {TWTY_STR64, 64, 64},   {TWTY_STR64, 65, 64},
               {TWTY_STR128, 129, 128}, {TWTY_STR255, 254, 254}, {TWTY_STR255, 255, 255}, {TWTY_STR255, 256, 255},
               {TWTY_STR255, 300, 255}};
  for (const auto& c : cases) EXPECT_EQ(Text(std::string(c.length, 'x'), c.type).GetString().size(), c.kept);
  EXPECT_EQ(Item(7, TWTY_UINT16).GetString(), "");
  // A text longer than the limit keeps as much as a text of the limit's length, which a TW_STR255
  // holds with its closing NUL.
  EXPECT_EQ(CutText(std::string(255, 'a'), 255), CutText(std::string(256, 'a'), 255));
  EXPECT_EQ(CutText("abcdef", 4), "abcd");
  EXPECT_EQ(CutText("abc", 4), "abc");
  TW_STR255 field{};
  const std::string kept = CutText(std::string(400, 'y'), 255);
  ASSERT_LT(kept.size(), sizeof(field));
  std::memcpy(field, kept.data(), kept.size());
  EXPECT_EQ(FieldText(field, sizeof(field)).size(), 255u);
}

TEST(OneValue, AdditionByType) {
  struct Case {
    CTWAINOneValue a, b;
    TW_UINT32 word;
    int64_t integer;
  } cases[] = {
      {Item(100, TWTY_INT8), Item(100, TWTY_INT8), 200, -56},
      {Item(0, TWTY_BOOL), Item(7, TWTY_BOOL), 1, 1},
      {Item(0, TWTY_BOOL), Item(0, TWTY_BOOL), 0, 0},
      {Item(0xFFFFFFFF, TWTY_UINT32), Item(2, TWTY_UINT32), 1, 1},
      {Item(0xFFFF, TWTY_INT16), Item(3, TWTY_INT16), 2, 2},
  };
  for (auto c : cases) {
    c.a += c.b;
    EXPECT_EQ(c.a.GetValue(), c.word);
    EXPECT_EQ(c.a.GetInteger(), c.integer);
  }
  CTWAINOneValue f = Fix(0.5f);
  f += Fix(0.25f);
  EXPECT_FLOAT_EQ(f.GetFloat(), 0.75f);
  CTWAINOneValue frame = Frame(0, 0, 1, 1);
  EXPECT_THROW(frame += Item(1, TWTY_UINT32), CTWAINOneValueException);
}

TEST(OneValue, UInt16OfSmallItemsOnly) {
  EXPECT_EQ(Fix(2.75f).GetUInt16(), 2);
  EXPECT_EQ(Item(0x12345, TWTY_UINT32).GetUInt16(), 0x2345);
  try {
    Frame(0, 0, 1, 1).GetUInt16();
    FAIL();
  } catch (const CTWAINOneValueException& e) {
    EXPECT_EQ(e.GetMessage(), "Corvane One Value Error.");
  }
  EXPECT_THROW(Text("abc").GetUInt16(), CTWAINOneValueException);
}

TEST(Array, IndexContainsAndRemove) {
  CTWAINArray list;
  for (TW_UINT32 v : {3u, 5u, 3u}) list.Add(Item(v, TWTY_UINT16));
  EXPECT_EQ(list.IndexOf(Item(3, TWTY_UINT16)), 0u);
  EXPECT_TRUE(list.Contains(Item(5, TWTY_UINT16)));
  EXPECT_FALSE(list.Contains(Item(5, TWTY_UINT32)));
  EXPECT_THROW(list.IndexOf(Item(9, TWTY_UINT16)), CTWAINArrayException);
  list.RemoveAt(3);  // the length: nothing happens
  EXPECT_EQ(list.GetSize(), 3u);
  list.RemoveAt(0);
  EXPECT_EQ(list.GetAt(0).GetValue(), 5u);
  EXPECT_THROW(list.GetAt(7), CTWAINArrayException);  // never read outside the list
}

TEST(Enumeration, AddValueKeepsOneOfEachButEveryFrame) {
  CTWAINEnumeration e;
  e.AddValue(Item(1, TWTY_UINT16));
  e.AddValue(Item(2, TWTY_UINT16));
  e.AddValue(Item(1, TWTY_UINT16), true, false);
  EXPECT_EQ(e.GetSize(), 2u);
  EXPECT_EQ(e.GetCurrentIndex(), 0u);
  e.SetCurrentIndex(1);
  e.AddValue(Item(2, TWTY_UINT16), false, true);
  EXPECT_EQ(e.GetDefaultIndex(), 1u);

  CTWAINEnumeration frames;
  frames.AddValue(Frame(0, 0, 1, 1));
  frames.AddValue(Frame(0, 0, 1, 1), true, true);
  EXPECT_EQ(frames.GetSize(), 2u);
  EXPECT_EQ(frames.GetCurrentIndex(), 0u);  // the first equal frame

  e.RemoveAll();
  EXPECT_EQ(e.GetSize(), 0u);
  EXPECT_EQ(e.GetCurrentIndex(), 0u);
  EXPECT_EQ(e.GetDefaultIndex(), 0u);
  EXPECT_THROW(e.GetCurrentValue(), CTWAINArrayException);
}

TEST(Range, MembershipOnTheGrid) {
  CTWAINRange r;
  r.Set(Item(0, TWTY_INT32), Item(10, TWTY_INT32), Item(2, TWTY_INT32), Item(0, TWTY_INT32), Item(0, TWTY_INT32));
  struct Case {
    CTWAINOneValue item;
    bool in;
  } cases[] = {{Item(4, TWTY_INT32), true},   {Item(10, TWTY_INT32), true},        {Item(5, TWTY_INT32), false},
               {Item(12, TWTY_INT32), false}, {Item(0xFFFFFFFE, TWTY_INT32), false}, {Item(4, TWTY_UINT32), false}};
  for (const auto& c : cases) EXPECT_EQ(r.Contains(c.item), c.in) << c.item.GetInteger();

  CTWAINRange fix(0.5f, 2.5f, 0.5f, 1.0f, 1.0f);
  EXPECT_TRUE(fix.Contains(Fix(1.0f)));
  EXPECT_FALSE(fix.Contains(Fix(1.2f)));
  EXPECT_TRUE(fix.SetCurrentValue(Fix(2.0f)));
  EXPECT_FALSE(fix.SetCurrentValue(Fix(2.2f)));
  EXPECT_FLOAT_EQ(fix.GetCurrentValue().GetFloat(), 2.0f);

  CTWAINRange flat;  // step 0: only the minimum, and no division
  EXPECT_TRUE(flat.Contains(Fix(0.0f)));
  EXPECT_FALSE(flat.Contains(Fix(1.0f)));
}

TEST(Range, TypeComesFromTheDefault) {
  CTWAINRange r;
  r.Set(Fix(1), Fix(2), Fix(1), Fix(1), Item(1, TWTY_UINT16));
  EXPECT_EQ(r.GetItemType(), TWTY_UINT16);
  CTWAINRange blank;
  EXPECT_EQ(blank.GetItemType(), TWTY_FIX32);
  EXPECT_EQ(blank.GetStepValue().GetInteger(), 0);
}

TEST(Container, GettersByKind) {
  CTWAINContainer one(Item(7, TWTY_UINT16));
  EXPECT_EQ(one.GetKind(), TWON_ONEVALUE);
  EXPECT_EQ(one.GetOneValue().GetValue(), 7u);
  try {
    one.GetArray();
    FAIL();
  } catch (const CTWAINContainerException& e) {
    EXPECT_EQ(e.GetMessage(), "Corvane Container Error.");
  }
  EXPECT_THROW(one.GetRange(), CTWAINContainerException);
  EXPECT_TRUE(one.Contains(Item(7, TWTY_UINT16)));

  CTWAINEnumeration e;
  e.AddValue(Item(1, TWTY_UINT16));
  e.AddValue(Item(2, TWTY_UINT16), true, true);
  CTWAINContainer list(e);
  EXPECT_EQ(list.GetArray().GetSize(), 2u);
  EXPECT_EQ(list.GetEnumeration().GetCurrentIndex(), 1u);
  EXPECT_TRUE(list.Contains(Item(1, TWTY_UINT16)));

  CTWAINContainer range(CTWAINRange(1, 2, 1, 1, 1));
  EXPECT_THROW(range.Contains(Fix(1)), CTWAINContainerException);
  CTWAINContainer copy;
  copy = range;
  EXPECT_EQ(copy.GetKind(), TWON_RANGE);
  EXPECT_FLOAT_EQ(copy.GetRange().GetMaxValue().GetFloat(), 2.0f);
  CTWAINContainer empty;
  EXPECT_EQ(empty.GetKind(), 0u);
  EXPECT_THROW(empty.Contains(Fix(1)), CTWAINContainerException);
}

TEST(Records, SizesImageInfoAndLayout) {
  struct Case {
    TW_UINT16 type;
    TW_UINT32 size;
  } cases[] = {{TWTY_INT8, 1},   {TWTY_UINT16, 2}, {TWTY_BOOL, 2},   {TWTY_FIX32, 4},   {TWTY_FRAME, 16},
               {TWTY_STR32, 34}, {TWTY_STR64, 66}, {TWTY_STR128, 130}, {TWTY_STR255, 256}, {TWTY_HANDLE, 2}};
  for (const auto& c : cases) EXPECT_EQ(GetItemSize(c.type), c.size);

  TW_IMAGEINFO info;
  std::memset(&info, 0x77, sizeof(info));
  InitImageInfo(info);
  EXPECT_EQ(+info.ImageWidth, -1);
  EXPECT_EQ(+info.SamplesPerPixel, 1);
  EXPECT_EQ(info.BitsPerSample[0], 0x7777);  // left for the caller
  EXPECT_EQ(info.BitsPerSample[7], 0);
  EXPECT_EQ(+info.BitsPerPixel, 1);
  EXPECT_EQ(info.Compression, 0);

  TW_FRAME frame;
  MakeFrame(frame, 1, 2, 3, 4);
  TW_IMAGELAYOUT layout;
  MakeImageLayout(layout, frame, 5, 6, 7);
  EXPECT_FLOAT_EQ(FIX32ToFloat(layout.Frame.Bottom), 4.0f);
  EXPECT_EQ(+layout.FrameNumber, 7u);
}

TEST(Records, IdentityTextsAreCutAndTerminated) {
  TW_IDENTITY identity;
  MakeIdentity(identity, std::string(32, 'M'), "Family", std::string(40, 'P'), 1, 5, 13, 1, "info", 2, 0, 3);
  EXPECT_EQ(+identity.Id, 0u);
  EXPECT_EQ(GetIdentityManufacturer(identity), std::string(32, 'M'));
  EXPECT_EQ(GetIdentityProductName(identity), std::string(32, 'P'));
  EXPECT_EQ(FormatVersion(identity.Version), "1.5");
  EXPECT_EQ(+identity.SupportedGroups, 3u);
  // A field without a terminating NUL is read only up to its width.
  std::memset(identity.Manufacturer, 'Z', sizeof(identity.Manufacturer));
  EXPECT_EQ(GetIdentityManufacturer(identity), std::string(34, 'Z'));
  TW_VERSION version{0xFFFF, 2, 0, 0, {}};
  EXPECT_EQ(FormatVersion(version), "-1.2");
}

TEST(Records, TempFilePath) {
  win32::ScopedSystemRoot root;
  char temp[MAX_PATH] = {};
  DWORD n = GetTempPathA(sizeof(temp), temp);
  ASSERT_GT(n, 0u);
  char path[256];
  MakeTempFilePath(path, "TWAIN.BMP");
  EXPECT_EQ(std::string(path), std::string(temp, n) + "TWAIN.BMP");
  MakeTempFilePath(path, "D:\\scans\\page.tif");
  EXPECT_EQ(std::string(path), "D:\\scans\\page.tif");
  MakeTempFilePath(path, std::string(400, 'n'));
  EXPECT_EQ(std::strlen(path), 255u);  // never past the field
}

}  // namespace
