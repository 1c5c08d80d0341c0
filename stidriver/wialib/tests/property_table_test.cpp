#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "com/bstr.h"
#include "com/combase.h"
#include "wia/properties.h"
#include "wialib/ItemPropertyTable.h"
#include "win32/memory.h"
#include "win32/modules.h"

namespace {

// A stand-in for the service module that records the three calls of Apply.
struct Call {
  std::string function;
  BYTE* context;
  std::vector<PROPID> ids;
  std::vector<std::u16string> names;
  std::vector<LONG> values;  // VT_I4 values (and -1 for others)
  std::vector<ULONG> access;
};
std::vector<Call> calls;
HRESULT failAt = S_OK;
std::string failFunction;

HRESULT answer(const char* function) { return failFunction == function ? failAt : S_OK; }

HRESULT SetNames(BYTE* context, LONG n, PROPID* ids, LPOLESTR* names) {
  Call c{"names", context, {}, {}, {}, {}};
  for (LONG i = 0; i < n; ++i) {
    c.ids.push_back(ids[i]);
    c.names.push_back(names[i] ? names[i] : u"");
  }
  calls.push_back(c);
  return answer("names");
}
HRESULT WriteValues(BYTE* context, LONG n, const PROPSPEC* specs, const PROPVARIANT* values) {
  Call c{"values", context, {}, {}, {}, {}};
  for (LONG i = 0; i < n; ++i) {
    c.ids.push_back(specs[i].propid);
    c.values.push_back(values[i].vt == VT_I4 ? values[i].lVal : -1);
  }
  calls.push_back(c);
  return answer("values");
}
HRESULT SetAttributes(BYTE* context, LONG n, PROPSPEC* specs, PWIA_PROPERTY_INFO infos) {
  Call c{"attributes", context, {}, {}, {}, {}};
  for (LONG i = 0; i < n; ++i) {
    c.ids.push_back(specs[i].propid);
    c.access.push_back(infos[i].lAccessFlags);
  }
  calls.push_back(c);
  return answer("attributes");
}

template <class F>
FARPROC exportOf(F f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

class PropertyTable : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      win32::RegisterBuiltinModule("wiaservc", {{"wiasSetItemPropNames", exportOf(&SetNames)},
                                                {"wiasWriteMultiple", exportOf(&WriteValues)},
                                                {"wiasSetItemPropAttribs", exportOf(&SetAttributes)}});
      registered = true;
    }
    calls.clear();
    failFunction.clear();
  }
  CItemPropertyTable table_;
};

TEST_F(PropertyTable, EntriesCarryTheirKindAccessAndValidValues) {
  CBasicDynamicArray<LONG> resolutions;
  for (LONG r : {100, 150, 200}) resolutions.Append(r);
  CBasicDynamicArray<GUID> formats;
  formats.Append(WiaImgFmt_BMP);
  ASSERT_EQ(table_.AddLong(WIA_IPA_ACCESS_RIGHTS, u"Access Rights", 3), S_OK);
  ASSERT_EQ(table_.AddGuid(WIA_IPA_ITEM_CATEGORY, u"Item Category", WIA_CATEGORY_FEEDER), S_OK);
  ASSERT_EQ(table_.AddString(WIA_IPA_FILENAME_EXTENSION, u"Filename extension", u"BMP"), S_OK);
  ASSERT_EQ(table_.AddFlag(WIA_IPS_CUR_INTENT, u"Current Intent", 0, 0x30006), S_OK);
  ASSERT_EQ(table_.AddRange(WIA_IPS_XEXTENT, u"Horizontal Extent", 848, 848, 170, 1224), S_OK);
  ASSERT_EQ(table_.AddList(WIA_IPS_XRES, u"Horizontal Resolution", 100, 100, &resolutions), S_OK);
  ASSERT_EQ(table_.AddFormatList(u"Format", WiaImgFmt_BMP, WiaImgFmt_BMP, &formats), S_OK);
  ASSERT_EQ(table_.Count(), 7);
  struct Expect {
    VARTYPE vt;
    ULONG access;
  } expected[] = {{VT_I4, 9}, {VT_CLSID, 9}, {VT_BSTR, 9}, {VT_I4, 0x43}, {VT_I4, 0x13}, {VT_I4, 0x23}, {VT_CLSID, 0x23}};
  for (INT i = 0; i < 7; ++i) {
    EXPECT_EQ(table_[i]->pv.vt, expected[i].vt) << i;
    EXPECT_EQ(table_[i]->wpi.vt, expected[i].vt) << i;
    EXPECT_EQ(table_[i]->wpi.lAccessFlags, expected[i].access) << i;
    EXPECT_EQ(table_[i]->ps.ulKind, PRSPEC_PROPID);
    EXPECT_EQ(table_[i]->ps.propid, table_[i]->propid);
  }
  EXPECT_EQ(com::BstrText(table_[2]->pv.bstrVal), u"BMP");
  EXPECT_EQ(table_[3]->wpi.ValidVal.Flag.ValidBits, 0x30006);
  EXPECT_EQ(table_[4]->wpi.ValidVal.Range.Inc, 1);
  const WIA_PROPERTY_INFO& list = table_[5]->wpi;
  ASSERT_EQ(list.ValidVal.List.cNumList, 3);
  EXPECT_EQ(reinterpret_cast<LONG*>(list.ValidVal.List.pList)[2], 200);
  EXPECT_EQ(table_[6]->propid, static_cast<PROPID>(WIA_IPA_FORMAT));
  EXPECT_EQ(table_[6]->wpi.ValidVal.ListGuid.pList[0], WiaImgFmt_BMP);
  EXPECT_EQ(*table_[6]->pv.puuid, WiaImgFmt_BMP);
}

