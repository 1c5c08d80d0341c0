// The wrappers of the hosted imaging controls against the toolkit's controls: every member reaches
// its dispatch member, events reach the view's event sink map inside the call that causes them,
// the error protocol, settings written where the program asks, printing, and a missing control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "WynControlError.h"
#include "WynPrnt.h"
#include "WynUtil.h"
#include "WynView.h"
#include "afx/render.h"
#include "afx/sim.h"
#include "com/combase.h"
#include "image.h"
#include "lumicore_rig.h"
#include "scandemo_fixture.h"
#include "win32/profile.h"
#include "win32/root.h"

namespace {

using scandemo::test::ScanDemoTest;

constexpr UINT kScanId = 2200;
constexpr UINT kImgpId = 2201;
constexpr UINT kViewId = 2202;
constexpr UINT kImportId = 2205;
constexpr UINT kPrntId = 2206;
constexpr UINT kFormId = 2207;

// A container as the view is one: the controls as children, the events of the scanner, the File
// Import source and the print control in its event sink map.
class ViewHost : public CWnd {
 public:
  CWynScan scan;
  CWynScan import;
  CWynImgp imgp;
  CWynForm form;
  CWynPrnt prnt;
  CWynView view;

  std::string events;  // "<id>:<event> " for each event
  std::function<void(CWynScan&)> onPageStart;
  std::function<void(CWynScan&)> onPageReady;
  std::function<void()> onPrintWanted;
  short errorCode = 0;
  std::u16string errorText;
  int depth = 0;  // inside a wrapper call made by the test

  void Note(UINT id, int event) { events += std::to_string(id) + ":" + std::to_string(event) + (depth > 0 ? "n " : " "); }
  void OnScanStart() { Note(kScanId, 1); }
  void OnScanEnd() { Note(kScanId, 2); }
  void OnScanPageStart() {
    Note(kScanId, 3);
    if (onPageStart) onPageStart(scan);
  }
  void OnScanPageReady() {
    Note(kScanId, 4);
    if (onPageReady) onPageReady(scan);
  }
  void OnScanError(short* code, BSTR* text) {
    Note(kScanId, 7);
    errorCode = *code;
    errorText = com::BstrText(*text);
  }
  void OnImportPageStart() {
    Note(kImportId, 3);
    if (onPageStart) onPageStart(import);
  }
  void OnImportPageReady() {
    Note(kImportId, 4);
    if (onPageReady) onPageReady(import);
  }
  void OnPrintWanted() {
    Note(kPrntId, 2);
    if (onPrintWanted) onPrintWanted();
  }

  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(ViewHost, CWnd)
  ON_EVENT(ViewHost, kScanId, 1, OnScanStart, VTS_NONE)
  ON_EVENT(ViewHost, kScanId, 2, OnScanEnd, VTS_NONE)
  ON_EVENT(ViewHost, kScanId, 3, OnScanPageStart, VTS_NONE)
  ON_EVENT(ViewHost, kScanId, 4, OnScanPageReady, VTS_NONE)
  ON_EVENT(ViewHost, kScanId, 7, OnScanError, VTS_PI2 VTS_PBSTR)
  ON_EVENT(ViewHost, kImportId, 3, OnImportPageStart, VTS_NONE)
  ON_EVENT(ViewHost, kImportId, 4, OnImportPageReady, VTS_NONE)
  ON_EVENT(ViewHost, kPrntId, 2, OnPrintWanted, VTS_NONE)
END_EVENTSINK_MAP()

class ControlsTest : public ScanDemoTest {
 protected:
  void SetUp() override {
    ScanDemoTest::SetUp();
    AfxEnableControlContainer();
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(lumicore::test::RegisterControls());
    host_ = std::make_unique<ViewHost>();
    ASSERT_TRUE(host_->CreateEx(0, AfxRegisterWndClass(0), "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300),
                                CWnd::FromHandle(owner_), 100));
  }
  void TearDown() override {
    host_.reset();
    CoUninitialize();
    ScanDemoTest::TearDown();
  }

  void CreateAll() {
    ASSERT_TRUE(host_->prnt.Create("Orvit Default", host_.get(), kPrntId));
    ASSERT_TRUE(host_->scan.Create("Orvit Default", host_.get(), kScanId));
    ASSERT_TRUE(host_->imgp.Create("Orvit Default", host_.get(), kImgpId));
    ASSERT_TRUE(host_->form.Create("Orvit Default", host_.get(), kFormId));
    ASSERT_TRUE(host_->view.Create("Orvit Default", host_.get(), kViewId));
  }

  // The values of an ini file, read back by Python's configparser as "section.key=value" lines.
  static std::string ReadWithConfigParser(const std::filesystem::path& file) {
    const std::filesystem::path out = file.string() + ".read";
    const std::string command =
        "python3 -c \"import configparser,sys\nc=configparser.RawConfigParser(strict=False)\nc.optionxform=str\n"
        "c.read(sys.argv[1])\nopen(sys.argv[2],'w').write(''.join('%s.%s=%s\\n'%(s,k,v) for s in c.sections() "
        "for k,v in c.items(s)))\" '" +
        file.string() + "' '" + out.string() + "'";
    if (std::system(command.c_str()) != 0) return "<configparser failed>";
    return ReadFile(out.string());
  }

