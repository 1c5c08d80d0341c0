// The custom page size dialog on its own, made by its class name as its caller makes it: what a
// user types and steps, the range tips, and the OK checks against the caller's limits.
#include <functional>
#include <memory>
#include <string>

#include "LoadResString.h"
#include "PaperSizeDlg.h"
#include "Pelmo4700DSApp.h"
#include "afxtest/fixture.h"
#include "frame_page_support.h"
#include "win32/modules.h"

namespace {

using quenta_ui_test::ToolTipText;

class PaperSize : public afxtest::UiTest {
 protected:
  PaperSize() { win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources()); }
  ~PaperSize() override { win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr); }

  // The dialog as its caller makes it: by its class name.
  static std::unique_ptr<CPaperSizeDlg> Make() {
    CObject* object = RUNTIME_CLASS(CPaperSizeDlg)->CreateObject();
    return std::unique_ptr<CPaperSizeDlg>(static_cast<CPaperSizeDlg*>(object));
  }
};

// The caller's values and limits, what the user does in the dialog (any OK it refuses included),
// what the edits then show, the button that ends it, and the outcome.
struct Case {
  const char* name;
  bool metric;
  float width, height, left, top;
  float minWidth, minHeight, maxWidth, maxHeight;
  std::function<void(HWND)> act;
  const char* shown[4];  // width, height, left, top
  int finish;            // IDOK or IDCANCEL
  INT_PTR result;
  const char* message;   // the refusal shown, or null
  float read[4];         // the members afterwards (width, height, left, top)
};

void TypeAndLeave(HWND dialog, int id, const char* text, int next) {
  afx::sim::TypeInto(GetDlgItem(dialog, id), text);
  afx::sim::Focus(GetDlgItem(dialog, next));
}

int SpinPosition(HWND dialog, int id) {
  return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), UDM_GETPOS32, 0, 0));
}

// The up arrow of a spin control.
void SpinUp(HWND dialog, int id) {
  RECT r;
  HWND spin = GetDlgItem(dialog, id);
  GetClientRect(spin, &r);
  afx::sim::ClickAt(spin, POINT{r.right / 2, r.bottom / 4});
}

void Fill(CPaperSizeDlg& d, bool metric, float width, float height, float left, float top, float minWidth,
          float minHeight, float maxWidth, float maxHeight) {
  d.m_bMetric = metric;
  d.m_fWidth = width;
  d.m_fHeight = height;
  d.m_fLeft = left;
  d.m_fTop = top;
  d.m_fMinWidth = minWidth;
  d.m_fMinHeight = minHeight;
  d.m_fMaxWidth = maxWidth;
  d.m_fMaxHeight = maxHeight;
}

constexpr int kEdits[4] = {CPaperSizeDlg::kWidth, CPaperSizeDlg::kHeight, CPaperSizeDlg::kLeft, CPaperSizeDlg::kTop};

