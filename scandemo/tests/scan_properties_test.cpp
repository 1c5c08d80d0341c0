// The Image Scanning Properties dialog on the toolkit's controls: what it shows of the features
// offered, the writes of each click in their order (the controls' record of calls), the settings
// pages, and a failing control call reported while the dialog stays open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WynForm.h"
#include "WynImgp.h"
#include "WynScanPropertiesDlg.h"
#include "afx/sim.h"
#include "com/combase.h"
#include "dialog_fixture.h"
#include "lumicore_rig.h"

namespace scandemo::test {
namespace {

using afx::sim::CheckState;
using afx::sim::Text;

// The dispatch ids of the image-processing and forms members the dialog uses.
constexpr DISPID kBlackBorder = 50, kDeshadeDetect = 56, kDeshadeCorrect = 58, kDeskewEnable = 36,
                 kDeskewCorrect = 34, kVertAvailable = 75, kBarAvailable = 10, kImgpAction = 2, kImgpPage = 3,
                 kImgpResult = 6, kFormFront = 6;

class ScanProperties : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    AfxEnableControlContainer();
    ASSERT_TRUE(AfxOleInit());
    ASSERT_TRUE(lumicore::test::RegisterControls());
  }
  void TearDown() override {
    host_.reset();
    CoUninitialize();
    DialogTest::TearDown();
  }
  // The view's controls, made after the script is written.
  void CreateControls(const std::string& script = "") {
    ASSERT_TRUE(lumicore::test::WriteScript(script));
    host_ = std::make_unique<Host>();
    ASSERT_TRUE(host_->CreateEx(0, AfxRegisterWndClass(0), "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300),
                                CWnd::FromHandle(view_), 100));
    ASSERT_TRUE(host_->imgp.Create("Orvit Default", host_.get(), 2201));
    ASSERT_TRUE(host_->form.Create("Orvit Default", host_.get(), 2207));
  }
  // The puts recorded since the last ClearCalls, as (control, dispid).
  static std::vector<std::pair<int, DISPID>> Puts() {
    std::vector<std::pair<int, DISPID>> out;
    for (const lumicore::RecordedCall& c : lumicore::test::Calls())
      if (c.flags == DISPATCH_PROPERTYPUT) out.emplace_back(c.control, c.dispid);
    return out;
  }
  // Every call recorded since the last ClearCalls, as (control, dispid, flags).
  static std::vector<std::string> CallNames() {
    std::vector<std::string> out;
    for (const lumicore::RecordedCall& c : lumicore::test::Calls())
      out.push_back(std::to_string(c.control) + "." + std::to_string(c.dispid) +
                    (c.flags == DISPATCH_PROPERTYPUT ? "=" : "?"));
    return out;
  }

  struct Host : public CWnd {
    CWynImgp imgp;
    CWynForm form;
  };
  std::unique_ptr<Host> host_;
};

TEST_F(ScanProperties, ThreeClicksOnDeshadeWriteDetectThenCorrectWithTheirCaptions) {
  CreateControls();
  CWynScanPropertiesDlg dialog(&lng_, font_, &host_->form, &host_->imgp, CWnd::FromHandle(view_));
  struct Step {
    int state;
    BOOL detect, correct;
    const char* caption;
  };
  const std::vector<Step> steps = {
      {.state = BST_CHECKED, .detect = TRUE, .correct = TRUE, .caption = "D&eshade (Correct)"},
      {.state = BST_INDETERMINATE, .detect = TRUE, .correct = FALSE, .caption = "D&eshade (Detect)"},
      {.state = BST_UNCHECKED, .detect = FALSE, .correct = FALSE, .caption = "D&eshade"},
  };
  const INT_PTR result = Run(dialog, [&](HWND shown) {
    HWND deshade = GetDlgItem(shown, IDC_SCAN_DESHADE);
    EXPECT_EQ(CheckState(deshade), BST_UNCHECKED);
    EXPECT_EQ(Text(deshade), "D&eshade");
    EXPECT_FALSE(afx::sim::Visible(GetDlgItem(shown, IDC_SCAN_DESHADE_DETECT)));
    for (const Step& s : steps) {
      SCOPED_TRACE(s.caption);
      lumicore::test::ClearCalls();
      afx::sim::Click(deshade);
      EXPECT_EQ(Puts(), (std::vector<std::pair<int, DISPID>>{{lumicore::kImgp, kDeshadeDetect},
                                                             {lumicore::kImgp, kDeshadeCorrect}}));
      EXPECT_EQ(CheckState(deshade), s.state);
      EXPECT_EQ(Text(deshade), s.caption);
      EXPECT_EQ(host_->imgp.GetDeshadeDetect(), s.detect);
      EXPECT_EQ(host_->imgp.GetDeshadeCorrect(), s.correct);
    }
    afx::sim::Click(GetDlgItem(shown, IDOK));
  });
  EXPECT_EQ(result, IDOK);
}

