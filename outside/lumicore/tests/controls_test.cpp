// The controls as a container sees them through COM: exactly their members with their types,
// the error protocol's exception, the scanner list, settings written where asked, and the window.
#include <gtest/gtest.h>

#include <string>

#include "Lumicore.h"
#include "afx/afxocc.h"
#include "afxtest/fixture.h"
#include "com/combase.h"
#include "lumicore_rig.h"

namespace {

using lumicore::ControlKind;

class LumicoreTest : public afxtest::UiTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    ASSERT_TRUE(lumicore::test::RegisterControls());
    parent_ = afxtest::MakeRecordingParent(&rec);
  }
  void TearDown() override {
    for (IDispatch* control : made_) control->Release();
    CoUninitialize();
  }

  // A control of this kind with its window.
  IDispatch* Make(ControlKind kind) {
    IDispatch* control = nullptr;
    EXPECT_EQ(CoCreateInstance(lumicore::Table(kind).clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&control)),
              S_OK);
    if (control == nullptr) return nullptr;
    made_.push_back(control);
    IControlWindow* window = nullptr;
    EXPECT_EQ(control->QueryInterface(IID_IControlWindow, reinterpret_cast<void**>(&window)), S_OK);
    RECT rect{0, 0, 10, 10};
    HWND hwnd = nullptr;
    EXPECT_EQ(window->CreateControlWindow(parent_, &rect, WS_CHILD, 2200, "", &hwnd), S_OK);
    EXPECT_EQ(GetParent(hwnd), parent_);
    EXPECT_EQ(GetDlgCtrlID(hwnd), 2200);
    window->Release();
    return control;
  }

  static VARIANT Sample(VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    if (type == VT_BSTR) v.bstrVal = SysAllocString(u"");
    return v;
  }

  static HRESULT Call(IDispatch* control, DISPID id, WORD flags, VARIANT* argument, VARIANT* result,
                      EXCEPINFO* info = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{argument, flags == DISPATCH_PROPERTYPUT ? &named : nullptr, argument != nullptr ? 1u : 0u,
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO ignored{};
    const HRESULT hr = control->Invoke(id, IID_NULL, 0, flags, &params, result, info != nullptr ? info : &ignored, nullptr);
    if (info == nullptr) {
      SysFreeString(ignored.bstrDescription);
      SysFreeString(ignored.bstrSource);
    }
    return hr;
  }

  static HRESULT Put(IDispatch* control, DISPID id, VARIANT value, EXCEPINFO* info = nullptr) {
    VARIANT unused;
    VariantInit(&unused);
    const HRESULT hr = Call(control, id, DISPATCH_PROPERTYPUT, &value, &unused, info);
    VariantClear(&value);
    return hr;
  }
  static VARIANT I4(LONG n) {
    VARIANT v = Sample(VT_I4);
    v.lVal = n;
    return v;
  }
  static VARIANT Text(const char16_t* text) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    return v;
  }
  static std::u16string GetText(IDispatch* control, DISPID id, SHORT index = 0) {
    VARIANT result, i = Sample(VT_I2);
    VariantInit(&result);
    i.iVal = index;
    EXPECT_EQ(Call(control, id, DISPATCH_PROPERTYGET, index != 0 ? &i : nullptr, &result), S_OK);
    std::u16string text = result.vt == VT_BSTR ? com::BstrText(result.bstrVal) : u"?";
    VariantClear(&result);
    return text;
  }

  static void WriteScript(const std::string& content) { ASSERT_TRUE(lumicore::test::WriteScript(content)); }

  HWND parent_ = nullptr;
  std::vector<IDispatch*> made_;
};