  std::unique_ptr<ViewHost> host_;
};

// One call per wrapper member, by the member's name.
using Call = std::function<void(ViewHost&)>;
const std::map<std::string, Call>& Calls() {
  static const std::map<std::string, Call> calls = [] {
    std::map<std::string, Call> m;
    auto add = [&m](const char* control, const char* name, Call call) { m[std::string(control) + "." + name] = call; };
#define GET(c, w, n) add(#c, #n, [](ViewHost& h) { h.w.n(); });
#define IGET(c, w, n) add(#c, #n, [](ViewHost& h) { h.w.n(1); });
#define PUT(c, w, n, v) add(#c, #n, [](ViewHost& h) { h.w.n(v); });
    GET(Scan, scan, GetVersion) PUT(Scan, scan, SetAction, 0) PUT(Scan, scan, SetResetMode, 0)
    PUT(Scan, scan, SetDialogPage, 0) PUT(Scan, scan, SetSourceKind, 0) GET(Scan, scan, GetDialogResult)
    PUT(Scan, scan, SetAllPages, 0) GET(Scan, scan, GetDuplex) GET(Scan, scan, GetSide) PUT(Scan, scan, SetSide, 0)
    GET(Scan, scan, GetCompression) PUT(Scan, scan, SetFileFormat, "TIFF") IGET(Scan, scan, GetFileFormatName)
    GET(Scan, scan, GetFileType) PUT(Scan, scan, SetOption60, 0) PUT(Scan, scan, SetFallbackMode, 6)
    GET(Scan, scan, GetScannerOpen) PUT(Scan, scan, SetRegionEnable, FALSE) PUT(Scan, scan, SetOption70, TRUE)
    PUT(Scan, scan, SetRegionTop, 1.5f) PUT(Scan, scan, SetRegionLeft, 1.5f) PUT(Scan, scan, SetRegionWidth, 1.5f)
    PUT(Scan, scan, SetRegionHeight, 1.5f) PUT(Scan, scan, SetSideEnable, TRUE) PUT(Scan, scan, SetRotation, 1)
    PUT(Scan, scan, SetIniFileName, "x.ini") PUT(Scan, scan, SetIniSection, "WynScan")
    PUT(Scan, scan, SetOption81, TRUE) PUT(Scan, scan, SetFrontDisplay, 0) PUT(Scan, scan, SetBackDisplay, 0)
    PUT(Scan, scan, SetImgpLink, 0) PUT(Scan, scan, SetFormLink, 0) GET(Scan, scan, GetErrorNumber)
    PUT(Scan, scan, SetErrorNumber, 0) GET(Scan, scan, GetErrorText) PUT(Scan, scan, SetPageSource, "")
    PUT(Scan, scan, SetPageSourceReady, short{1}) PUT(Scan, scan, SetImageFileName, "")
    GET(Scan, scan, GetImageSize) GET(Scan, scan, GetImageWidth) GET(Scan, scan, GetImageHeight)
    PUT(Scan, scan, SetOption108, FALSE) GET(Scan, scan, GetScannerName) PUT(Scan, scan, SetScannerName, "")
    IGET(Scan, scan, GetScannerListName) GET(Scan, scan, GetXResolution) GET(Scan, scan, GetYResolution)

    GET(Imgp, imgp, GetVersion) PUT(Imgp, imgp, SetAction, 0) PUT(Imgp, imgp, SetDialogPage, 1)
    GET(Imgp, imgp, GetDialogResult) PUT(Imgp, imgp, SetIniFileName, "x.ini") PUT(Imgp, imgp, SetIniSection, "WynImgp")
    GET(Imgp, imgp, GetBarCodeDetect) PUT(Imgp, imgp, SetBarCodeDetect, TRUE) GET(Imgp, imgp, GetBarCodeAvailable)
    GET(Imgp, imgp, GetImageFilterEnable) PUT(Imgp, imgp, SetImageFilterEnable, TRUE)
    GET(Imgp, imgp, GetImageFilterAvailable) GET(Imgp, imgp, GetPatchCodeDetect) PUT(Imgp, imgp, SetPatchCodeDetect, TRUE)
    GET(Imgp, imgp, GetPatchCodeAvailable) GET(Imgp, imgp, GetDeskewCorrect) PUT(Imgp, imgp, SetDeskewCorrect, TRUE)
    GET(Imgp, imgp, GetDeskewAvailable) GET(Imgp, imgp, GetDeskewEnable) PUT(Imgp, imgp, SetDeskewEnable, TRUE)
    GET(Imgp, imgp, GetDespeckleEnable) PUT(Imgp, imgp, SetDespeckleEnable, TRUE) GET(Imgp, imgp, GetDespeckleAvailable)
    GET(Imgp, imgp, GetBlackBorderRemove) PUT(Imgp, imgp, SetBlackBorderRemove, TRUE)
    GET(Imgp, imgp, GetBlackBorderAvailable) GET(Imgp, imgp, GetStreakRemove) PUT(Imgp, imgp, SetStreakRemove, TRUE)
    GET(Imgp, imgp, GetStreakAvailable) GET(Imgp, imgp, GetDeshadeDetect) PUT(Imgp, imgp, SetDeshadeDetect, TRUE)
    GET(Imgp, imgp, GetDeshadeAvailable) GET(Imgp, imgp, GetDeshadeCorrect) PUT(Imgp, imgp, SetDeshadeCorrect, TRUE)
    GET(Imgp, imgp, GetHorzLineDetect) PUT(Imgp, imgp, SetHorzLineDetect, TRUE) GET(Imgp, imgp, GetHorzLineAvailable)
    GET(Imgp, imgp, GetVertLineDetect) PUT(Imgp, imgp, SetVertLineDetect, TRUE) GET(Imgp, imgp, GetVertLineAvailable)
    PUT(Imgp, imgp, SetErrorNumber, 0) GET(Imgp, imgp, GetErrorText) GET(Imgp, imgp, GetDeskewAngle)
    GET(Imgp, imgp, GetDespeckleRemoved) GET(Imgp, imgp, GetPatchCodeRead) GET(Imgp, imgp, GetBarCodeCount)
    IGET(Imgp, imgp, GetBarCodeValue) IGET(Imgp, imgp, GetBarCodeY) IGET(Imgp, imgp, GetBarCodeX)
    IGET(Imgp, imgp, GetBarCodeType) GET(Imgp, imgp, GetDeshadeCount) GET(Imgp, imgp, GetHorzLineCount)
    GET(Imgp, imgp, GetVertLineCount) GET(Imgp, imgp, GetLink)

    GET(Form, form, GetVersion) PUT(Form, form, SetAction, 0) PUT(Form, form, SetDialogPage, 1)
    GET(Form, form, GetDialogResult) GET(Form, form, GetDetectFront) PUT(Form, form, SetDetectFront, TRUE)
    GET(Form, form, GetFormsAvailable) PUT(Form, form, SetErrorNumber, 0) GET(Form, form, GetErrorText)
    PUT(Form, form, SetIniFileName, "x.ini") PUT(Form, form, SetIniSection, "WynForm")
    PUT(Form, form, SetMasterFileName, "x.ini") GET(Form, form, GetFormCount) IGET(Form, form, GetFormConfidence)
    IGET(Form, form, GetFormOffset) IGET(Form, form, GetFormName) GET(Form, form, GetDetectBack)
    PUT(Form, form, SetDetectBack, TRUE) PUT(Form, form, SetMasterIndex, short{1}) GET(Form, form, GetMasterCount)
    PUT(Form, form, SetMasterSection, "WynFormMaster1") GET(Form, form, GetLink) IGET(Form, form, GetFormPage)

    GET(Prnt, prnt, GetVersion) PUT(Prnt, prnt, SetAction, 0) PUT(Prnt, prnt, SetSetupOption, 1)
    PUT(Prnt, prnt, SetOption15, 0) GET(Prnt, prnt, GetSetupResult) PUT(Prnt, prnt, SetJobTitle, "Scan Demo")
    PUT(Prnt, prnt, SetOption23, TRUE) PUT(Prnt, prnt, SetOption24, TRUE) PUT(Prnt, prnt, SetPrintFile, "")
    PUT(Prnt, prnt, SetPrintFileReady, short{1})

    PUT(View, view, SetImageCommand, 0) PUT(View, view, SetOption19, 0) PUT(View, view, SetOption20, 0)
    PUT(View, view, SetOption21, short{0}) PUT(View, view, SetOption28, FALSE) PUT(View, view, SetOption30, FALSE)
    GET(View, view, GetImageFile) PUT(View, view, SetImageFile, "") PUT(View, view, SetOption32, FALSE)
    PUT(View, view, SetOption33, FALSE) PUT(View, view, SetOption34, TRUE) GET(View, view, GetZoomDenominator)
    PUT(View, view, SetZoomDenominator, short{1}) GET(View, view, GetZoomNumerator)
    PUT(View, view, SetZoomNumerator, short{1}) PUT(View, view, SetOption41, FALSE) GET(View, view, GetVersion)
    GET(View, view, GetScrollX) PUT(View, view, SetScrollX, short{0}) PUT(View, view, SetXSaturation, FALSE)
    GET(View, view, GetScrollY) PUT(View, view, SetScrollY, short{0}) PUT(View, view, SetYSaturation, FALSE)
    PUT(View, view, SetOption51, short{1}) PUT(View, view, SetCurrentObject, short{0}) GET(View, view, GetObjectCount)
    PUT(View, view, SetObjectColor, 0x00FF00) PUT(View, view, SetOption65, 0) PUT(View, view, SetObjectColor2, 0x00FF00)
    GET(View, view, GetObjectHeight) PUT(View, view, SetObjectHeight, 2.0f) GET(View, view, GetObjectWidth)
    PUT(View, view, SetObjectWidth, 2.0f) GET(View, view, GetObjectTop) PUT(View, view, SetObjectTop, 2.0f)
    GET(View, view, GetObjectLeft) PUT(View, view, SetObjectLeft, 2.0f) PUT(View, view, SetObjectType, 2)
    PUT(View, view, SetObjectCommand, 0) GET(View, view, GetImageWidth) GET(View, view, GetImageHeight)
    GET(View, view, GetDisplayWidth) GET(View, view, GetDisplayHeight) GET(View, view, GetDisplayHandle)
    PUT(View, view, SetBackColor, 0x808080) GET(View, view, Refresh)
#undef GET
#undef IGET
#undef PUT
    return m;
  }();
  return calls;
}

WORD FlagsOf(lumicore::MemberKind kind) {
  switch (kind) {
    case lumicore::kPut: return DISPATCH_PROPERTYPUT;
    case lumicore::kMethod: return DISPATCH_METHOD;
    default: return DISPATCH_PROPERTYGET;
  }
}

// Each row of the controls' own tables is reached by the wrapper member of its name, with the
// row's dispatch id, kind and type, and no wrapper member is left without a row.
TEST_F(ControlsTest, EveryWrapperMemberReachesItsControlMember) {
  CreateAll();
  size_t rows = 0;
  for (int k = 0; k < lumicore::kControlKinds; ++k) {
    const lumicore::ControlTable& table = lumicore::Table(static_cast<lumicore::ControlKind>(k));
    for (size_t i = 0; i < table.count; ++i, ++rows) {
      const lumicore::Member& m = table.members[i];
      const std::string name = std::string(table.name) + "." + m.name;
      SCOPED_TRACE(name);
      auto call = Calls().find(name);
      ASSERT_NE(call, Calls().end());
      lumicore::test::ClearCalls();
      call->second(*host_);
      const auto recorded = lumicore::test::Calls();
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(recorded[0].control, k);
      EXPECT_EQ(recorded[0].dispid, m.dispid);
      EXPECT_EQ(recorded[0].flags, FlagsOf(m.kind));
      EXPECT_EQ(recorded[0].type, m.type);
    }
  }
  EXPECT_EQ(rows, Calls().size());
  EXPECT_EQ(rows, 180u);
}

TEST_F(ControlsTest, WrapperClassIdsAreTheControls) {
  EXPECT_EQ(CWynScan::GetClsid(), CLSID_LumicoreScan);
  EXPECT_EQ(CWynImgp::GetClsid(), CLSID_LumicoreImgp);
  EXPECT_EQ(CWynForm::GetClsid(), CLSID_LumicoreForm);
  EXPECT_EQ(CWynPrnt::GetClsid(), CLSID_LumicorePrnt);
  EXPECT_EQ(CWynView::GetClsid(), CLSID_LumicoreView);
  std::unique_ptr<CObject> made(RUNTIME_CLASS(CWynView)->CreateObject());
  EXPECT_NE(dynamic_cast<CWynView*>(made.get()), nullptr);
}

TEST_F(ControlsTest, IndexedListsReadFromOneToTheFirstEmptyName) {
  ASSERT_TRUE(lumicore::test::WriteScript("[Scanners]\n1=Plexaris 4700\n2=Plexaris 4700 Duplex\n"));
  CreateAll();
  std::vector<std::string> scanners, formats;
  for (short i = 1; i < 100; ++i) {
    const CString name = host_->scan.GetScannerListName(i);
    if (name.IsEmpty()) break;
    scanners.emplace_back(name);
  }
  for (short i = 1; i < 100; ++i) {
    const CString name = host_->scan.GetFileFormatName(i);
    if (name.IsEmpty()) break;
    formats.emplace_back(name);
  }
  EXPECT_EQ(scanners, (std::vector<std::string>{"Plexaris 4700", "Plexaris 4700 Duplex"}));
  EXPECT_EQ(formats, (std::vector<std::string>{"TIFF", "JPEG", "BMP"}));
  host_->scan.SetFileFormat("JPEG");
  EXPECT_EQ(std::string(host_->scan.GetFileType()), "jpg");
}

TEST_F(ControlsTest, PutOfAWrongTypeThrowsTheStatus) {
  CreateAll();
  static const BYTE params[] = VTS_I4;
  try {
    host_->scan.InvokeHelper(112, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, params, LONG{5});
    ADD_FAILURE() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(GetDispatchErrorCode(e), 0);
    e->Delete();
  }
  try {
    host_->scan.InvokeHelper(9999, DISPATCH_PROPERTYGET, VT_I4, nullptr, nullptr);
    ADD_FAILURE() << "no exception";
  } catch (COleException* e) {
    EXPECT_EQ(e->m_sc, DISP_E_MEMBERNOTFOUND);
    e->Delete();
  }
}

// A scan of three pages: every event arrives inside the call that starts the scan.
TEST_F(ControlsTest, ScanEventsArriveInsideTheActionCall) {
  ASSERT_TRUE(lumicore::test::WriteScript(
      "[Scan]\nPages=3\n[Page1]\nWidth=2480\nHeight=3508\nXResolution=8\nBarCodes=1\nBarCode1Value=4711\n"
      "BarCode1X=40\nForms=1\nForm1Name=Invoice\nForm1Confidence=0.75\n[Page2]\nWidth=100\nHeight=200\n"
      "Event7Code=20025\nEvent7Text=Paper jam in the feeder\n[Page3]\nWidth=300\nHeight=400\n"));
  CreateAll();
  const std::filesystem::path folder = Host(scandemo::test::kProgramFolder);
  int page = 0;
  std::vector<int> widths;
  std::vector<long> compressions, sizes;
  std::string results;
  host_->onPageReady = [&](CWynScan& scan) {
    ++page;
    widths.push_back(scan.GetImageWidth());
    compressions.push_back(scan.GetCompression());
    sizes.push_back(scan.GetImageSize());
    // The page's processing and forms results, read from the two linked controls.
    for (short i = 1; i <= host_->imgp.GetBarCodeCount(); ++i)
      results += std::string(host_->imgp.GetBarCodeValue(i)) + "@" + std::to_string(host_->imgp.GetBarCodeX(i)) + " ";
    for (short i = 1; i <= host_->form.GetFormCount(); ++i)
      results += std::string(host_->form.GetFormName(i)) + ":" + std::to_string(host_->form.GetFormConfidence(i)) + " ";
    scan.SetImageFileName((folder / ("page" + std::to_string(page) + ".rec")).string().c_str());
  };
  host_->scan.SetSourceKind(0);
  host_->scan.SetScannerName("");
  host_->scan.SetAction(1);
  ASSERT_TRUE(host_->scan.GetScannerOpen());
  host_->scan.SetImgpLink(host_->imgp.GetLink());
  host_->scan.SetFormLink(host_->form.GetLink());
  host_->scan.SetFrontDisplay(host_->view.GetDisplayHandle());
  host_->scan.SetBackDisplay(0);
  host_->scan.SetAllPages(1);
  host_->scan.SetOption60(0);
  host_->depth = 1;
  host_->scan.SetAction(5);
  host_->depth = 0;
  EXPECT_EQ(host_->events, "2200:1n 2200:3n 2200:4n 2200:3n 2200:4n 2200:7n 2200:3n 2200:4n 2200:2n ");
  EXPECT_EQ(widths, (std::vector<int>{2480, 100, 300}));
  EXPECT_EQ(results, "4711@40 Invoice:0.750000 ");
  // The front display shows the last page stored.
  EXPECT_EQ(std::string(host_->view.GetImageFile()), (folder / "page3.rec").string());
  EXPECT_EQ(host_->view.GetImageWidth(), 300);
  EXPECT_EQ(host_->errorCode, 20025);
  EXPECT_EQ(host_->errorText, u"Paper jam in the feeder");
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(std::filesystem::exists(folder / ("page" + std::to_string(i) + ".rec"))) << i;
  // The pages are black and white image files: G4 TIFF by default, of the script's size, whose
  // size in bytes event 4 already knew.
  EXPECT_EQ(compressions, (std::vector<long>{lumicore::kCompressionG4, lumicore::kCompressionG4, lumicore::kCompressionG4}));
  lumicore::Image stored;
  std::string error;
  ASSERT_TRUE(lumicore::ReadImageFile((folder / "page3.rec").string(), &stored, &error)) << error;
  EXPECT_EQ(stored.width, 300);
  EXPECT_EQ(stored.height, 400);
  EXPECT_EQ(stored.depth, 1);
  EXPECT_EQ(sizes.back(), static_cast<long>(std::filesystem::file_size(folder / "page3.rec")));

  // Refusing pages inside events 3 and 4 (action 6): the refused pages are not stored.
  host_->events.clear();
  page = 0;
  int started = 0;
  host_->onPageStart = [&](CWynScan& scan) {
    if (++started == 2) {
      scan.SetPageSource("");
      scan.SetAction(6);
    }
  };
  host_->onPageReady = [&](CWynScan& scan) {
    ++page;
    const std::string name = (folder / ("again" + std::to_string(page) + ".rec")).string();
    scan.SetImageFileName(page == 2 ? "" : name.c_str());
    if (page == 2) scan.SetAction(6);
  };
  host_->scan.SetAction(5);
  EXPECT_EQ(host_->events, "2200:1 2200:3 2200:4 2200:3 2200:3 2200:4 2200:2 ");
  EXPECT_TRUE(std::filesystem::exists(folder / "again1.rec"));
  EXPECT_FALSE(std::filesystem::exists(folder / "again2.rec"));
  // Stopping outside a scan does nothing; inside it, no further page comes.
  host_->scan.SetAction(13);
  EXPECT_TRUE(host_->scan.GetScannerOpen());
  host_->events.clear();
  host_->onPageStart = nullptr;
  host_->onPageReady = [](CWynScan& scan) { scan.SetAction(13); };
  host_->scan.SetAction(5);
  EXPECT_EQ(host_->events, "2200:1 2200:3 2200:4 2200:2 ");
}

// The File Import source: the file handed over in event 3 is cut to the region, turned, encoded
// in the chosen format before event 4 (whose handler reads its values) and stored where it names.
TEST_F(ControlsTest, ImportTakesTheFileHandedOverInThePageStartEvent) {
  ASSERT_TRUE(lumicore::test::RegisterSource(u"ZYX File Import"));
  ASSERT_TRUE(host_->import.Create("Orvit Default", host_.get(), kImportId));
  const std::filesystem::path folder = Host(scandemo::test::kProgramFolder);
  const std::string output = (folder / "import.tif").string();
  // An asymmetric colour picture of 64 by 48.
  lumicore::Image input = lumicore::BlankImage(64, 48, 24);
  for (size_t i = 0; i < input.rgb.size(); ++i) input.rgb[i] = static_cast<uint8_t>((i * 37 + i / 192) % 251);
  std::string error;
  ASSERT_TRUE(lumicore::WriteImageFile(win32::MapPath(std::string_view("C:\\input.bmp")).string(), input,
                                       lumicore::kCompressionBmp, &error)) << error;
  host_->onPageStart = [](CWynScan& source) {
    source.SetPageSource("C:\\input.bmp");
    source.SetPageSourceReady(1);
  };
  long width = 0, height = 0, compression = 0, size = 0;
  host_->onPageReady = [&](CWynScan& source) {
    width = source.GetImageWidth();
    height = source.GetImageHeight();
    compression = source.GetCompression();
    size = source.GetImageSize();
    source.SetImageFileName(output.c_str());
  };
  host_->import.SetSourceKind(1);
  host_->import.SetScannerName("ZYX File Import");
  host_->import.SetAction(1);
  host_->import.SetFileFormat("TIFF");
  EXPECT_EQ(std::string(host_->import.GetFileType()), "tif");
  host_->import.SetRotation(3);
  host_->import.SetRegionEnable(TRUE);
  host_->import.SetOption70(TRUE);
  host_->import.SetRegionLeft(10.0f);
  host_->import.SetRegionTop(20.0f);
  host_->import.SetRegionWidth(30.0f);
  host_->import.SetRegionHeight(40.0f);  // reaches past the bottom: 28 lines are left
  host_->import.SetAllPages(0);
  host_->import.SetOption60(0);
  host_->import.SetAction(4);
  host_->import.SetRegionEnable(FALSE);
  EXPECT_EQ(host_->events, "2205:3 2205:4 ");
  EXPECT_EQ(width, 28);
  EXPECT_EQ(height, 30);
  EXPECT_EQ(compression, lumicore::kCompressionNone);
  EXPECT_EQ(size, static_cast<long>(std::filesystem::file_size(output)));
  lumicore::Image part, stored;
  ASSERT_TRUE(lumicore::Cut(input, 10, 20, 30, 40, &part));
  ASSERT_TRUE(lumicore::ReadImageFile(output, &stored, &error)) << error;
  const lumicore::Image expected = lumicore::Rotate(part, 3);
  ASSERT_EQ(stored.width, 28);
  ASSERT_EQ(stored.height, 30);
  EXPECT_TRUE(stored.rgb == expected.rgb);
  // The corner pixels: the region's top right is the turned page's top left.
  EXPECT_TRUE(std::equal(stored.rgb.begin(), stored.rgb.begin() + 3, input.rgb.begin() + (20 * 64 + 39) * 3));
  // An import whose file is refused in event 3 stores nothing.
  host_->events.clear();
  host_->onPageStart = [](CWynScan& source) {
    source.SetPageSource("");
    source.SetAction(6);
  };
  host_->import.SetAction(4);
  EXPECT_EQ(host_->events, "2205:3 ");
}

// The error protocol: the low 16 bits of the status, written back, the text read and shown.
TEST_F(ControlsTest, MemberFailureFollowsTheErrorProtocol) {
  ASSERT_TRUE(lumicore::test::WriteScript("[Faults]\nScan.Action1=20135\nImgp.Action2=20400\n"));
  CreateAll();
  try {
    host_->scan.SetAction(1);
    ADD_FAILURE() << "no exception";
  } catch (CException* e) {
    EXPECT_EQ(ReportControlError(host_->scan, e, owner_), 20135);
  }
  EXPECT_EQ(host_->scan.GetErrorNumber(), 20135);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Scan Demo Error: The scanner cannot be opened."}));
  // A number without a text shows nothing.
  host_->imgp.SetIniFileName("x.ini");
  host_->imgp.SetIniSection("WynImgp");
  try {
    host_->imgp.SetAction(2);
    ADD_FAILURE() << "no exception";
  } catch (CException* e) {
    EXPECT_EQ(ReportControlError(host_->imgp, e, owner_), 20400);
  }
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(ControlsTest, SettingsSectionsAreWrittenWhereTheProgramAsks) {
  ASSERT_TRUE(lumicore::test::WriteScript("[Features]\nMasters=2\nMaster1=Invoice\nMaster2=Order\n"));
  CreateAll();
  const std::string file = (Host(scandemo::test::kProgramFolder) / "ZYXDemo.ini").string();
  host_->scan.SetIniFileName(file.c_str());
  host_->scan.SetIniSection("WynScan");
  host_->scan.SetRotation(2);
  host_->scan.SetOption108(FALSE);
  host_->scan.SetAction(9);
  host_->imgp.SetIniFileName(file.c_str());
  host_->imgp.SetIniSection("WynImgp");
  host_->imgp.SetDeskewEnable(TRUE);
  host_->imgp.SetAction(3);
  host_->form.SetIniFileName(file.c_str());
  host_->form.SetIniSection("WynForm");
  host_->form.SetAction(7);
  ASSERT_TRUE(host_->form.GetFormsAvailable());
  host_->form.SetMasterFileName(file.c_str());
  for (short i = 1; i <= host_->form.GetMasterCount(); ++i) {
    host_->form.SetMasterIndex(i);
    host_->form.SetMasterSection(("WynFormMaster" + std::to_string(i)).c_str());
    host_->form.SetAction(11);
  }
  const std::string read = ReadWithConfigParser(file);
  for (const char* line : {"WynScan.IniFileName=", "WynImgp.IniFileName=", "WynForm.IniFileName=",
                           "WynScan.Property78=2\n", "WynImgp.Property36=1\n", "WynFormMaster1.Name=Invoice\n",
                           "WynFormMaster2.Name=Order\n"})
    EXPECT_NE(read.find(line), std::string::npos) << line << " in\n" << read;

  // A new control loads what the first one saved.
  CWynScan second;
  ASSERT_TRUE(second.Create("Orvit Default", host_.get(), 2300));
  second.SetIniFileName(file.c_str());
  second.SetIniSection("WynScan");
  second.SetAction(8);
  lumicore::test::ClearCalls();
  EXPECT_EQ(std::string(second.GetFileType()), "tif");
}

TEST_F(ControlsTest, PrintAsksForTheFileInItsEvent) {
  CreateAll();
  // The page printed: an asymmetric colour picture of 40 by 30 in a TIFF file.
  lumicore::Image page = lumicore::BlankImage(40, 30, 24);
  for (size_t i = 0; i < page.rgb.size(); ++i) page.rgb[i] = static_cast<uint8_t>((i * 29 + i / 120) % 253);
  std::filesystem::create_directories(win32::MapPath(std::string_view("C:\\Images")));
  std::string error;
  ASSERT_TRUE(lumicore::WriteImageFile(win32::MapPath(std::string_view("C:\\Images\\00001.tif")).string(), page,
                                       lumicore::kCompressionNone, &error)) << error;
  std::string printFile = "C:\\Images\\00001.tif";
  host_->onPrintWanted = [&] {
    host_->prnt.SetPrintFile(printFile.c_str());
    host_->prnt.SetPrintFileReady(1);
  };
  host_->prnt.SetOption23(TRUE);
  host_->prnt.SetOption24(TRUE);
  host_->prnt.SetOption15(0);
  host_->prnt.SetJobTitle("Scan Demo");
  host_->prnt.SetAction(1);
  EXPECT_EQ(host_->events, "2206:2 ");
  EXPECT_EQ(lumicore::test::Printed(), "C:\\Images\\00001.tif\n");
  // The printer's spool folder holds the page as a PNG, pixel for pixel, and the job's title.
  const std::filesystem::path spool = win32::SystemRoot() / "spool" / "Lumicore";
  HBITMAP printed = afx::LoadPng((spool / "job1.png").string());
  ASSERT_NE(printed, nullptr);
  int width = 0, height = 0;
  std::vector<COLORREF> pixels;
  ASSERT_TRUE(afx::ReadBitmapPixels(printed, &width, &height, &pixels));
  DeleteObject(printed);
  ASSERT_EQ(width, 40);
  ASSERT_EQ(height, 30);
  for (size_t i = 0; i < pixels.size(); ++i)
    ASSERT_EQ(pixels[i], RGB(page.rgb[i * 3], page.rgb[i * 3 + 1], page.rgb[i * 3 + 2])) << i;
  char title[64] = {};
  GetPrivateProfileStringA("Job", "Title", "", title, sizeof title, (spool / "job1.ini").string().c_str());
  EXPECT_STREQ(title, "Scan Demo");
  // A file that cannot be read is not printed: no job is left in the spool folder.
  std::ofstream(win32::MapPath(std::string_view("C:\\Images\\broken.tif")), std::ios::binary) << "II*";
  printFile = "C:\\Images\\broken.tif";
  host_->prnt.SetAction(1);
  EXPECT_FALSE(std::filesystem::exists(spool / "job2.png"));
  EXPECT_FALSE(std::filesystem::exists(spool / "job2.png.part"));
  EXPECT_FALSE(std::filesystem::exists(spool / "job2.ini"));
  EXPECT_EQ(lumicore::test::Printed(), "C:\\Images\\00001.tif\n");
  afx::sim::OnModal([](HWND dialog) { afx::sim::Click(GetDlgItem(dialog, IDOK)); });
  host_->prnt.SetSetupOption(1);
  host_->prnt.SetAction(4);
  EXPECT_EQ(host_->prnt.GetSetupResult(), 1);
}

// The settings dialogs are the controls' own: the scanner selection takes the chosen scanner, a
// processing page its check boxes; Cancel leaves everything and reports a nonzero outcome.
TEST_F(ControlsTest, SettingsDialogsChangeTheControlsSettings) {
  ASSERT_TRUE(lumicore::test::WriteScript("[Scanners]\n1=Plexaris 4700\n2=Plexaris 4700 Duplex\n"));
  CreateAll();
  afx::sim::OnModal([](HWND dialog) {
    EXPECT_EQ(afx::sim::Text(dialog), "Select Scanner");
    afx::sim::ChooseListItem(GetDlgItem(dialog, 200), 1);
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  host_->scan.SetSourceKind(0);
  host_->scan.SetDialogPage(1);
  host_->scan.SetAction(7);
  EXPECT_EQ(host_->scan.GetDialogResult(), 0);
  EXPECT_EQ(std::string(host_->scan.GetScannerName()), "Plexaris 4700 Duplex");

  afx::sim::OnModal([](HWND dialog) { afx::sim::Click(GetDlgItem(dialog, IDCANCEL)); });
  host_->scan.SetDialogPage(3);
  host_->scan.SetAction(7);
  EXPECT_NE(host_->scan.GetDialogResult(), 0);

  afx::sim::OnModal([](HWND dialog) {
    EXPECT_EQ(afx::sim::Text(dialog), "Deskew");
    afx::sim::Click(GetDlgItem(dialog, 100));
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  host_->imgp.SetDialogPage(5);
  host_->imgp.SetAction(1);
  EXPECT_EQ(host_->imgp.GetDialogResult(), 0);
  EXPECT_TRUE(host_->imgp.GetDeskewEnable());
  EXPECT_FALSE(host_->imgp.GetDeskewCorrect());

  afx::sim::OnModal([](HWND dialog) {
    afx::sim::Click(GetDlgItem(dialog, 101));
    afx::sim::Click(GetDlgItem(dialog, IDOK));
  });
  host_->form.SetDialogPage(1);
  host_->form.SetAction(5);
  EXPECT_TRUE(host_->form.GetDetectBack());
  EXPECT_FALSE(host_->form.GetDetectFront());
}

// The view's overlay objects as the image windows make them: a rectangle added and placed, the
// first one deleted.
TEST_F(ControlsTest, ViewKeepsItsOverlayObjects) {
  CreateAll();
  CWynView& view = host_->view;
  for (int i = 0; i < 2; ++i) {
    view.SetObjectCommand(3);
    view.SetObjectType(2);
    view.SetObjectLeft(10.0f + static_cast<float>(i));
    view.SetObjectTop(20.0f);
    view.SetObjectWidth(30.0f);
    view.SetObjectHeight(40.0f);
    view.Refresh();
  }
  EXPECT_EQ(view.GetObjectCount(), 2);
  view.SetCurrentObject(1);
  EXPECT_EQ(view.GetObjectLeft(), 10.0f);
  EXPECT_EQ(view.GetObjectHeight(), 40.0f);
  view.SetObjectCommand(1);
  EXPECT_EQ(view.GetObjectCount(), 1);
  view.SetCurrentObject(1);
  EXPECT_EQ(view.GetObjectLeft(), 11.0f);
  view.SetCurrentObject(0);
  EXPECT_EQ(view.GetObjectLeft(), 0.0f);
  view.SetZoomNumerator(2);
  view.SetZoomDenominator(1);
  EXPECT_EQ(view.GetZoomNumerator(), 2);
  EXPECT_EQ(view.GetDisplayWidth(), 0);  // no image shown
}

// A wrapper whose control was never created does nothing and reads 0, FALSE or an empty text.
TEST_F(ControlsTest, UncreatedControlReadsEmptyValues) {
  lumicore::test::ClearCalls();  // the module, loaded once per process, still holds earlier tests' calls
  CWynPrnt missing;
  missing.SetAction(1);
  EXPECT_EQ(missing.GetSetupResult(), 0);
  EXPECT_TRUE(missing.GetVersion().IsEmpty());
  CWynScan scan;
  EXPECT_FALSE(scan.GetScannerOpen());
  EXPECT_EQ(scan.GetImageWidth(), 0);
  CWynForm form;
  EXPECT_EQ(form.GetFormConfidence(1), 0.0f);
  EXPECT_TRUE(lumicore::test::Calls().empty());
  // Without the container enabled no control is created.
}

TEST_F(ControlsTest, WrappersGoWithTheirWindowsAndWithTheirParent) {
  CreateAll();
  HWND scanWindow = host_->scan.GetSafeHwnd();
  HWND viewWindow = host_->view.GetSafeHwnd();
  ASSERT_TRUE(IsWindow(scanWindow));
  EXPECT_EQ(GetParent(scanWindow), host_->GetSafeHwnd());
  EXPECT_EQ(GetDlgCtrlID(scanWindow), static_cast<int>(kScanId));
  {
    CWynView temporary;
    ASSERT_TRUE(temporary.Create("Orvit Default", host_.get(), 2204));
    EXPECT_EQ(GetParent(temporary.GetSafeHwnd()), host_->GetSafeHwnd());
  }
  EXPECT_EQ(GetDlgItem(host_->GetSafeHwnd(), 2204), nullptr);
  host_->scan.DestroyWindow();
  EXPECT_FALSE(IsWindow(scanWindow));
  // Calls after the window went do nothing.
  EXPECT_FALSE(host_->scan.GetScannerOpen());
  host_->DestroyWindow();
  EXPECT_FALSE(IsWindow(viewWindow));
  EXPECT_EQ(host_->view.GetSafeHwnd(), nullptr);
}

}  // namespace