TEST_F(PaperSize, TypingSteppingAndTheChecksOfOk) {
  using D = CPaperSizeDlg;
  const Case cases[] = {
      {"inches: typed above and below the width's range", false, 8.5f, 11.0f, 0.0f, 0.0f, 1.7f, 2.5f, 12.25f, 40.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "20", D::kHeight);
         EXPECT_EQ(afx::sim::Text(d, D::kWidth), "12.25");
         TypeAndLeave(d, D::kWidth, "1", D::kHeight);
       },
       {"1.70", "11.00", "0.00", "0.00"}, IDOK, IDOK, nullptr, {1.7f, 11.0f, 0.0f, 0.0f}},
      {"millimetres: 300 + 20 is beyond 311, 291 + 20 is not", true, 216.0f, 279.0f, 0.0f, 0.0f, 43.0f, 63.0f,
       311.15f, 1016.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "300", D::kLeft);
         TypeAndLeave(d, D::kLeft, "20", D::kTop);
         afx::sim::Click(GetDlgItem(d, IDOK));
         ASSERT_TRUE(IsWindow(d));  // refused: the dialog stays
         TypeAndLeave(d, D::kWidth, "291", D::kTop);
       },
       {"291", "279", "20", "0"}, IDOK, IDOK,
       "Page size/position out of physical boundaries. Width + Left must be less than < 311 mm.",
       {291.0f, 279.0f, 20.0f, 0.0f}},
      {"millimetres: a refused OK keeps what it read, Cancel then changes nothing", true, 216.0f, 279.0f, 0.0f,
       0.0f, 43.0f, 63.0f, 311.15f, 1016.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "300", D::kLeft);
         TypeAndLeave(d, D::kLeft, "20", D::kTop);
         afx::sim::Click(GetDlgItem(d, IDOK));
       },
       {"300", "279", "20", "0"}, IDCANCEL, IDCANCEL,
       "Page size/position out of physical boundaries. Width + Left must be less than < 311 mm.",
       {300.0f, 279.0f, 20.0f, 0.0f}},
      {"millimetres: height and top beyond the longest page", true, 216.0f, 279.0f, 0.0f, 0.0f, 43.0f, 63.0f,
       311.15f, 1016.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kTop, "800", D::kHeight);
         afx::sim::Click(GetDlgItem(d, IDOK));
       },
       {"216", "279", "0", "800"}, IDCANCEL, IDCANCEL,
       "Page size/position out of physical boundaries. Height + Top must be less than 1016 mm.",
       {216.0f, 279.0f, 0.0f, 800.0f}},
      {"inches: a sum equal to the maximum is taken", false, 8.5f, 11.0f, 0.0f, 0.0f, 1.7f, 2.5f, 12.25f, 40.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "10.25", D::kLeft);
         TypeAndLeave(d, D::kLeft, "2", D::kTop);
       },
       {"10.25", "11.00", "2.00", "0.00"}, IDOK, IDOK, nullptr, {10.25f, 11.0f, 2.0f, 0.0f}},
      {"inches: the height refused with its own text", false, 8.5f, 39.0f, 0.0f, 2.0f, 1.7f, 2.5f, 12.25f, 40.0f,
       [](HWND d) { afx::sim::Click(GetDlgItem(d, IDOK)); }, {"8.50", "39.00", "0.00", "2.00"}, IDCANCEL,
       IDCANCEL, "Page size/position out of physical boundaries. Height + Top must be less than 40.00 inches.",
       {8.5f, 39.0f, 0.0f, 2.0f}},
      {"inches: the up arrow after typing 8.5", false, 4.0f, 6.0f, 0.0f, 0.0f, 1.7f, 2.5f, 12.25f, 40.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "8.5", D::kHeight);
         SpinUp(d, D::kWidthSpin);
         EXPECT_EQ(afx::sim::Text(d, D::kWidth), "8.60");
         SpinUp(d, D::kWidthSpin);
       },
       {"8.70", "6.00", "0.00", "0.00"}, IDOK, IDOK, nullptr, {8.7f, 6.0f, 0.0f, 0.0f}},
      {"millimetres: the up arrow after typing 216, and the down key", true, 100.0f, 150.0f, 0.0f, 0.0f, 43.0f,
       63.0f, 311.15f, 1016.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "216", D::kHeight);
         EXPECT_EQ(SpinPosition(d, D::kWidthSpin), 216);
         SpinUp(d, D::kWidthSpin);
         EXPECT_EQ(afx::sim::Text(d, D::kWidth), "217");
         EXPECT_EQ(SpinPosition(d, D::kWidthSpin), 217);
         afx::sim::Focus(GetDlgItem(d, D::kHeight));
         afx::sim::PressKey(VK_DOWN);
       },
       {"217", "149", "0", "0"}, IDOK, IDOK, nullptr, {217.0f, 149.0f, 0.0f, 0.0f}},
      {"millimetres: a step beyond the range shows its bound", true, 311.0f, 150.0f, 0.0f, 0.0f, 43.0f, 63.0f,
       311.15f, 1016.0f, [](HWND d) { SpinUp(d, D::kWidthSpin); }, {"311", "150", "0", "0"}, IDOK, IDOK, nullptr,
       {311.0f, 150.0f, 0.0f, 0.0f}},
      {"Cancel keeps the caller's values after edits", false, 5.0f, 7.0f, 1.0f, 0.5f, 1.7f, 2.5f, 12.25f, 40.0f,
       [](HWND d) {
         TypeAndLeave(d, D::kWidth, "9", D::kHeight);
         TypeAndLeave(d, D::kHeight, "12", D::kLeft);
         TypeAndLeave(d, D::kLeft, "2", D::kTop);
       },
       {"9.00", "12.00", "2.00", "0.50"}, IDCANCEL, IDCANCEL, nullptr, {5.0f, 7.0f, 1.0f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    auto dialog = Make();
    Fill(*dialog, c.metric, c.width, c.height, c.left, c.top, c.minWidth, c.minHeight, c.maxWidth, c.maxHeight);
    afx::sim::OnModal([&](HWND d) {
      c.act(d);
      if (!IsWindow(d)) return;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(afx::sim::Text(d, kEdits[i]), c.shown[i]) << "edit " << kEdits[i];
      afx::sim::Click(GetDlgItem(d, c.finish));
    });
    EXPECT_EQ(dialog->DoModal(), c.result);
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    const auto& boxes = afx::sim::MessageBoxes();
    if (c.message != nullptr) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.message);
      EXPECT_EQ(boxes[0].caption, "Error");
      EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    const float read[4] = {dialog->m_fWidth, dialog->m_fHeight, dialog->m_fLeft, dialog->m_fTop};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(read[i], c.read[i], 0.001f) << "value " << i;
  }
}

