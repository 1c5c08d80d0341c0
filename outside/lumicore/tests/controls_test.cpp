// The controls as a container sees them through COM: exactly their members with their types,
// the error protocol's exception, the scanner list, settings written where asked, and the window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Lumicore.h"
#include "afx/afxocc.h"
#include "afxtest/fixture.h"
#include "devsetup.h"
#include "emulator/port_backend.h"
#include "emulator/sense.h"
#include "com/combase.h"
#include "com/refcounted.h"
#include "image.h"
#include "lumicore_rig.h"
#include "win32/memory.h"
#include "win32/profile.h"
#include "win32/root.h"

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
  static VARIANT I2(SHORT n) {
    VARIANT v = Sample(VT_I2);
    v.iVal = n;
    return v;
  }
  static VARIANT R4(float f) {
    VARIANT v = Sample(VT_R4);
    v.fltVal = f;
    return v;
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

// The view control over a picture of 64 by 48: colour gradients with a black block at the top
// left, so that a turn, a cut or a wrong scroll shows.
class LumicoreViewTest : public LumicoreTest {
 protected:
  void SetUp() override {
    LumicoreTest::SetUp();
    picture_ = lumicore::BlankImage(64, 48, 24);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) {
        uint8_t* p = picture_.rgb.data() + (static_cast<size_t>(y) * 64 + static_cast<size_t>(x)) * 3;
        const bool block = x < 8 && y < 6;
        p[0] = block ? 0 : static_cast<uint8_t>(x * 4);
        p[1] = block ? 0 : static_cast<uint8_t>(y * 5);
        p[2] = block ? 0 : 200;
      }
    std::string error;
    std::filesystem::create_directories(win32::MapPath(std::string_view("C:\\")));
    ASSERT_TRUE(lumicore::WriteImageFile(win32::MapPath(std::string_view("C:\\page.bmp")).string(), picture_,
                                         lumicore::kCompressionBmp, &error))
        << error;
    view_ = Make(lumicore::kView);
    ASSERT_NE(view_, nullptr);
    hwnd_ = FindWindowExA(parent_, nullptr, "LumicoreControl", nullptr);
    ASSERT_NE(hwnd_, nullptr);
    MoveWindow(hwnd_, 0, 0, 120, 90, TRUE);
    ShowWindow(hwnd_, SW_SHOW);
    ASSERT_EQ(Put(view_, -501, I4(static_cast<LONG>(RGB(128, 128, 128)))), S_OK);
    ASSERT_EQ(Put(view_, 31, Text(u"C:\\page.bmp")), S_OK);
  }

  // A green rectangle over the picture, as the image windows mark a bar code.
  void AddRectangle(float left, float top, float width, float height) {
    ASSERT_EQ(Put(view_, 77, I4(3)), S_OK);
    ASSERT_EQ(Put(view_, 73, I4(2)), S_OK);
    ASSERT_EQ(Put(view_, 71, R4(left)), S_OK);
    ASSERT_EQ(Put(view_, 70, R4(top)), S_OK);
    ASSERT_EQ(Put(view_, 64, I4(0x00FF00)), S_OK);
    ASSERT_EQ(Put(view_, 69, R4(width)), S_OK);
    ASSERT_EQ(Put(view_, 68, R4(height)), S_OK);
  }

  LONG GetNumber(DISPID id) { return GetNumberOf(view_, id); }
  static LONG GetNumberOf(IDispatch* control, DISPID id) {
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(control, id, DISPATCH_PROPERTYGET, nullptr, &result), S_OK);
    return result.vt == VT_I2 ? result.iVal : result.lVal;
  }

  // The picture's pixels of the clipboard's DIB, top-down.

  lumicore::Image picture_;
  IDispatch* view_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(LumicoreViewTest, DrawsItsImageZoomedAndScrolledWithRectangles) {
  struct Case {
    const char* name;
    SHORT num, den, scrollX, scrollY;
    LONG displayWidth, displayHeight;
  };
  const Case cases[] = {
      {.name = "view_253_254.png", .num = 253, .den = 254, .scrollX = 0, .scrollY = 0, .displayWidth = 63, .displayHeight = 47},
      {.name = "view_126_253.png", .num = 126, .den = 253, .scrollX = 0, .scrollY = 0, .displayWidth = 31, .displayHeight = 23},
      {.name = "view_2_1_scrolled.png", .num = 2, .den = 1, .scrollX = 10, .scrollY = 6, .displayWidth = 128, .displayHeight = 96},
  };
  AddRectangle(20.0f, 10.0f, 16.0f, 12.0f);
  EXPECT_EQ(GetNumber(80), 64);
  EXPECT_EQ(GetNumber(81), 48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Put(view_, 40, I2(c.num)), S_OK);
    ASSERT_EQ(Put(view_, 39, I2(c.den)), S_OK);
    ASSERT_EQ(Put(view_, 45, I2(c.scrollX)), S_OK);
    ASSERT_EQ(Put(view_, 47, I2(c.scrollY)), S_OK);
    EXPECT_EQ(GetNumber(82), c.displayWidth);
    EXPECT_EQ(GetNumber(83), c.displayHeight);
    afxtest::ExpectPicture(hwnd_, std::filesystem::path(LUMICORE_TEST_PICTURES) / c.name, c.name);
  }
}

