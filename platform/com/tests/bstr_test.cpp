#include <gtest/gtest.h>

#include <cstring>

#include "com/bstr.h"
#include "com/combase.h"

namespace {

TEST(Bstr, CarriesItsByteLengthBeforeTheText) {
  BSTR s = SysAllocString(u"Feeder");
  ASSERT_NE(s, nullptr);
  uint32_t prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<BYTE*>(s) - 4, 4);
  EXPECT_EQ(prefix, 12u);
  EXPECT_EQ(SysStringLen(s), 6u);
  EXPECT_EQ(SysStringByteLen(s), 12u);
  EXPECT_EQ(s[6], u'\0');
  EXPECT_EQ(com::BstrText(s), u"Feeder");
  SysFreeString(s);
}

TEST(Bstr, KeepsEmbeddedNulsAndZeroFillsWithoutText) {
  const char16_t text[] = {u'a', 0, u'b'};
  BSTR s = SysAllocStringLen(text, 3);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(com::BstrText(s), std::u16string(text, 3));
  SysFreeString(s);
  BSTR blank = SysAllocStringLen(nullptr, 4);
  ASSERT_NE(blank, nullptr);
  for (int i = 0; i <= 4; ++i) EXPECT_EQ(blank[i], 0);
  SysFreeString(blank);
}

TEST(Bstr, ByteLengthMayBeOdd) {
  BSTR s = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(s), 3u);
  EXPECT_EQ(SysStringLen(s), 1u);
  EXPECT_EQ(std::memcmp(s, "abc\0\0", 5), 0);
  SysFreeString(s);
}

TEST(Bstr, NullInputsAreHarmless) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
  EXPECT_EQ(com::BstrText(nullptr), u"");
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(Bstr, ReAllocMayCopyFromTheOldString) {
  BSTR s = SysAllocString(u"Root\\Feeder");
  ASSERT_TRUE(SysReAllocStringLen(&s, s + 5, 6));
  EXPECT_EQ(com::BstrText(s), u"Feeder");
  ASSERT_TRUE(SysReAllocString(&s, u"Root"));
  EXPECT_EQ(com::BstrText(s), u"Root");
  SysFreeString(s);
}

TEST(Bstr, OutOfMemoryKeepsTheOldString) {
  BSTR s = SysAllocString(u"kept");
  com::FailNextAllocations(1);
  EXPECT_FALSE(SysReAllocString(&s, u"lost"));
  EXPECT_EQ(com::BstrText(s), u"kept");
  com::FailNextAllocations(1);
  EXPECT_EQ(SysAllocString(u"x"), nullptr);
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);  // beyond the 32-bit byte length
  SysFreeString(s);
}

}  // namespace