TEST_F(PropertyTable, RangesMustHoldTheirValues) {
  struct Case {
    LONG current, nominal, minimum, maximum;
    HRESULT expected;
  } cases[] = {
      {848, 848, 170, 1224, S_OK},      {5, 5, 5, 5, E_INVALIDARG},      {0, 0, 1, 0, E_INVALIDARG},
      {848, 1225, 170, 1224, E_INVALIDARG}, {848, 169, 170, 1224, E_INVALIDARG}, {1225, 848, 170, 1224, E_INVALIDARG},
      {169, 848, 170, 1224, E_INVALIDARG}, {170, 1224, 170, 1224, S_OK},
  };
  for (auto& c : cases)
    EXPECT_EQ(table_.AddRange(WIA_IPS_XEXTENT, u"X", c.current, c.nominal, c.minimum, c.maximum), c.expected)
        << c.current << " " << c.nominal << " " << c.minimum << " " << c.maximum;
  EXPECT_EQ(table_.Count(), 1);  // refused ones left the table alone
  EXPECT_EQ(table_[0]->pv.lVal, 170);
}

TEST_F(PropertyTable, SameIdTwiceKeepsTheLaterAtTheEnd) {
  ASSERT_EQ(table_.AddLong(WIA_IPA_DEPTH, u"Bits Per Pixel", 1), S_OK);
  ASSERT_EQ(table_.AddLong(WIA_IPA_PLANAR, u"Planar", 0), S_OK);
  ASSERT_EQ(table_.AddString(WIA_IPA_DEPTH, u"Bits Per Pixel", u"now a text"), S_OK);
  ASSERT_EQ(table_.Count(), 2);
  EXPECT_EQ(table_[0]->propid, static_cast<PROPID>(WIA_IPA_PLANAR));
  EXPECT_EQ(com::BstrText(table_[1]->pv.bstrVal), u"now a text");
  table_.Remove(WIA_IPA_PLANAR);
  table_.Remove(12345);
  EXPECT_EQ(table_.Count(), 1);
}