TEST_F(LumicoreViewTest, CopiesTheImageOrTheRectanglesAreaAsDib) {
  ASSERT_EQ(Put(view_, 17, I4(10)), S_OK);
  lumicore::Image whole = lumicore::test::ClipboardPicture();
  EXPECT_EQ(whole.width, 64);
  EXPECT_EQ(whole.height, 48);
  EXPECT_TRUE(whole.rgb == picture_.rgb);
  AddRectangle(5.0f, 3.0f, 20.0f, 10.0f);
  ASSERT_EQ(Put(view_, 77, I4(9)), S_OK);
  lumicore::Image area = lumicore::test::ClipboardPicture(), expected;
  ASSERT_TRUE(lumicore::Cut(picture_, 5, 3, 20, 10, &expected));
  EXPECT_EQ(area.width, 20);
  EXPECT_EQ(area.height, 10);
  EXPECT_TRUE(area.rgb == expected.rgb);
}

// A file that cannot be read shows nothing and has no size.
TEST_F(LumicoreViewTest, UnreadableFileShowsAnEmptyView) {
  std::ofstream(win32::MapPath(std::string_view("C:\\broken.tif")), std::ios::binary) << "II*\0garbage";
  ASSERT_EQ(Put(view_, 31, Text(u"C:\\broken.tif")), S_OK);
  EXPECT_EQ(GetNumber(80), 0);
  EXPECT_EQ(GetNumber(82), 0);
  ASSERT_EQ(Put(view_, 17, I4(10)), S_OK);
  afxtest::ExpectPicture(hwnd_, std::filesystem::path(LUMICORE_TEST_PICTURES) / "view_unreadable.png", "view_unreadable.png");
}

// The events a control raises, in order; a handler may answer each.
class EventSink final : public com::RefCounted<EventSink, IDispatch> {
 public:
  std::string events;
  std::vector<std::pair<int, std::u16string>> errors;  // of the error events
  std::function<void(DISPID)> onEvent;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
    events += std::to_string(id) + " ";
    // The error event's code (first argument, last in the array) and text, both by reference.
    if (id == 7 && params != nullptr && params->cArgs == 2 && params->rgvarg[1].vt == (VT_I2 | VT_BYREF) &&
        params->rgvarg[0].vt == (VT_BSTR | VT_BYREF))
      errors.emplace_back(*static_cast<SHORT*>(params->rgvarg[1].byref),
                          com::BstrText(*static_cast<BSTR*>(params->rgvarg[0].byref)));
    if (onEvent) onEvent(id);
    return S_OK;
  }
};

