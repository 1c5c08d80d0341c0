#include <gtest/gtest.h>

#include <string>

#include "com/combase.h"
#include "wialib/BasicDynamicArray.h"
#include "wialib/BasicString.h"
#include "win32/modules.h"

namespace {

TEST(BasicDynamicArray, GrowsInStepsOfTen) {
  CBasicDynamicArray<LONG> a;
  EXPECT_EQ(a.Capacity(), 0);
  EXPECT_EQ(a.Items(), nullptr);
  for (LONG i = 0; i < 11; ++i) {
    ASSERT_TRUE(a.Append(i));
    EXPECT_EQ(a.Capacity(), i < 10 ? 10 : 20) << i;
  }
  EXPECT_EQ(a.Count(), 11);
  EXPECT_TRUE(a.Reserve(20));
  EXPECT_EQ(a.Capacity(), 20);
  EXPECT_TRUE(a.Reserve(35));
  EXPECT_EQ(a.Capacity(), 40);
  EXPECT_EQ(a[10], 10);
}

TEST(BasicDynamicArray, RemoveKeepsTheOrderOfTheRest) {
  CBasicDynamicArray<LONG> a;
  for (LONG i = 0; i < 11; ++i) a.Append(i * 100);
  a.RemoveAt(0);
  ASSERT_EQ(a.Count(), 10);
  for (LONG i = 0; i < 10; ++i) EXPECT_EQ(a[i], (i + 1) * 100);
  a.RemoveAt(9);
  a.RemoveAt(4);
  ASSERT_EQ(a.Count(), 8);
  EXPECT_EQ(a[4], 600);
  for (INT bad : {-1, 8, 100}) a.RemoveAt(bad);
  EXPECT_EQ(a.Count(), 8);
}

TEST(BasicDynamicArray, FailedGrowthKeepsEverythingAndIsReported) {
  CBasicDynamicArray<GUID> a;
  for (int i = 0; i < 10; ++i) a.Append(GUID{static_cast<DWORD>(i), 0, 0, {}});
  com::FailNextAllocations(1);
  EXPECT_FALSE(a.Append(GUID{99, 0, 0, {}}));
  EXPECT_EQ(a.Count(), 10);
  EXPECT_EQ(a.Capacity(), 10);
  EXPECT_EQ(a[9].Data1, 9u);
  com::FailNextAllocations(1);
  a.RemoveAt(0);  // needs a new array too
  EXPECT_EQ(a.Count(), 10);
  EXPECT_EQ(a[0].Data1, 0u);
  EXPECT_FALSE(a.Reserve(INT32_MAX));  // beyond what the count can address
  EXPECT_TRUE(a.Append(GUID{10, 0, 0, {}}));
}

TEST(BasicString, StartsInItsOwnBufferAndMovesToTheHeap) {
  CBasicStringW s;
  EXPECT_EQ(s.Capacity(), 128u);
  EXPECT_EQ(s.Length(), 0u);
  ASSERT_TRUE(s.Assign(u"sti.dll,-1001"));
  EXPECT_EQ(std::u16string(s.Text()), u"sti.dll,-1001");
  EXPECT_EQ(s.Capacity(), 128u);
  std::u16string longText(300, u'x');
  ASSERT_TRUE(s.Assign(longText.c_str()));
  EXPECT_EQ(s.Capacity(), 301u + 16u);
  EXPECT_EQ(std::u16string(s.Text()), longText);
  ASSERT_TRUE(s.Reserve(10));  // already room
  EXPECT_EQ(s.Capacity(), 317u);
  ASSERT_TRUE(s.Assign(nullptr));
  EXPECT_EQ(s.Length(), 0u);
}

TEST(BasicString, FailedGrowthKeepsTheTextAndSetsTheErrorFlag) {
  CBasicStringW s;
  s.Assign(u"kept");
  com::FailNextAllocations(1);
  std::u16string longText(200, u'y');
  EXPECT_FALSE(s.Assign(longText.c_str()));
  EXPECT_TRUE(s.HasError());
  EXPECT_EQ(std::u16string(s.Text()), u"kept");
}

// A string table for the program's own module.
const std::u16string& longString() {
  static const std::u16string text(3000, u'L');
  return text;
}

class StringTable : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_.strings = {{200, u"Device connected"}, {207, longString().c_str()}};
    win32::RegisterModuleResources(GetModuleHandleW(nullptr), &resources_);
  }
  void TearDown() override { win32::RegisterModuleResources(GetModuleHandleW(nullptr), nullptr); }
  win32::ModuleResources resources_;
};

TEST_F(StringTable, LoadsFromTheMainModuleWhenNoneIsGiven) {
  CBasicStringW s;
  ASSERT_TRUE(s.LoadStringResource(200, nullptr));
  EXPECT_EQ(std::u16string(s.Text()), u"Device connected");
  ASSERT_TRUE(s.LoadStringResource(207, GetModuleHandleW(nullptr)));  // longer than the first try
  EXPECT_EQ(std::u16string(s.Text()), longString());
  s.Assign(u"old text");
  ASSERT_TRUE(s.LoadStringResource(999, nullptr));  // an id the module lacks
  EXPECT_EQ(s.Length(), 0u);
  com::FailNextAllocations(1);
  CBasicStringW fresh;
  EXPECT_FALSE(fresh.LoadStringResource(200, nullptr));
}

}  // namespace