TEST_F(PropertyTable, MissingInputsAreRefused) {
  CBasicDynamicArray<LONG> empty;
  CBasicDynamicArray<GUID> noFormats;
  CBasicDynamicArray<GUID> formats;
  formats.Append(WiaImgFmt_BMP);
  EXPECT_EQ(table_.AddString(WIA_IPA_FILENAME_EXTENSION, u"Filename extension", nullptr), E_INVALIDARG);
  EXPECT_EQ(table_.AddList(WIA_IPS_XRES, u"X", 100, 100, &empty), E_INVALIDARG);
  EXPECT_EQ(table_.AddList(WIA_IPS_XRES, u"X", 100, 100, nullptr), E_INVALIDARG);
  EXPECT_EQ(table_.Count(), 0);
  ASSERT_EQ(table_.AddFormatList(u"Format", WiaImgFmt_BMP, WiaImgFmt_BMP, &formats), S_OK);
  // An empty format list takes the existing format entry away as well.
  EXPECT_EQ(table_.AddFormatList(u"Format", WiaImgFmt_BMP, WiaImgFmt_BMP, &noFormats), E_INVALIDARG);
  EXPECT_EQ(table_.Count(), 0);
}

TEST_F(PropertyTable, AnEntryThatCannotBeStoredIsReported) {
  for (LONG i = 0; i < 10; ++i) ASSERT_EQ(table_.AddLong(5000 + i, u"P", i), S_OK);
  auto localBefore = win32::GetHeapCounters().localBlocks;
  CBasicDynamicArray<LONG> values;
  values.Append(1);
  // The entry and its list are made, then the table cannot grow: the caller hears of it and
  // nothing is left behind.
  com::FailNextAllocations(1, 1);
  EXPECT_EQ(table_.AddList(6000, u"L", 1, 1, &values), E_OUTOFMEMORY);
  EXPECT_EQ(table_.Count(), 10);
  EXPECT_EQ(win32::GetHeapCounters().localBlocks, localBefore);
  // Out of memory for the entry itself, its text or its GUID.
  com::FailNextAllocations(1);
  EXPECT_EQ(table_.AddLong(6001, u"P", 1), E_OUTOFMEMORY);
  com::FailNextAllocations(1, 1);
  EXPECT_EQ(table_.AddString(6002, u"S", u"text"), E_OUTOFMEMORY);
  com::FailNextAllocations(1, 1);
  EXPECT_EQ(table_.AddGuid(6003, u"G", WiaImgFmt_BMP), E_OUTOFMEMORY);
  win32::FailNextAllocations(1);
  EXPECT_EQ(table_.AddList(6004, u"L", 1, 1, &values), E_OUTOFMEMORY);
  com::FailNextAllocations(0);
  EXPECT_EQ(table_.Count(), 10);
}

TEST_F(PropertyTable, ApplyInstallsNamesValuesThenAttributes) {
  BYTE item[1];
  EXPECT_EQ(table_.Apply(item), S_OK);
  EXPECT_TRUE(calls.empty());  // an empty table does not call the service

  ASSERT_EQ(table_.AddLong(WIA_IPA_ACCESS_RIGHTS, u"Access Rights", 3), S_OK);
  ASSERT_EQ(table_.AddRange(WIA_IPS_XEXTENT, u"Horizontal Extent", 848, 848, 170, 1224), S_OK);
  ASSERT_EQ(table_.Apply(item), S_OK);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].function, "names");
  EXPECT_EQ(calls[1].function, "values");
  EXPECT_EQ(calls[2].function, "attributes");
  for (auto& c : calls) {
    EXPECT_EQ(c.context, item);
    EXPECT_EQ(c.ids, (std::vector<PROPID>{WIA_IPA_ACCESS_RIGHTS, WIA_IPS_XEXTENT}));
  }
  EXPECT_EQ(calls[0].names, (std::vector<std::u16string>{u"Access Rights", u"Horizontal Extent"}));
  EXPECT_EQ(calls[1].values, (std::vector<LONG>{3, 848}));
  EXPECT_EQ(calls[2].access, (std::vector<ULONG>{9, 0x13}));
  EXPECT_EQ(table_.Count(), 2);  // the table keeps its entries

  // The first failing call ends the installation with its result.
  calls.clear();
  failFunction = "values";
  failAt = E_INVALIDARG;
  EXPECT_EQ(table_.Apply(item), E_INVALIDARG);
  EXPECT_EQ(calls.size(), 2u);
  failFunction.clear();
  com::FailNextAllocations(1, 2);
  EXPECT_EQ(table_.Apply(item), E_OUTOFMEMORY);
}

}  // namespace