// A scripted scan of two pages from image files of the script, with the view's display handle
// as front display: event 4 knows each page's size, the page is written where it names, and the
// view shows it at once, still inside the scan.
TEST_F(LumicoreViewTest, ScannedPagesAreImageFilesShownThroughTheDisplayHandle) {
  WriteScript("[Scan]\nPages=2\n[Page1]\nFile=C:\\page.bmp\n[Page2]\nWidth=30\nHeight=20\nDepth=24\n");
  IDispatch* scan = Make(lumicore::kScan);
  ASSERT_NE(scan, nullptr);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(scan->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(DIID_LumicoreEvents, &point), S_OK);
  container->Release();
  auto* sink = new EventSink;
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink), &cookie), S_OK);
  std::vector<std::string> seen;
  int page = 0;
  sink->onEvent = [&](DISPID id) {
    if (id == 4) {
      ++page;
      seen.push_back(std::to_string(GetNumberOf(scan, 99)) + "x" + std::to_string(GetNumberOf(scan, 100)) + " c" +
                     std::to_string(GetNumberOf(scan, 53)) + " " + (GetNumberOf(scan, 98) > 0 ? "sized" : "empty"));
      EXPECT_EQ(Put(scan, 96, Text(page == 1 ? u"C:\\out1.jpg" : u"C:\\out2.jpg")), S_OK);
    }
    if (id == 3 && page == 1) seen.push_back("shown " + std::to_string(GetNumber(80)));
  };
  ASSERT_EQ(Put(scan, 55, Text(u"JPEG")), S_OK);
  ASSERT_EQ(Put(scan, 82, I4(GetNumber(85))), S_OK);
  ASSERT_EQ(Put(scan, 12, I4(1)), S_OK);
  ASSERT_EQ(Put(scan, 3, I4(1)), S_OK);
  ASSERT_EQ(Put(scan, 3, I4(5)), S_OK);
  EXPECT_EQ(sink->events, "1 3 4 3 4 2 ");
  EXPECT_EQ(seen, (std::vector<std::string>{"64x48 c8192 sized", "shown 64", "30x20 c8192 sized"}));
  EXPECT_EQ(GetText(view_, 31), u"C:\\out2.jpg");
  EXPECT_EQ(GetNumber(80), 30);
  lumicore::Image first;
  std::string error;
  ASSERT_TRUE(lumicore::ReadImageFile(win32::MapPath(std::string_view("C:\\out1.jpg")).string(), &first, &error)) << error;
  EXPECT_EQ(first.width, 64);
  point->Unadvise(cookie);
  point->Release();
  sink->Release();
}

// The scanner control without a script is a TWAIN application: the manager's sources are its
// scanners, and a job takes the emulated scanner's sheets from quenta page by page.
class LumicoreTwainTest : public LumicoreViewTest {
 protected:
  static std::u16string Wide16(const std::string& text) { return std::u16string(text.begin(), text.end()); }
  void SetUp() override {
    LumicoreViewTest::SetUp();
    std::string message;
    ASSERT_EQ(devsetup::Install(devsetup::Options{}, &message), S_OK) << message;
    port_ = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0",
                                                          std::make_shared<emulator::Scanner>(emulator::ScannerConfig{}));
    scan_ = Make(lumicore::kScan);
    ASSERT_NE(scan_, nullptr);
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(scan_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(DIID_LumicoreEvents, &point_), S_OK);
    container->Release();
    sink_ = new EventSink;
    ASSERT_EQ(point_->Advise(static_cast<IDispatch*>(sink_), &cookie_), S_OK);
    // Each page is written where event 4 names it, numbered.
    sink_->onEvent = [this](DISPID id) {
      if (id != 4) return;
      ++pages_;
      widths_.push_back(GetNumberOf(scan_, 99));
      sizes_.push_back(std::to_string(GetNumberOf(scan_, 99)) + "x" + std::to_string(GetNumberOf(scan_, 100)) + " c" +
                       std::to_string(GetNumberOf(scan_, 53)) + " r" + std::to_string(GetNumberOf(scan_, 164)) + "," +
                       std::to_string(GetNumberOf(scan_, 165)));
      const std::u16string file = u"C:\\scan" + Wide16(std::to_string(pages_)) + u".tif";
      EXPECT_EQ(Put(scan_, 96, Text(file.c_str())), S_OK);
      if (onPage_) onPage_(pages_);
    };
  }
  void TearDown() override {
    if (point_ != nullptr) {
      point_->Unadvise(cookie_);
      point_->Release();
    }
    if (sink_ != nullptr) sink_->Release();
    for (IDispatch* control : made_) control->Release();
    made_.clear();
    port_.reset();
    LumicoreViewTest::TearDown();
  }
  // The scanner's settings as a settings file holds them, loaded by action 8.
  void Choose(bool duplex, bool colour) {
    const std::string ini = (root_.path() / "scan.ini").string();
    std::ofstream(ini) << "[WynScan]\nProperty29=" << duplex << "\nProperty1001=" << colour << "\n";
    ASSERT_EQ(Put(scan_, 79, Text(Wide16(ini).c_str())), S_OK);
    ASSERT_EQ(Put(scan_, 80, Text(u"WynScan")), S_OK);
    ASSERT_EQ(Put(scan_, 3, I4(8)), S_OK);
  }
  lumicore::Image Page(int n) {
    lumicore::Image image;
    std::string error;
    const std::string file = "C:\\scan" + std::to_string(n) + ".tif";
    EXPECT_TRUE(lumicore::ReadImageFile(win32::MapPath(std::string_view(file)).string(), &image, &error)) << error;
    return image;
  }
  emulator::Scanner& scanner() { return port_->scanner(); }

  std::unique_ptr<emulator::ScopedEmulatorPort> port_;
  IDispatch* scan_ = nullptr;
  IConnectionPoint* point_ = nullptr;
  EventSink* sink_ = nullptr;
  DWORD cookie_ = 0;
  int pages_ = 0;
  std::vector<std::string> sizes_;
  std::vector<LONG> widths_;  // of the pages, at event 4
  // Letter paper at 200 dots per inch: 1700 pixels wide, rounded up by the scanner's alignment.
  static void ExpectLetterWidth(LONG width) {
    EXPECT_GE(width, 1700);
    EXPECT_LE(width, 1728);
  }
  std::function<void(int)> onPage_;
};

