#include <gtest/gtest.h>

#include <cstring>

#include "com/combase.h"
#include "com/variant.h"

namespace {

// Counts its references so that tests can see Clear release them.
struct CountedUnknown : IUnknown {
  ULONG refs = 1;
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
};

template <class T>
T* taskArray(std::initializer_list<T> values) {
  auto* p = static_cast<T*>(CoTaskMemAlloc(values.size() * sizeof(T)));
  std::copy(values.begin(), values.end(), p);
  return p;
}

// Values of every owning kind; the sanitizer's leak check proves that Clear frees them.
std::vector<PROPVARIANT> owningValues() {
  std::vector<PROPVARIANT> values;
  auto add = [&](VARTYPE vt, auto fill) {
    PROPVARIANT v;
    PropVariantInit(&v);
    v.vt = vt;
    fill(v);
    values.push_back(v);
  };
  add(VT_BSTR, [](PROPVARIANT& v) { v.bstrVal = SysAllocString(u"Feeder"); });
  add(VT_LPWSTR, [](PROPVARIANT& v) { v.pwszVal = taskArray<WCHAR>({u'a', 0}); });
  add(VT_LPSTR, [](PROPVARIANT& v) { v.pszVal = taskArray<char>({'a', 0}); });
  add(VT_CLSID, [](PROPVARIANT& v) { v.puuid = taskArray<CLSID>({com::Guid("{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}")}); });
  add(VT_BLOB, [](PROPVARIANT& v) {
    v.blob.cbSize = 3;
    v.blob.pBlobData = taskArray<BYTE>({1, 2, 3});
  });
  add(VT_VECTOR | VT_I4, [](PROPVARIANT& v) {
    v.cal.cElems = 3;
    v.cal.pElems = taskArray<LONG>({100, 150, 200});
  });
  add(VT_VECTOR | VT_CLSID, [](PROPVARIANT& v) {
    v.cauuid.cElems = 1;
    v.cauuid.pElems = taskArray<CLSID>({GUID{}});
  });
  add(VT_VECTOR | VT_BSTR, [](PROPVARIANT& v) {
    v.cabstr.cElems = 2;
    v.cabstr.pElems = taskArray<BSTR>({SysAllocString(u"a"), SysAllocString(u"b")});
  });
  add(VT_VECTOR | VT_LPWSTR, [](PROPVARIANT& v) {
    v.calpwstr.cElems = 1;
    v.calpwstr.pElems = taskArray<LPWSTR>({taskArray<WCHAR>({u'x', 0})});
  });
  return values;
}

// The block a value owns: its counted elements or blob data, else its one pointer.
const void* ownedMemory(const PROPVARIANT& v) {
  if ((v.vt & VT_VECTOR) || v.vt == VT_BLOB) return v.cal.pElems;
  return v.pwszVal;
}

TEST(PropVariant, ClearFreesEveryOwningKindAndLeavesEmpty) {
  for (PROPVARIANT& v : owningValues()) {
    VARTYPE vt = v.vt;
    EXPECT_EQ(PropVariantClear(&v), S_OK) << vt;
    EXPECT_EQ(v.vt, VT_EMPTY);
    EXPECT_EQ(v.pwszVal, nullptr);
  }
}

TEST(PropVariant, CopyIsDeepForEveryOwningKind) {
  for (PROPVARIANT& v : owningValues()) {
    PROPVARIANT copy;
    ASSERT_EQ(PropVariantCopy(&copy, &v), S_OK) << v.vt;
    EXPECT_EQ(copy.vt, v.vt);
    EXPECT_NE(ownedMemory(copy), ownedMemory(v)) << v.vt;
    PropVariantClear(&v);
    // The copy is still whole after the original is gone.
    if (copy.vt == VT_BSTR) {
      EXPECT_EQ(com::BstrText(copy.bstrVal), u"Feeder");
    } else if (copy.vt == (VT_VECTOR | VT_I4)) {
      EXPECT_EQ(copy.cal.pElems[2], 200);
    } else if (copy.vt == (VT_VECTOR | VT_BSTR)) {
      EXPECT_EQ(com::BstrText(copy.cabstr.pElems[1]), u"b");
    }
    PropVariantClear(&copy);
  }
}

TEST(PropVariant, CopyOutOfMemoryLeavesEmptyAndLeaksNothing) {
  std::vector<PROPVARIANT> values = owningValues();
  for (PROPVARIANT& v : values) {
    PROPVARIANT copy;
    com::FailNextAllocations(1);
    EXPECT_EQ(PropVariantCopy(&copy, &v), E_OUTOFMEMORY) << v.vt;
    EXPECT_EQ(copy.vt, VT_EMPTY);
    com::FailNextAllocations(0);
  }
  // A failure at the second element of a text vector frees the array and the first element.
  PROPVARIANT& texts = values[7];
  ASSERT_EQ(texts.vt, VT_VECTOR | VT_BSTR);
  PROPVARIANT copy;
  com::FailNextAllocations(1, 2);
  EXPECT_EQ(PropVariantCopy(&copy, &texts), E_OUTOFMEMORY);
  EXPECT_EQ(copy.vt, VT_EMPTY);
  com::FailNextAllocations(0);
  FreePropVariantArray(static_cast<ULONG>(values.size()), values.data());
}

TEST(PropVariant, InterfacesAreCountedByCopyAndClear) {
  CountedUnknown unknown;
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = &unknown;
  unknown.AddRef();
  PROPVARIANT copy;
  ASSERT_EQ(PropVariantCopy(&copy, &v), S_OK);
  EXPECT_EQ(unknown.refs, 3u);
  PropVariantClear(&copy);
  PropVariantClear(&v);
  EXPECT_EQ(unknown.refs, 1u);
}

TEST(PropVariant, UnknownTypeIsRefusedAndKept) {
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = 99;
  v.lVal = 7;
  EXPECT_EQ(PropVariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(v.vt, 99);
  PROPVARIANT copy;
  EXPECT_EQ(PropVariantCopy(&copy, &v), DISP_E_BADVARTYPE);
  v.vt = VT_VECTOR | VT_UNKNOWN;
  EXPECT_EQ(PropVariantClear(&v), DISP_E_BADVARTYPE);
  EXPECT_EQ(PropVariantClear(nullptr), S_OK);
}

TEST(PropVariant, ScalarsCopyByValue) {
  PROPVARIANT v;
  PropVariantInit(&v);
  v.vt = VT_I4;
  v.lVal = -1000;
  PROPVARIANT copy;
  ASSERT_EQ(PropVariantCopy(&copy, &v), S_OK);
  EXPECT_EQ(copy.vt, VT_I4);
  EXPECT_EQ(copy.lVal, -1000);
}

TEST(Variant, ClearAndCopyOwnTheirTexts) {
  VARIANT a, b;
  VariantInit(&a);
  VariantInit(&b);
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"text");
  b.vt = VT_BSTR;
  b.bstrVal = SysAllocString(u"replaced");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);  // frees b's old text first
  EXPECT_NE(a.bstrVal, b.bstrVal);
  EXPECT_EQ(com::BstrText(b.bstrVal), u"text");
  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(VariantClear(&b), S_OK);
  EXPECT_EQ(b.vt, VT_EMPTY);
  CountedUnknown unknown;
  a.vt = VT_UNKNOWN;
  a.punkVal = &unknown;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(unknown.refs, 2u);
  VariantClear(&b);
  EXPECT_EQ(unknown.refs, 1u);
  a.vt = VT_CLSID;  // not a VARIANT type
  EXPECT_EQ(VariantClear(&a), DISP_E_BADVARTYPE);
}

}  // namespace
