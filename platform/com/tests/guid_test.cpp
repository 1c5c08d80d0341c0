#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/combase.h"
#include "com/guid.h"

namespace {

constexpr CLSID kDriverClass = com::Guid("{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");
static_assert(kDriverClass.Data1 == 0x7F9ED9BE && kDriverClass.Data2 == 0xCB0E && kDriverClass.Data3 == 0x4609);
static_assert(kDriverClass.Data4[0] == 0x8D && kDriverClass.Data4[1] == 0x90 && kDriverClass.Data4[7] == 0x6B);

TEST(Guid, FormatsAsTheRegistryText) {
  EXPECT_EQ(com::FormatGuid(kDriverClass), u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");
  EXPECT_EQ(com::FormatGuidA(GUID{}), "{00000000-0000-0000-0000-000000000000}");
  GUID leadingZeros{0x0000000A, 0x000B, 0x00C0, {0, 1, 2, 3, 4, 5, 6, 0x0F}};
  EXPECT_EQ(com::FormatGuidA(leadingZeros), "{0000000A-000B-00C0-0001-02030405060F}");
}

TEST(Guid, StringFromGUID2NeedsRoomForTheTerminator) {
  WCHAR buffer[40];
  std::memset(buffer, 0xFF, sizeof buffer);
  EXPECT_EQ(StringFromGUID2(kDriverClass, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(kDriverClass, nullptr, 40), 0);
  EXPECT_EQ(StringFromGUID2(kDriverClass, buffer, 39), 39);
  EXPECT_EQ(std::u16string(buffer), u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");
}

TEST(Guid, StringFromCLSIDAllocatesTaskMemory) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kDriverClass, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}");
  CoTaskMemFree(text);
  EXPECT_EQ(StringFromIID(kDriverClass, nullptr), E_INVALIDARG);
  com::FailNextAllocations(1);
  EXPECT_EQ(StringFromIID(kDriverClass, &text), E_OUTOFMEMORY);
  EXPECT_EQ(text, nullptr);
}

TEST(Guid, ParsesEitherCaseAndRoundTrips) {
  CLSID parsed{};
  ASSERT_EQ(CLSIDFromString(u"{7f9ed9be-cb0e-4609-8d90-0ec6d8e3bb6b}", &parsed), S_OK);
  EXPECT_EQ(parsed, kDriverClass);
  std::u16string text = com::FormatGuid(parsed);
  IID again{};
  ASSERT_EQ(IIDFromString(text.c_str(), &again), S_OK);
  EXPECT_EQ(again, kDriverClass);
}

TEST(Guid, RejectsMalformedTexts) {
  const char16_t* cases[] = {
      u"",
      u"7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B",     // no braces
      u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B",    // no closing brace
      u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}x",  // trailing text
      u"{7F9ED9BE-CB0E-4609-8D900EC6D8E3BB6B-}",   // dash misplaced
      u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6G}",   // not hex
      u"{7F9ED9BE CB0E-4609-8D90-0EC6D8E3BB6B}",   // space for a dash
      u"{+F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}",   // sign
  };
  for (const char16_t* text : cases) {
    CLSID clsid = kDriverClass;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING) << std::string(text, text + std::u16string(text).size());
    IID iid{};
    EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG);
  }
  EXPECT_EQ(CLSIDFromString(u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}", nullptr), E_INVALIDARG);
}

TEST(Guid, OrderingAndHashSeparateDistinctGuids) {
  GUID a = kDriverClass, b = kDriverClass;
  b.Data4[7] ^= 1;
  com::GuidLess less;
  EXPECT_TRUE(less(a, b) != less(b, a));
  EXPECT_FALSE(less(a, a));
  EXPECT_NE(com::GuidHash()(a), com::GuidHash()(b));
  EXPECT_TRUE(IsEqualGUID(a, kDriverClass));
  EXPECT_FALSE(IsEqualCLSID(a, b));
}

}  // namespace