// The unit labels, the decimals and the range tips of each edit, with the caller's limits or the
// dialog's own.
TEST_F(PaperSize, LabelsAndRangeTips) {
  struct TipCase {
    const char* name;
    bool metric;
    bool callerLimits;
    const char* unit;
    const char* tips[4];  // width, height, left, top
    const char* shown[4];
  };
  const TipCase cases[] = {
      {"inches, the dialog's own limits", false, false, "inches",
       {"Range: 1.70 inches to 12.25 inches", "Range: 2.50 inches to 40.00 inches",
        "Range: 0.00 inches to 12.25 inches", "Range: 0.00 inches to 40.00 inches"},
       {"1.70", "2.50", "0.00", "0.00"}},
      {"millimetres, the caller's limits cut to whole numbers", true, true, "mm",
       {"Range: 43 mm to 311 mm", "Range: 63 mm to 1016 mm", "Range: 0 mm to 311 mm", "Range: 0 mm to 1016 mm"},
       {"216", "280", "13", "0"}},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Make();
    if (c.callerLimits) Fill(*dialog, c.metric, 215.9f, 279.5f, 12.7f, 0.0f, 43.18f, 63.5f, 311.15f, 1016.0f);
    afx::sim::OnModal([&](HWND d) {
      for (int id : {CPaperSizeDlg::kWidthUnit, CPaperSizeDlg::kHeightUnit, CPaperSizeDlg::kLeftUnit, CPaperSizeDlg::kTopUnit}) EXPECT_EQ(afx::sim::Text(d, id), c.unit);
      for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ToolTipText(d, GetDlgItem(d, kEdits[i])), c.tips[i]) << "edit " << kEdits[i];
        EXPECT_EQ(afx::sim::Text(d, kEdits[i]), c.shown[i]) << "edit " << kEdits[i];
      }
      afx::sim::Click(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(dialog->DoModal(), IDCANCEL);
  }
}

}  // namespace