// The boxes open on the controls' states: deskew on but not correcting is grey with the caption
// of 2666; a two-state click writes the box's state to its member at once.
TEST_F(ScanProperties, OpensOnTheControlsStatesAndWritesEachClick) {
  CreateControls();
  host_->imgp.SetDeskewEnable(TRUE);
  host_->imgp.SetDeskewCorrect(FALSE);
  host_->imgp.SetDeshadeDetect(TRUE);
  host_->imgp.SetDeshadeCorrect(TRUE);
  host_->imgp.SetStreakRemove(TRUE);
  host_->form.SetDetectBack(TRUE);
  CWynScanPropertiesDlg dialog(&lng_, font_, &host_->form, &host_->imgp, CWnd::FromHandle(view_));
  const INT_PTR result = Run(dialog, [&](HWND shown) {
    EXPECT_EQ(Text(shown), "Image Scanning Properties (Ctrl+I)");
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_DESKEW)), BST_INDETERMINATE);
    EXPECT_EQ(Text(shown, IDC_SCAN_DESKEW), "&Deskew (Detect)");
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_DESHADE)), BST_CHECKED);
    EXPECT_EQ(Text(shown, IDC_SCAN_DESHADE), "D&eshade (Correct)");
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_STREAKS)), BST_CHECKED);
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_FORMS_BACK)), BST_CHECKED);
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_FORMS_FRONT)), BST_UNCHECKED);
    for (int id : {IDC_SCAN_BLACK_BORDER, IDC_SCAN_BAR_CODE, IDC_SCAN_HORZ_LINES, IDC_SCAN_FORMS_FRONT})
      EXPECT_TRUE(afx::sim::Enabled(GetDlgItem(shown, id))) << id;
    ExpectDialogPicture(shown, "dialog_scan_properties");
    lumicore::test::ClearCalls();
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_BLACK_BORDER));
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_FORMS_FRONT));
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_STREAKS));
    EXPECT_EQ(Puts(), (std::vector<std::pair<int, DISPID>>{
                          {lumicore::kImgp, kBlackBorder}, {lumicore::kForm, kFormFront}, {lumicore::kImgp, 53}}));
    EXPECT_TRUE(host_->imgp.GetBlackBorderRemove());
    EXPECT_TRUE(host_->form.GetDetectFront());
    EXPECT_FALSE(host_->imgp.GetStreakRemove());
    // OK reads and writes nothing more.
    lumicore::test::ClearCalls();
    afx::sim::Click(GetDlgItem(shown, IDOK));
    EXPECT_TRUE(lumicore::test::Calls().empty());
  });
  EXPECT_EQ(result, IDOK);
}