// Every member of every table answers with its type; other dispids, other kinds and other types
// are refused with the dispatch errors.
TEST_F(LumicoreTest, ControlsAnswerExactlyTheirMembers) {
  size_t total = 0;
  for (int k = 0; k < lumicore::kControlKinds; ++k) {
    const lumicore::ControlTable& table = lumicore::Table(static_cast<ControlKind>(k));
    SCOPED_TRACE(table.name);
    IDispatch* control = Make(static_cast<ControlKind>(k));
    ASSERT_NE(control, nullptr);
    total += table.count;
    for (size_t i = 0; i < table.count; ++i) {
      const lumicore::Member& m = table.members[i];
      SCOPED_TRACE(m.name);
      VARIANT result;
      VariantInit(&result);
      switch (m.kind) {
        case lumicore::kGet:
          ASSERT_EQ(Call(control, m.dispid, DISPATCH_PROPERTYGET, nullptr, &result), S_OK);
          EXPECT_EQ(result.vt, m.type);
          break;
        case lumicore::kIndexedGet: {
          VARIANT index = Sample(VT_I2);
          index.iVal = 1;
          ASSERT_EQ(Call(control, m.dispid, DISPATCH_PROPERTYGET, &index, &result), S_OK);
          EXPECT_EQ(result.vt, m.type);
          VARIANT wrong = Sample(VT_I4);
          EXPECT_EQ(Call(control, m.dispid, DISPATCH_PROPERTYGET, &wrong, &result), DISP_E_TYPEMISMATCH);
          break;
        }
        case lumicore::kPut: {
          EXPECT_EQ(Put(control, m.dispid, Sample(m.type)), S_OK);
          EXPECT_EQ(Put(control, m.dispid, Sample(m.type == VT_R4 ? VT_I4 : VT_R4)), DISP_E_TYPEMISMATCH);
          break;
        }
        case lumicore::kMethod:
          EXPECT_EQ(Call(control, m.dispid, DISPATCH_METHOD, nullptr, &result), S_OK);
          break;
      }
      VariantClear(&result);
    }
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(control, 9999, DISPATCH_PROPERTYGET, nullptr, &result), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(Call(control, -552, DISPATCH_METHOD, nullptr, &result), DISP_E_MEMBERNOTFOUND);
    // The scanner's page source (88) is put only.
    if (k == lumicore::kScan) {
      EXPECT_EQ(Call(control, 88, DISPATCH_PROPERTYGET, nullptr, &result), DISP_E_MEMBERNOTFOUND);
    }
  }
  EXPECT_EQ(total, 180u);
}

TEST_F(LumicoreTest, ScannerListEndsWithAnEmptyName) {
  WriteScript("[Scanners]\n1=Plexaris 4700\n2=Plexaris 4700 #2\n");
  IDispatch* scan = Make(lumicore::kScan);
  EXPECT_EQ(GetText(scan, 114, 1), u"Plexaris 4700");
  EXPECT_EQ(GetText(scan, 114, 2), u"Plexaris 4700 #2");
  EXPECT_EQ(GetText(scan, 114, 3), u"");
  EXPECT_EQ(GetText(scan, 56, 1), u"TIFF");
  EXPECT_EQ(GetText(scan, 56, 4), u"");
}

TEST_F(LumicoreTest, OpeningAnUnknownScannerFailsWithTheControlsErrorNumber) {
  WriteScript("[Scanners]\n1=Plexaris 4700\n");
  IDispatch* scan = Make(lumicore::kScan);
  ASSERT_EQ(Put(scan, 112, Text(u"Elsewhere")), S_OK);
  EXCEPINFO info{};
  ASSERT_EQ(Put(scan, 3, I4(1), &info), DISP_E_EXCEPTION);
  EXPECT_EQ(static_cast<WORD>(info.scode & 0xFFFF), lumicore::kErrorOpen);
  EXPECT_EQ(com::BstrText(info.bstrDescription), u"The scanner cannot be opened.");
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  // The error number written back gives the text; 0 gives none.
  ASSERT_EQ(Put(scan, 86, I4(lumicore::kErrorOpen)), S_OK);
  EXPECT_EQ(GetText(scan, 87), u"The scanner cannot be opened.");
  ASSERT_EQ(Put(scan, 86, I4(0)), S_OK);
  EXPECT_EQ(GetText(scan, 87), u"");
  // The File Import source opens only a source that the info object holds.
  ASSERT_EQ(Put(scan, 8, I4(1)), S_OK);
  ASSERT_EQ(Put(scan, 112, Text(u"ZYX File Import")), S_OK);
  EXPECT_EQ(Put(scan, 3, I4(1)), DISP_E_EXCEPTION);
  ASSERT_TRUE(lumicore::test::RegisterSource(u"ZYX File Import"));
  EXPECT_EQ(Put(scan, 3, I4(1)), S_OK);
}

TEST_F(LumicoreTest, ScriptedFaultThrowsFromTheMember) {
  WriteScript("[Faults]\nImgp.9=20300\n[Errors]\n20300=Bar codes are not licensed.\n");
  IDispatch* imgp = Make(lumicore::kImgp);
  VARIANT on = Sample(VT_BOOL);
  on.boolVal = VARIANT_TRUE;
  EXCEPINFO info{};
  ASSERT_EQ(Put(imgp, 9, on, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode & 0xFFFF, 20300);
  EXPECT_EQ(com::BstrText(info.bstrDescription), u"Bar codes are not licensed.");
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
}

TEST_F(LumicoreTest, ControlWindowGoesWithTheControl) {
  IDispatch* view = Make(lumicore::kView);
  HWND child = GetWindow(parent_, GW_CHILD);
  ASSERT_TRUE(IsWindow(child));
  made_.clear();
  view->Release();
  EXPECT_FALSE(IsWindow(child));
}

}  // namespace
