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

// A page's size and place, in the dialog's unit.
struct Page {
  float width = 0, height = 0, left = 0, top = 0;
};
// The smallest and largest page the caller allows.
struct Limits {
  float minWidth, minHeight, maxWidth, maxHeight;
};
constexpr Limits kInchLimits{.minWidth = 1.7f, .minHeight = 2.5f, .maxWidth = 12.25f, .maxHeight = 40.0f};
constexpr Limits kMillimetreLimits{.minWidth = 43.0f, .minHeight = 63.0f, .maxWidth = 311.15f, .maxHeight = 1016.0f};

// The caller's values and limits, what the user does in the dialog (any OK it refuses included),
// what the edits then show, the button that ends it, and the outcome.
struct Case {
  const char* name;
  bool metric;
  Page given;
  Limits limits;
  std::function<void(HWND)> act;
  const char* shown[4];  // width, height, left, top
  int finish;            // IDOK or IDCANCEL
  INT_PTR result;
  const char* message = nullptr;  // the refusal shown, or null
  Page read;                      // the members afterwards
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

void Fill(CPaperSizeDlg& d, bool metric, const Page& page, const Limits& limits) {
  d.m_bMetric = metric;
  d.m_fWidth = page.width;
  d.m_fHeight = page.height;
  d.m_fLeft = page.left;
  d.m_fTop = page.top;
  d.m_fMinWidth = limits.minWidth;
  d.m_fMinHeight = limits.minHeight;
  d.m_fMaxWidth = limits.maxWidth;
  d.m_fMaxHeight = limits.maxHeight;
}

constexpr int kEdits[4] = {CPaperSizeDlg::kWidth, CPaperSizeDlg::kHeight, CPaperSizeDlg::kLeft, CPaperSizeDlg::kTop};

TEST_F(PaperSize, TypingSteppingAndTheChecksOfOk) {
  using D = CPaperSizeDlg;
  const Case cases[] = {
      {.name = "inches: typed above and below the width's range",
       .metric = false,
       .given = {.width = 8.5f, .height = 11.0f},
       .limits = kInchLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "20", D::kHeight);
             EXPECT_EQ(afx::sim::Text(d, D::kWidth), "12.25");
             TypeAndLeave(d, D::kWidth, "1", D::kHeight);
           },
       .shown = {"1.70", "11.00", "0.00", "0.00"},
       .finish = IDOK,
       .result = IDOK,
       .read = {.width = 1.7f, .height = 11.0f}},
      {.name = "millimetres: 300 + 20 is beyond 311, 291 + 20 is not",
       .metric = true,
       .given = {.width = 216.0f, .height = 279.0f},
       .limits = kMillimetreLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "300", D::kLeft);
             TypeAndLeave(d, D::kLeft, "20", D::kTop);
             afx::sim::Click(GetDlgItem(d, IDOK));
             ASSERT_TRUE(IsWindow(d));  // refused: the dialog stays
             TypeAndLeave(d, D::kWidth, "291", D::kTop);
           },
       .shown = {"291", "279", "20", "0"},
       .finish = IDOK,
       .result = IDOK,
       .message = "Page size/position out of physical boundaries. Width + Left must be less than < 311 mm.",
       .read = {.width = 291.0f, .height = 279.0f, .left = 20.0f}},
      {.name = "millimetres: a refused OK keeps what it read, Cancel then changes nothing",
       .metric = true,
       .given = {.width = 216.0f, .height = 279.0f},
       .limits = kMillimetreLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "300", D::kLeft);
             TypeAndLeave(d, D::kLeft, "20", D::kTop);
             afx::sim::Click(GetDlgItem(d, IDOK));
           },
       .shown = {"300", "279", "20", "0"},
       .finish = IDCANCEL,
       .result = IDCANCEL,
       .message = "Page size/position out of physical boundaries. Width + Left must be less than < 311 mm.",
       .read = {.width = 300.0f, .height = 279.0f, .left = 20.0f}},
      {.name = "millimetres: height and top beyond the longest page",
       .metric = true,
       .given = {.width = 216.0f, .height = 279.0f},
       .limits = kMillimetreLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kTop, "800", D::kHeight);
             afx::sim::Click(GetDlgItem(d, IDOK));
           },
       .shown = {"216", "279", "0", "800"},
       .finish = IDCANCEL,
       .result = IDCANCEL,
       .message = "Page size/position out of physical boundaries. Height + Top must be less than 1016 mm.",
       .read = {.width = 216.0f, .height = 279.0f, .top = 800.0f}},
      {.name = "inches: a sum equal to the maximum is taken",
       .metric = false,
       .given = {.width = 8.5f, .height = 11.0f},
       .limits = kInchLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "10.25", D::kLeft);
             TypeAndLeave(d, D::kLeft, "2", D::kTop);
           },
       .shown = {"10.25", "11.00", "2.00", "0.00"},
       .finish = IDOK,
       .result = IDOK,
       .read = {.width = 10.25f, .height = 11.0f, .left = 2.0f}},
      {.name = "inches: the height refused with its own text",
       .metric = false,
       .given = {.width = 8.5f, .height = 39.0f, .top = 2.0f},
       .limits = kInchLimits,
       .act = [](HWND d) { afx::sim::Click(GetDlgItem(d, IDOK)); },
       .shown = {"8.50", "39.00", "0.00", "2.00"},
       .finish = IDCANCEL,
       .result = IDCANCEL,
       .message = "Page size/position out of physical boundaries. Height + Top must be less than 40.00 inches.",
       .read = {.width = 8.5f, .height = 39.0f, .top = 2.0f}},
      {.name = "inches: the up arrow after typing 8.5",
       .metric = false,
       .given = {.width = 4.0f, .height = 6.0f},
       .limits = kInchLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "8.5", D::kHeight);
             SpinUp(d, D::kWidthSpin);
             EXPECT_EQ(afx::sim::Text(d, D::kWidth), "8.60");
             SpinUp(d, D::kWidthSpin);
           },
       .shown = {"8.70", "6.00", "0.00", "0.00"},
       .finish = IDOK,
       .result = IDOK,
       .read = {.width = 8.7f, .height = 6.0f}},
      {.name = "millimetres: the up arrow after typing 216, and the down key",
       .metric = true,
       .given = {.width = 100.0f, .height = 150.0f},
       .limits = kMillimetreLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "216", D::kHeight);
             EXPECT_EQ(SpinPosition(d, D::kWidthSpin), 216);
             SpinUp(d, D::kWidthSpin);
             EXPECT_EQ(afx::sim::Text(d, D::kWidth), "217");
             EXPECT_EQ(SpinPosition(d, D::kWidthSpin), 217);
             afx::sim::Focus(GetDlgItem(d, D::kHeight));
             afx::sim::PressKey(VK_DOWN);
           },
       .shown = {"217", "149", "0", "0"},
       .finish = IDOK,
       .result = IDOK,
       .read = {.width = 217.0f, .height = 149.0f}},
      {.name = "millimetres: a step beyond the range shows its bound",
       .metric = true,
       .given = {.width = 311.0f, .height = 150.0f},
       .limits = kMillimetreLimits,
       .act = [](HWND d) { SpinUp(d, D::kWidthSpin); },
       .shown = {"311", "150", "0", "0"},
       .finish = IDOK,
       .result = IDOK,
       .read = {.width = 311.0f, .height = 150.0f}},
      {.name = "Cancel keeps the caller's values after edits",
       .metric = false,
       .given = {.width = 5.0f, .height = 7.0f, .left = 1.0f, .top = 0.5f},
       .limits = kInchLimits,
       .act =
           [](HWND d) {
             TypeAndLeave(d, D::kWidth, "9", D::kHeight);
             TypeAndLeave(d, D::kHeight, "12", D::kLeft);
             TypeAndLeave(d, D::kLeft, "2", D::kTop);
           },
       .shown = {"9.00", "12.00", "2.00", "0.50"},
       .finish = IDCANCEL,
       .result = IDCANCEL,
       .read = {.width = 5.0f, .height = 7.0f, .left = 1.0f, .top = 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    afx::sim::ClearMessageBoxes();
    auto dialog = Make();
    Fill(*dialog, c.metric, c.given, c.limits);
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
    EXPECT_NEAR(dialog->m_fWidth, c.read.width, 0.001f);
    EXPECT_NEAR(dialog->m_fHeight, c.read.height, 0.001f);
    EXPECT_NEAR(dialog->m_fLeft, c.read.left, 0.001f);
    EXPECT_NEAR(dialog->m_fTop, c.read.top, 0.001f);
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
      {.name = "inches, the dialog's own limits",
       .metric = false,
       .callerLimits = false,
       .unit = "inches",
       .tips = {"Range: 1.70 inches to 12.25 inches", "Range: 2.50 inches to 40.00 inches",
                "Range: 0.00 inches to 12.25 inches", "Range: 0.00 inches to 40.00 inches"},
       .shown = {"1.70", "2.50", "0.00", "0.00"}},
      {.name = "millimetres, the caller's limits cut to whole numbers",
       .metric = true,
       .callerLimits = true,
       .unit = "mm",
       .tips = {"Range: 43 mm to 311 mm", "Range: 63 mm to 1016 mm", "Range: 0 mm to 311 mm", "Range: 0 mm to 1016 mm"},
       .shown = {"216", "280", "13", "0"}},
  };
  for (const TipCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dialog = Make();
    if (c.callerLimits)
      Fill(*dialog, c.metric, {.width = 215.9f, .height = 279.5f, .left = 12.7f},
           {.minWidth = 43.18f, .minHeight = 63.5f, .maxWidth = 311.15f, .maxHeight = 1016.0f});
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