// Features a control does not offer leave their boxes and Settings buttons disabled: the whole
// lines group when only one direction is offered, the whole forms group without forms.
TEST_F(ScanProperties, FeaturesNotOfferedAreDisabledWithTheirGroups) {
  CreateControls("[Features]\n" + std::to_string(kVertAvailable) + "=0\n" + std::to_string(kBarAvailable) +
                 "=0\nForms=0\n");
  CWynScanPropertiesDlg dialog(&lng_, font_, &host_->form, &host_->imgp, CWnd::FromHandle(view_));
  Run(dialog, [&](HWND shown) {
    for (int id : {IDC_SCAN_LINES, IDC_SCAN_HORZ_LINES, IDC_SCAN_VERT_LINES, IDC_SCAN_LINES_SET, IDC_SCAN_FORMS,
                   IDC_SCAN_FORMS_FRONT, IDC_SCAN_FORMS_BACK, IDC_SCAN_FORMS_SET, IDC_SCAN_BAR_CODE,
                   IDC_SCAN_BAR_CODE_SET})
      EXPECT_FALSE(afx::sim::Enabled(GetDlgItem(shown, id))) << id;
    for (int id : {IDC_SCAN_PATCH_CODE, IDC_SCAN_PATCH_CODE_SET, IDC_SCAN_DESKEW, IDC_SCAN_STREAKS_SET})
      EXPECT_TRUE(afx::sim::Enabled(GetDlgItem(shown, id))) << id;
    // A disabled box shows no What's This? help; an enabled one does.
    afx::sim::RightClick(GetDlgItem(shown, IDC_SCAN_BAR_CODE));
    EXPECT_TRUE(Popups().empty());
    afx::sim::RightClick(GetDlgItem(shown, IDC_SCAN_PATCH_CODE));
    EXPECT_EQ(Popups(), (std::vector<std::pair<HWND, UINT>>{{GetDlgItem(shown, IDC_SCAN_PATCH_CODE), 943}}));
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
}

// A Settings button opens the feature's page of the control and reads the feature again, since
// the page may have changed it.
TEST_F(ScanProperties, ASettingsPageThatChangesAFeatureIsReadAgain) {
  CreateControls();
  host_->imgp.SetDeskewEnable(TRUE);
  host_->imgp.SetDeskewCorrect(FALSE);
  CWynScanPropertiesDlg dialog(&lng_, font_, &host_->form, &host_->imgp, CWnd::FromHandle(view_));
  std::string pageCaption;
  std::vector<MSG> activations;
  Run(dialog, [&](HWND shown) {
    // The deskew page: its second box, "Correct the page", is switched on.
    afx::sim::OnModal([&](HWND page) {
      pageCaption = Text(page);
      afx::sim::Click(GetDlgItem(page, 101));
      afx::sim::Click(GetDlgItem(page, IDOK));
    });
    afx::sim::Spy spy(shown);
    lumicore::test::ClearCalls();
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_DESKEW_SET));
    activations = spy.Only({WM_ACTIVATE});
    const std::vector<std::string> expected = {
        "1." + std::to_string(kImgpPage) + "=", "1." + std::to_string(kImgpAction) + "=",
        "1." + std::to_string(kImgpResult) + "?", "1." + std::to_string(kDeskewEnable) + "?",
        "1." + std::to_string(kDeskewCorrect) + "?"};
    EXPECT_EQ(CallNames(), expected);
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_DESKEW)), BST_CHECKED);
    EXPECT_EQ(Text(shown, IDC_SCAN_DESKEW), "&Deskew (Correct)");
    // The forms page: front recognition switched on.
    afx::sim::OnModal([&](HWND page) {
      afx::sim::Click(GetDlgItem(page, 100));
      afx::sim::Click(GetDlgItem(page, IDOK));
    });
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_FORMS_SET));
    EXPECT_EQ(CheckState(GetDlgItem(shown, IDC_SCAN_FORMS_FRONT)), BST_CHECKED);
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
  EXPECT_EQ(pageCaption, "Deskew");
  ASSERT_FALSE(activations.empty());
  EXPECT_EQ(LOWORD(activations.back().wParam), WA_ACTIVE);
  EXPECT_TRUE(host_->imgp.GetDeskewCorrect());
  EXPECT_TRUE(host_->form.GetDetectFront());
}

// A control call that fails inside a click is reported by the class library with the control's
// error text; the dialog stays open.
TEST_F(ScanProperties, AFailingControlCallIsReportedAndTheDialogStaysOpen) {
  CreateControls("[Faults]\nImgp." + std::to_string(kDeshadeDetect) + "=20100\n");
  CWynScanPropertiesDlg dialog(&lng_, font_, &host_->form, &host_->imgp, CWnd::FromHandle(view_));
  bool open = false;
  const INT_PTR result = Run(dialog, [&](HWND shown) {
    afx::sim::ClearMessageBoxes();
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_DESHADE));
    open = IsWindow(shown) && afx::sim::Visible(shown);
    ASSERT_EQ(afx::sim::MessageBoxes().size(), 1u);
    EXPECT_EQ(afx::sim::MessageBoxes()[0].text, "This action is not possible now.");
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(result, IDCANCEL);
}

// In a second language the captions of the three-state boxes follow its hidden labels.
TEST_F(ScanProperties, CaptionsFollowTheLanguage) {
  CWynLng* german = UseGerman();
  CreateControls();
  host_->imgp.SetDeskewEnable(TRUE);
  CWynScanPropertiesDlg dialog(german, font_, &host_->form, &host_->imgp, CWnd::FromHandle(view_));
  Run(dialog, [&](HWND shown) {
    EXPECT_EQ(Text(shown), "Bildbearbeitung beim Scannen (Strg+I)");
    EXPECT_EQ(Text(shown, IDC_SCAN_DESKEW), "&Geraderichten (Erkennen)");
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_DESKEW));
    EXPECT_EQ(Text(shown, IDC_SCAN_DESKEW), "&Geraderichten");
    afx::sim::Click(GetDlgItem(shown, IDC_SCAN_DESHADE));
    EXPECT_EQ(Text(shown, IDC_SCAN_DESHADE), "&Schatten entfernen (Korrigieren)");
    EXPECT_EQ(Text(shown, IDC_SCAN_BLACK_BORDER_SET), "Settings");
    ExpectDialogPicture(shown, "dialog_scan_properties_german");
    afx::sim::Click(GetDlgItem(shown, IDCANCEL));
  });
}

}  // namespace
}  // namespace scandemo::test