TEST_F(LumicoreTwainTest, ScansEverySideOfTheFeedersSheetsAsNumberedPages) {
  const std::u16string source = GetText(scan_, 114, 1);
  ASSERT_FALSE(source.empty()) << "the manager lists the installed scanner";
  EXPECT_EQ(GetText(scan_, 114, 2), u"");
  // No name: the manager's default source, whose name the control then carries.
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  EXPECT_EQ(GetText(scan_, 112), source);
  Choose(true, false);
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 3 4 3 4 3 4 3 4 3 4 2 ");
  EXPECT_TRUE(sink_->errors.empty());
  ASSERT_EQ(pages_, 6);
  // Letter paper at 200 dots per inch in black and white: G4, resolution code 8.
  EXPECT_EQ(sizes_[0], std::to_string(widths_[0]) + "x2200 c8 r8,8");
  for (int n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    const lumicore::Image image = Page(n);
    ExpectLetterWidth(image.width);
    EXPECT_EQ(image.width, widths_[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(image.height, 2200);
    EXPECT_EQ(image.depth, 1);
  }
  EXPECT_EQ(scanner().SheetsInFeeder(), 0u);
  ASSERT_EQ(Put(scan_, 3, I4(2)), S_OK);
}

TEST_F(LumicoreTwainTest, ColourChoiceGivesColourPages) {
  ASSERT_EQ(Put(scan_, 112, Text(GetText(scan_, 114, 1).c_str())), S_OK);
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  Choose(false, true);
  scanner().SetSheetsInFeeder(1);
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 2 ");
  ASSERT_EQ(sizes_.size(), 1u);
  EXPECT_EQ(sizes_[0], std::to_string(widths_[0]) + "x2200 c16 r8,8");
  ExpectLetterWidth(widths_[0]);
  EXPECT_EQ(Page(1).depth, 24);
  // The choices are settings: saved with the others (action 9) and loaded again (action 8).
  const std::string ini = (root_.path() / "saved.ini").string();
  ASSERT_EQ(Put(scan_, 79, Text(Wide16(ini).c_str())), S_OK);
  ASSERT_EQ(Put(scan_, 3, I4(9)), S_OK);
  EXPECT_EQ(GetPrivateProfileIntA("WynScan", "Property1001", -1, ini.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileIntA("WynScan", "Property29", -1, ini.c_str()), 0u);
}

TEST_F(LumicoreTwainTest, StopTakesEffectAfterThePageInHand) {
  ASSERT_EQ(Put(scan_, 112, Text(u"(default)")), S_OK);
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  // Opened, the default source goes by its own name.
  EXPECT_EQ(GetText(scan_, 112), u"PELMO Scanner: Plexaris 4700");
  Choose(true, false);
  onPage_ = [this](int page) {
    if (page == 3) {
      EXPECT_EQ(Put(scan_, 3, I4(13)), S_OK);
    }
  };
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 3 4 3 4 2 ");
  EXPECT_EQ(Page(3).width, widths_[2]);
  // The source was left ready for the next job: the sheets still in the feeder scan.
  onPage_ = nullptr;
  sink_->events.clear();
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_NE(sink_->events.find("3 4"), std::string::npos) << sink_->events;
  EXPECT_EQ(sink_->events.substr(sink_->events.size() - 2), "2 ");
}

// A program that closes during a job: the job ends after the page in hand, and the quit message
// is still there for the program's own message loop.
TEST_F(LumicoreTwainTest, AQuitEndsTheJobAndStaysForTheProgram) {
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  Choose(true, false);
  onPage_ = [](int page) {
    if (page == 1) PostQuitMessage(3);
  };
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 2 ");
  bool quit = false;
  MSG message{};
  for (int n = 0; n < 100 && !quit && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++n)
    quit = message.message == WM_QUIT && message.wParam == 3;
  EXPECT_TRUE(quit);
}

TEST_F(LumicoreTwainTest, FailuresAreErrorEventsWithTheConditionsText) {
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  Choose(false, false);
  emulator::Fault jam;
  jam.kind = emulator::FaultKind::CheckCondition;
  jam.opcode = 0x28;
  jam.page = 2;
  jam.sense = emulator::sense::PaperJam();
  scanner().AddFault(jam);
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 3 7 2 ");
  ASSERT_EQ(sink_->errors.size(), 1u);
  EXPECT_EQ(sink_->errors[0].first, 20020);
  EXPECT_EQ(sink_->errors[0].second, u"Paper jam: clear the paper path and scan again.");
  ASSERT_EQ(widths_.size(), 1u);
  EXPECT_EQ(Page(1).width, widths_[0]) << "the page before the jam is kept";
  EXPECT_FALSE(std::filesystem::exists(win32::MapPath(std::string_view("C:\\scan2.tif"))));
}

// An empty feeder fails the source's start; the job ends with the error event. quenta says its
// feeder is loaded even when the emulated one is empty, so the control passes on the source's
// own condition here instead of the no-paper error a source that knows gives.
TEST_F(LumicoreTwainTest, AnEmptyFeederEndsTheJobWithAnErrorEvent) {
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  Choose(false, false);
  scanner().SetSheetsInFeeder(0);
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 7 2 ");
  ASSERT_EQ(sink_->errors.size(), 1u);
  EXPECT_EQ(sink_->errors[0].first, 20005);
  EXPECT_EQ(sink_->errors[0].second, u"The scanner reports an error.");
  EXPECT_EQ(pages_, 0);
  // The source is ready again once the feeder holds paper.
  scanner().SetSheetsInFeeder(1);
  sink_->events.clear();
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 2 ");
}

// One page (dispid 12 false) ends the job after the first page; the next job, of all pages (the
// default), goes on with the sheets left in the feeder.
TEST_F(LumicoreTwainTest, OnePageEndsTheJobAfterItsFirstPage) {
  ASSERT_EQ(Put(scan_, 3, I4(1)), S_OK);
  Choose(false, false);
  scanner().SetSheetsInFeeder(3);
  ASSERT_EQ(Put(scan_, 12, I4(0)), S_OK);
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  EXPECT_EQ(sink_->events, "1 3 4 2 ");
  EXPECT_EQ(pages_, 1);
  // The scanner may have drawn the next sheet in already: the job's reset leaves what is left.
  const uint32_t left = scanner().SheetsInFeeder();
  ASSERT_GE(left, 1u);
  ASSERT_LE(left, 2u);
  sink_->events.clear();
  ASSERT_EQ(Put(scan_, 12, I4(1)), S_OK);
  ASSERT_EQ(Put(scan_, 3, I4(5)), S_OK);
  std::string expected = "1 ";
  for (uint32_t i = 0; i < left; ++i) expected += "3 4 ";
  EXPECT_EQ(sink_->events, expected + "2 ");
  EXPECT_EQ(pages_, 1 + static_cast<int>(left));
}

TEST_F(LumicoreTwainTest, AnUnknownScannerDoesNotOpen) {
  ASSERT_EQ(Put(scan_, 112, Text(u"No Such Scanner")), S_OK);
  EXCEPINFO info{};
  EXPECT_EQ(Put(scan_, 3, I4(1), &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode & 0xFFFF, lumicore::kErrorOpen);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrSource);
  EXPECT_EQ(GetNumberOf(scan_, 66), 0);
  EXCEPINFO state{};
  EXPECT_EQ(Put(scan_, 3, I4(5), &state), DISP_E_EXCEPTION);
  SysFreeString(state.bstrDescription);
  SysFreeString(state.bstrSource);
}

}  // namespace
