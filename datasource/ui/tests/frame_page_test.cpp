// The frame settings page as a scanning application's user meets it through DS_Entry: the
// settings it shows for the scanner and the capabilities, what its choices store, the custom page
// size in each unit, the density slider, and scans of the sizes, resolutions and colour modes it
// offers, each page checked as an outside tool reads it and against the window the scanner got.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DataSource/CorvaneValues.h"
#include "FrmSettingsDlg.h"
#include "PaperSizeDlg.h"
#include "Pelmo4700DSApp.h"
#include "frame_page_support.h"
#include "testsupport/tools.h"
#include "settings_support.h"
#include "ui_fixture.h"
#include "win32/modules.h"

namespace quenta_ui_test {
namespace {

namespace fs = std::filesystem;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Page = CFrmSettingsDlg;

// Bits of the scanner's vital product data pages that offer what the default scanner does not.
const emulator::ScannerConfig::PageBits kDeskew{0xD0, 5, 0x80};
const emulator::ScannerConfig::PageBits kDarkBackground{0xD0, 14, 0x08};
const emulator::ScannerConfig::PageBits kRotations{0xD0, 12, 0x07};
const emulator::ScannerConfig::PageBits kVeryLong{0xF1, 9, 0x02};
const emulator::ScannerConfig::PageBits kManualFeed{0xF1, 11, 0x28};

emulator::ScannerConfig Offering(std::vector<emulator::ScannerConfig::PageBits> bits) {
  emulator::ScannerConfig config;
  config.extraPageBits = std::move(bits);
  config.sheets = 10;
  return config;
}

// The custom page size dialog's edits: width, height, left, top.
constexpr int kPaperSizeEdits[4] = {CPaperSizeDlg::kWidth, CPaperSizeDlg::kHeight, CPaperSizeDlg::kLeft,
                                    CPaperSizeDlg::kTop};

CTWAINOneValue Bool(bool value) { return CTWAINOneValue(value ? 1u : 0u, TWTY_BOOL); }
CTWAINOneValue U16(TW_UINT16 value) { return CTWAINOneValue(value, TWTY_UINT16); }

class FramePage : public SettingsSession {
 public:
  using SettingsSession::ClickBox;
  using SettingsSession::ClickLabel;
  using SourceSession::Pump;
  // Opens the source for the scanner, lets the test negotiate, and enables it with its dialog.
  void Open(const emulator::ScannerConfig& config = Offering({}), const std::function<void()>& negotiate = nullptr) {
    OpenSource(config);
    ASSERT_EQ(SetOne(CAP_INDICATORS, Bool(false)), TWRC_SUCCESS) << SourceCondition();
    if (negotiate) negotiate();
    ShowDialog();
  }
  // Starts again with the same scanner: the source disabled, every capability back at its
  // default, the test's negotiation, and the dialog anew.
  void Again(const std::function<void()>& negotiate = nullptr) {
    ASSERT_EQ(Disable(), TWRC_SUCCESS) << SourceCondition();
    TW_CAPABILITY all{CAP_SUPPORTEDCAPS, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_RESETALL, &all), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(SetOne(CAP_INDICATORS, Bool(false)), TWRC_SUCCESS) << SourceCondition();
    if (negotiate) negotiate();
    ShowDialog();
  }
  void ShowDialog() {
    ASSERT_EQ(Enable(true), TWRC_SUCCESS) << SourceCondition();
    dialog_ = SettingsDialog();
    ASSERT_NE(dialog_, nullptr);
    page_ = GetParent(afx::sim::FindChildByText(dialog_, "Very Long Document Mode"));
    ASSERT_NE(page_, nullptr);
    ASSERT_TRUE(afx::sim::Visible(page_));  // the front page is selected when the dialog opens
  }
  HWND Ctl(int id) const { return GetDlgItem(page_, id); }

  // The manager's handles are plain memory on this platform: the container is copied into such.
  TW_UINT16 Set(TW_UINT16 cap, const CTWAINContainer& value) {
    HGLOBAL global = value.ToTWAINHandle();
    const size_t size = GlobalSize(global);
    void* memory = std::calloc(1, size);
    std::memcpy(memory, GlobalLock(global), size);
    GlobalUnlock(global);
    GlobalFree(global);
    TW_CAPABILITY capability{cap, static_cast<TW_UINT16>(value.GetKind()), memory};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    std::free(memory);
    return rc;
  }
  TW_UINT16 SetOne(TW_UINT16 cap, const CTWAINOneValue& value) { return Set(cap, CTWAINContainer(value)); }
  // The current value of a capability as a one-value container holds it.
  CTWAINOneValue CurrentOne(TW_UINT16 cap) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability);
    EXPECT_EQ(rc, TWRC_SUCCESS) << "capability " << cap << " condition " << SourceCondition();
    CTWAINOneValue value;
    if (rc != TWRC_SUCCESS) return value;
    EXPECT_EQ(capability.ConType, TWON_ONEVALUE);
    if (capability.ConType == TWON_ONEVALUE) value.FromTWAIN(capability.hContainer);
    std::free(capability.hContainer);
    return value;
  }
  int64_t Current(TW_UINT16 cap) { return CurrentOne(cap).GetInteger(); }
  TW_FRAME CurrentFrame() { return CurrentOne(ICAP_FRAMES).GetFrame(); }

  // The check, enabled and visible state of every control, one word each:
  // name:[x|o]EV with x checked, o not (check boxes only), E/e enabled or not, V/v visible or not.
  std::string States() const {
    struct Control {
      int id;
      const char* name;
      bool check;
    };
    static const Control controls[] = {
        {Page::kPageSize, "PageSize", false},   {Page::kResolution, "Resolution", false},
        {Page::kColorMode, "ColorMode", false}, {Page::kOrientation, "Orientation", false},
        {Page::kRotation, "Rotation", false},   {Page::kDeskew, "Deskew", true},
        {Page::kAutoCrop, "AutoCrop", true},    {Page::kOverscan, "Overscan", true},
        {Page::kMultistream, "Multistream", true}, {Page::kManualFeed, "ManualFeed", true},
        {Page::kVeryLong, "VeryLong", true},    {Page::kDarkCrop, "DarkCrop", true},
        {Page::kDensity, "Density", false},
    };
    std::string out;
    for (const Control& c : controls) {
      HWND h = Ctl(c.id);
      if (!out.empty()) out += ' ';
      out += c.name;
      out += ':';
      if (c.check) out += afx::sim::CheckState(h) == BST_CHECKED ? 'x' : 'o';
      out += afx::sim::Enabled(h) ? 'E' : 'e';
      out += IsWindowVisible(h) ? 'V' : 'v';
    }
    return out;
  }
  std::vector<std::string> ComboTexts(int id) const {
    std::vector<std::string> texts;
    for (const auto& item : afx::sim::ComboItems(Ctl(id))) texts.push_back(item.first);
    return texts;
  }
  std::string Selected(int id) const {
    const int at = afx::sim::ComboSelection(Ctl(id));
    if (at < 0) return "(none)";
    return afx::sim::ComboItems(Ctl(id))[static_cast<size_t>(at)].first;
  }
  void Choose(int id, const std::string& text) { ASSERT_TRUE(afx::sim::ChooseComboText(Ctl(id), text)) << text; }

  HWND dialog_ = nullptr;
  HWND page_ = nullptr;
};

// ---- what the page shows ------------------------------------------------------------------------

// The states of the page's controls, step by step as the user changes them, on the default
// scanner and on one that offers every feature the page sets.
struct StateStep {
  const char* name;
  std::function<void(FramePage&)> act;  // on the page; null for the page as it opens
  const char* states;
};

void Click(FramePage& t, int id) { afx::sim::Click(t.Ctl(id)); }

TEST_F(FramePage, EachControlsStateFollowsTheCapabilitiesAndTheRules) {
  const StateStep plain[] = {
      {"the default scanner: no deskew, no dark background detection, no very long documents", nullptr,
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:oeV AutoCrop:oeV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oeV DarkCrop:oev Density:ev"},
  };
  const StateStep all[] = {
      {"a scanner offering them all", nullptr,
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV"},
      {"deskew off unchecks and disables auto crop", [](FramePage& t) { Click(t, Page::kDeskew); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:oEV AutoCrop:oeV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV"},
      {"deskew on again: auto crop as it was", [](FramePage& t) { Click(t, Page::kDeskew); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV"},
      {"overscan on unchecks and disables deskew and auto crop", [](FramePage& t) { Click(t, Page::kOverscan); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:oeV AutoCrop:oeV Overscan:xEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV"},
      {"very long document mode: overscan, deskew, auto crop, rotation and multistream off",
       [](FramePage& t) { Click(t, Page::kVeryLong); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:eV Deskew:oeV AutoCrop:oeV Overscan:oeV "
       "Multistream:oeV ManualFeed:oEV VeryLong:xEV DarkCrop:oEV Density:eV"},
      {"very long document mode off: overscan shows again", [](FramePage& t) { Click(t, Page::kVeryLong); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:oeV AutoCrop:oeV Overscan:xEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV"},
      {"overscan off", [](FramePage& t) { Click(t, Page::kOverscan); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV"},
      {"dark background crop on: the density can be set", [](FramePage& t) { Click(t, Page::kDarkCrop); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:xEV Density:EV"},
      {"manual feed chosen", [](FramePage& t) { Click(t, Page::kManualFeed); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:oEV ManualFeed:xEV VeryLong:oEV DarkCrop:xEV Density:EV"},
  };
  Open(Offering({}));
  for (const StateStep& step : plain) {
    SCOPED_TRACE(step.name);
    if (step.act) step.act(*this);
    EXPECT_EQ(States(), step.states);
  }
  CloseSession();
  Open(Offering({kDeskew, kDarkBackground, kRotations, kVeryLong, kManualFeed}));
  EXPECT_EQ(ComboTexts(Page::kRotation), (std::vector<std::string>{"0", "90", "180", "270"}));
  for (const StateStep& step : all) {
    SCOPED_TRACE(step.name);
    if (step.act) step.act(*this);
    EXPECT_EQ(States(), step.states);
  }
  Choose(Page::kRotation, "90");
  EXPECT_EQ(CurrentOne(ICAP_ROTATION).GetFloat(), 90.0f);
  // What the clicks stored.
  EXPECT_EQ(Current(ICAP_AUTOMATICDESKEW), 1);
  EXPECT_EQ(Current(ICAP_OVERSCAN), 0);
  EXPECT_EQ(Current(0x8813), 0);  // very long documents
  EXPECT_EQ(Current(0x882C), 1);  // dark background crop
  EXPECT_EQ(Current(CAP_AUTOFEED), 0);
  ExpectPicture(page_, "frame_page");
  ExpectDump(page_, "frame_page");

  // Very long documents take auto colour detection and the colour items of the tree away.
  Choose(Page::kColorMode, "Auto Color Detect");
  ASSERT_NE(Item("Background Saturation"), nullptr);
  ASSERT_NE(Item("Auto Color Detection"), nullptr);
  Click(*this, Page::kVeryLong);
  EXPECT_EQ(ComboTexts(Page::kColorMode), (std::vector<std::string>{"Black and White", "Grayscale", "Color"}));
  EXPECT_EQ(Selected(Page::kColorMode), "Color");
  EXPECT_EQ(Item("Background Saturation"), nullptr);
  EXPECT_EQ(Item("Auto Color Detection"), nullptr);
  EXPECT_EQ(Current(0x8826), 0);  // auto colour detection
  Click(*this, Page::kVeryLong);
  EXPECT_NE(Item("Background Saturation"), nullptr);
  EXPECT_EQ(Item("Auto Color Detection"), nullptr);
}

// The page sizes the application left, in the page's order, "Custom" last even when the list
// lacks it; the page's own table of every size it names.
TEST_F(FramePage, PageSizesAreOfferedInTheirOrderAndCustomLast) {
  Open(Offering({}), [&] {
    CTWAINEnumeration sizes;
    sizes.AddValue(U16(TWSS_USLETTER), true);
    sizes.AddValue(U16(TWSS_A4));
    sizes.AddValue(U16(TWSS_A5));
    EXPECT_EQ(Set(ICAP_SUPPORTEDSIZES, CTWAINContainer(sizes)), TWRC_SUCCESS) << SourceCondition();
  });
  EXPECT_EQ(ComboTexts(Page::kPageSize), (std::vector<std::string>{"Letter size", "A4 size", "A5 size", "Custom"}));
  EXPECT_EQ(Selected(Page::kPageSize), "Letter size");
  Choose(Page::kPageSize, "A5 size");
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A5);
  EXPECT_EQ(ComboTexts(Page::kPageSize), (std::vector<std::string>{"Letter size", "A4 size", "A5 size", "Custom"}));
  EXPECT_EQ(Selected(Page::kPageSize), "A5 size");
  // A5 lies down within the scanner's width: both orientations are offered.
  EXPECT_EQ(ComboTexts(Page::kOrientation), (std::vector<std::string>{"Portrait", "Landscape"}));
  EXPECT_TRUE(afx::sim::Enabled(Ctl(Page::kOrientation)));
  Choose(Page::kOrientation, "Landscape");
  EXPECT_EQ(Current(ICAP_ORIENTATION), TWOR_LANDSCAPE);
  EXPECT_EQ(Selected(Page::kOrientation), "Landscape");

  Again([&] {
    CTWAINEnumeration sizes;
    for (TW_UINT16 code : {TWSS_USSTATEMENT, TWSS_A4, TWSS_JISB5, TWSS_USLETTER, TWSS_NONE, TWSS_BUSINESSCARD})
      sizes.AddValue(U16(code), code == TWSS_A4);
    const TW_UINT16 rc = Set(ICAP_SUPPORTEDSIZES, CTWAINContainer(sizes));
    EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << SourceCondition();
  });
  // The sizes the source took, in the page's order, "Custom" last.
  EXPECT_EQ(ComboTexts(Page::kPageSize),
            (std::vector<std::string>{"Letter size", "A4 size", "JIS B5 size", "Statement size", "Custom"}));
  EXPECT_EQ(Selected(Page::kPageSize), "A4 size");
  // The table names 55 sizes, each once, "Custom" last.
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
  std::vector<TW_UINT16> codes;
  for (const Page::PageSizeName& p : Page::kPageSizes) {
    EXPECT_FALSE(Page::PageSizeLabel(p.code).empty()) << p.code;
    for (TW_UINT16 seen : codes) EXPECT_NE(seen, p.code);
    codes.push_back(p.code);
  }
  EXPECT_EQ(codes.size(), 55u);
  EXPECT_EQ(codes.back(), TWSS_NONE);
  EXPECT_EQ(Page::PageSizeLabel(TWSS_USLETTER), "Letter size");
  EXPECT_EQ(Page::PageSizeLabel(TWSS_4A0), "A0000 size");
  EXPECT_EQ(Page::PageSizeLabel(TWSS_BUSINESSCARD), "BusinessCard size");
  EXPECT_EQ(Page::PageSizeLabel(0x8802), "Max Long (12.25\x94x40\x94/31.1x101.6cm)");
  EXPECT_EQ(Page::PageSizeLabel(0x8801), "Max (12.25\x94x17\x94/31.1x43.2cm)");
  EXPECT_EQ(Page::PageSizeLabel(8), "");  // a code the table does not name
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
}

// A custom size through the custom page size dialog, in the units the application chose.
struct CustomCase {
  const char* name;
  TW_UINT16 units;
  const char* unitLabel;
  const char* typed[4];  // width, height, left, top
  const char* label;     // the page size's item afterwards
  const char* tip;       // its offset tip
  float frame[4];        // left, top, right, bottom in the units
  const char* picture;   // the dialog's picture, or null
};

TEST_F(FramePage, CustomSizesInEachUnitAndACancelledOne) {
  const CustomCase cases[] = {
      {"millimetres", TWUN_MILLIMETERS, "mm", {"200", "250", "10", "5"}, "Custom Size (200 mm x 250 mm)",
       "Offset: Left=10 mm  Top=5 mm", {10, 5, 210, 255}, "paper_size_mm"},
      {"inches", TWUN_INCHES, "inches", {"8", "10.5", "0.25", "0.5"}, "Custom Size (8.00\" x 10.50\")",
       "Offset: Left=0.25\"  Top=0.50\"", {0.25f, 0.5f, 8.25f, 11.0f}, "paper_size_inches"},
  };
  bool open = false;
  for (const CustomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto negotiate = [&] { EXPECT_EQ(SetOne(ICAP_UNITS, U16(c.units)), TWRC_SUCCESS) << SourceCondition(); };
    if (open) {
      Again(negotiate);
    } else {
      Open(Offering({}), negotiate);
      open = true;
    }
    afx::sim::OnModal([&](HWND d) {
      EXPECT_EQ(afx::sim::Text(d), "Custom Page Size Settings");
      for (int id : {CPaperSizeDlg::kWidthUnit, CPaperSizeDlg::kHeightUnit, CPaperSizeDlg::kLeftUnit,
                     CPaperSizeDlg::kTopUnit})
        EXPECT_EQ(afx::sim::Text(d, id), c.unitLabel);
      for (int i = 0; i < 4; ++i) afx::sim::TypeInto(GetDlgItem(d, kPaperSizeEdits[i]), c.typed[i]);
      afx::sim::Focus(GetDlgItem(d, CPaperSizeDlg::kWidth));
      if (c.picture != nullptr) {
        ExpectPicture(d, c.picture);
        ExpectDump(d, c.picture);
      }
      afx::sim::Click(GetDlgItem(d, IDOK));
    });
    Choose(Page::kPageSize, "Custom");
    EXPECT_EQ(afx::sim::PendingModalActions(), 0u);
    EXPECT_EQ(Selected(Page::kPageSize), c.label);
    EXPECT_EQ(ToolTipText(page_, Ctl(Page::kPageSize)), c.tip);
    EXPECT_FALSE(afx::sim::Enabled(Ctl(Page::kOrientation)));
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_NONE);
    const TW_FRAME f = CurrentFrame();
    const float got[4] = {FIX32ToFloat(f.Left), FIX32ToFloat(f.Top), FIX32ToFloat(f.Right), FIX32ToFloat(f.Bottom)};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.frame[i], 0.02f) << "frame " << i;
    if (c.units == TWUN_MILLIMETERS) {
      ExpectPicture(page_, "frame_page_custom");
      ExpectDump(page_, "frame_page_custom");
    }
    // Another size takes the offset tip away and makes the custom item plain "Custom" again.
    Choose(Page::kPageSize, "A4 size");
    EXPECT_EQ(ToolTipText(page_, Ctl(Page::kPageSize)), "");
    EXPECT_EQ(ComboTexts(Page::kPageSize).back(), "Custom");
    EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_A4);
  }

  // Cancelling the dialog leaves the capability and the selection.
  Again([&] { EXPECT_EQ(SetOne(ICAP_SUPPORTEDSIZES, U16(TWSS_USLETTER)), TWRC_SUCCESS); });
  const TW_FRAME before = CurrentFrame();
  afx::sim::OnModal([](HWND d) {
    afx::sim::TypeInto(GetDlgItem(d, CPaperSizeDlg::kWidth), "3");
    afx::sim::Click(GetDlgItem(d, IDCANCEL));
  });
  Choose(Page::kPageSize, "Custom");
  EXPECT_EQ(Selected(Page::kPageSize), "Letter size");
  EXPECT_EQ(ComboTexts(Page::kPageSize).back(), "Custom");
  EXPECT_EQ(Current(ICAP_SUPPORTEDSIZES), TWSS_USLETTER);
  const TW_FRAME after = CurrentFrame();
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(ToolTipText(page_, Ctl(Page::kPageSize)), "");
}

// The density is stored when the mouse lets the slider go, and as well after a change by the
// keyboard or the wheel, which end without a release of the mouse.
TEST_F(FramePage, TheDensityIsStoredFromTheMouseTheKeysAndTheWheel) {
  Open(Offering({kDarkBackground}), [&] {
    EXPECT_EQ(SetOne(0x882C, Bool(true)), TWRC_SUCCESS) << SourceCondition();
  });
  HWND slider = Ctl(Page::kDensity);
  ASSERT_TRUE(afx::sim::Enabled(slider));
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0), 1);
  EXPECT_EQ(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0), 5);
  EXPECT_EQ(Current(0x882D), 1);
  RECT thumb{}, channel{};
  SendMessageA(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  SendMessageA(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  afx::sim::Drag(slider, grab, POINT{channel.right, grab.y});
  EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 5);
  EXPECT_EQ(Current(0x882D), 5);
  afx::sim::Focus(slider);
  afx::sim::PressKey(VK_LEFT);
  afx::sim::PressKey(VK_LEFT);
  EXPECT_EQ(Current(0x882D), 3);
  PostMessageA(slider, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  Pump();
  EXPECT_EQ(Current(0x882D), 2);
  afx::sim::PressKey(VK_HOME);
  EXPECT_EQ(Current(0x882D), 1);
  // The page shows the stored value again when it is shown anew.
  ShowWindow(page_, SW_HIDE);
  ShowWindow(page_, SW_SHOW);
  EXPECT_EQ(SendMessageA(slider, TBM_GETPOS, 0, 0), 1);
}

// ---- the page for each window of the tree ----------------------------------------------------

// The tree item of a scan window (side, window number) and of its sub-items, as the tree packs
// them: side in bit 31, group 2, the kind and the window number.
DWORD WindowData(bool back, int number, int kind = 5) {
  return (back ? 0x80000000u : 0u) | (2u << 24) | (static_cast<DWORD>(kind) << 20) | static_cast<DWORD>(number);
}

HTREEITEM FindByData(HWND tree, DWORD data) {
  std::vector<HTREEITEM> pending{reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0))};
  while (!pending.empty()) {
    HTREEITEM item = pending.back();
    pending.pop_back();
    for (; item != nullptr;
         item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
      TVITEMA info{};
      info.mask = TVIF_PARAM;
      info.hItem = item;
      SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&info));
      if (static_cast<DWORD>(info.lParam) == data) return item;
      pending.push_back(
          reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))));
    }
  }
  return nullptr;
}

void ClickWindow(FramePage& t, bool back, int number) {
  HWND tree = GetDlgItem(t.dialog_, 1045);
  HTREEITEM item = FindByData(tree, WindowData(back, number));
  ASSERT_NE(item, nullptr);
  SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
  RECT r{};
  *reinterpret_cast<HTREEITEM*>(&r) = item;
  ASSERT_NE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)), 0);
  afx::sim::ClickAt(tree, POINT{r.left + 4, (r.top + r.bottom) / 2});
  t.Pump();
}

// The page for the window of each tree item: (scanner, tree item, capability settings) -> the
// states of every control. The scanner is duplex with two windows per side and offers every
// feature; the steps run in order, each on what the one before left.
struct WindowStep {
  const char* name;
  std::function<void(FramePage&)> act;
  const char* states;
  const char* resolution;  // the resolution shown
};

TEST_F(FramePage, EachWindowOfTheTreeShowsItsOwnControls) {
  emulator::ScannerConfig config = Offering({kDeskew, kDarkBackground, kRotations, kVeryLong, kManualFeed});
  config.windowCounts = 0x22;
  const WindowStep steps[] = {
      {"the front main window at 300 dpi", [](FramePage& t) { t.Choose(Page::kResolution, "300"); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:oEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV",
       "300"},
      {"the back main window with the front's settings: the front's values, nothing of its own",
       [](FramePage& t) { t.ClickLabel("Back Page"); },
       "PageSize:eV Resolution:eV ColorMode:eV Orientation:eV Rotation:eV Deskew:xeV AutoCrop:xeV Overscan:oeV "
       "Multistream:oeV ManualFeed:oeV VeryLong:oeV DarkCrop:oeV Density:eV",
       "300"},
      {"the back main window off", [](FramePage& t) { t.ClickBox("Back Page"); },
       "PageSize:eV Resolution:eV ColorMode:eV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oeV "
       "Multistream:oeV ManualFeed:oeV VeryLong:oeV DarkCrop:oeV Density:eV",
       "300"},
      {"the back main window on with its own settings: deskew, auto crop and rotation",
       [](FramePage& t) { t.ClickBox("Back Page"); },
       "PageSize:eV Resolution:eV ColorMode:eV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oeV "
       "Multistream:oeV ManualFeed:oeV VeryLong:oeV DarkCrop:oeV Density:eV",
       "300"},
      {"multistream on the front main window shows the sub-windows",
       [](FramePage& t) {
         t.ClickLabel("Front Page");
         Click(t, Page::kMultistream);
       },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oEV "
       "Multistream:xEV ManualFeed:oEV VeryLong:oEV DarkCrop:oEV Density:eV",
       "300"},
      {"a front sub-window: its own frame, nothing scanner-wide", [](FramePage& t) { ClickWindow(t, false, 1); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oeV "
       "Multistream:xeV ManualFeed:oeV VeryLong:oeV DarkCrop:oeV Density:eV",
       "200"},
      {"a back sub-window with its own settings", [](FramePage& t) { ClickWindow(t, true, 1); },
       "PageSize:EV Resolution:EV ColorMode:EV Orientation:eV Rotation:EV Deskew:xEV AutoCrop:xEV Overscan:oeV "
       "Multistream:xeV ManualFeed:oeV VeryLong:oeV DarkCrop:oeV Density:eV",
       "200"},
  };
  Open(config);
  for (const WindowStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.act(*this);
    ASSERT_TRUE(afx::sim::Visible(page_));
    EXPECT_EQ(States(), step.states);
    EXPECT_EQ(Selected(Page::kResolution), step.resolution);
  }
  // Multistream off takes the sub-windows out of the tree again.
  ClickLabel("Front Page");
  ASSERT_NE(Item("Sub Windows"), nullptr);
  Click(*this, Page::kMultistream);
  EXPECT_EQ(afx::sim::CheckState(Ctl(Page::kMultistream)), BST_UNCHECKED);
  EXPECT_EQ(Item("Sub Windows"), nullptr);
}

// The colour mode of a window adds and removes the "Background Saturation" and "Auto Color
// Detection" items under it; the front main window's also under the back main window and, by
// their own colour modes, under the sub-windows.
TEST_F(FramePage, ColourModesAddAndRemoveTheColourItemsOfTheTree) {
  emulator::ScannerConfig config = Offering({});
  config.windowCounts = 0x22;
  Open(config);
  Click(*this, Page::kMultistream);
  // Lines of the tree below the window items, without the imprinter and the profiles.
  auto windows = [&] {
    std::vector<std::string> lines;
    bool in = false;
    for (const std::string& line : TreeLines()) {
      if (line.rfind("Front Page", 0) == 0) in = true;
      if (in) lines.push_back(line);
    }
    return lines;
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> tree;
  };
  const Step steps[] = {
      {"black and white", nullptr,
       {"Front Page 02500000 2", "  Image Settings 02600000 0", "  Sub Windows 02000000 0",
        "    Window 1 02500001 1", "      Image Settings 02600001 0", "    Window 2 02500002 1",
        "      Image Settings 02600002 0", "Back Page 82500000 3",
        "  Image Settings 82600000 0", "  Sub Windows 82000000 0", "    Window 1 82500001 1",
        "      Image Settings 82600001 0", "    Window 2 82500002 1", "      Image Settings 82600002 0"}},
      {"colour: background saturation under the front and the back main window",
       [&] { Choose(Page::kColorMode, "Color"); },
       {"Front Page 02500000 2", "  Image Settings 02600000 0", "  Background Saturation 02A00000 0",
        "  Sub Windows 02000000 0", "    Window 1 02500001 1", "      Image Settings 02600001 0", "    Window 2 02500002 1",
        "      Image Settings 02600002 0",
        "Back Page 82500000 3", "  Image Settings 82600000 0", "  Background Saturation 82A00000 0",
        "  Sub Windows 82000000 0", "    Window 1 82500001 1", "      Image Settings 82600001 0",
        "    Window 2 82500002 1", "      Image Settings 82600002 0"}},
      {"auto colour detection: its item follows the background saturation",
       [&] { Choose(Page::kColorMode, "Auto Color Detect"); },
       {"Front Page 02500000 2", "  Image Settings 02600000 0", "  Background Saturation 02A00000 0",
        "  Auto Color Detection 02700000 0", "  Sub Windows 02000000 0", "    Window 1 02500001 1",
        "      Image Settings 02600001 0", "    Window 2 02500002 1", "      Image Settings 02600002 0",
        "Back Page 82500000 3", "  Image Settings 82600000 0",
        "  Background Saturation 82A00000 0", "  Auto Color Detection 82700000 0", "  Sub Windows 82000000 0",
        "    Window 1 82500001 1", "      Image Settings 82600001 0", "    Window 2 82500002 1",
        "      Image Settings 82600002 0"}},
      {"a sub-window in colour gets its own item",
       [&] {
         ClickWindow(*this, false, 1);
         Choose(Page::kColorMode, "Color");
         ClickLabel("Front Page");
       },
       {"Front Page 02500000 2", "  Image Settings 02600000 0", "  Background Saturation 02A00000 0",
        "  Auto Color Detection 02700000 0", "  Sub Windows 02000000 0", "    Window 1 02500001 1",
        "      Image Settings 02600001 0", "      Background Saturation 02A00001 0", "    Window 2 02500002 1",
        "      Image Settings 02600002 0", "Back Page 82500000 3",
        "  Image Settings 82600000 0", "  Background Saturation 82A00000 0", "  Auto Color Detection 82700000 0",
        "  Sub Windows 82000000 0", "    Window 1 82500001 1", "      Image Settings 82600001 0",
        "    Window 2 82500002 1", "      Image Settings 82600002 0"}},
      {"grey on the front main window: its items and the back's go, and the sub-window's, whose colour "
       "follows the front main window's grey",
       [&] { Choose(Page::kColorMode, "Grayscale"); },
       {"Front Page 02500000 2", "  Image Settings 02600000 0", "  Sub Windows 02000000 0",
        "    Window 1 02500001 1", "      Image Settings 02600001 0", "    Window 2 02500002 1",
        "      Image Settings 02600002 0", "Back Page 82500000 3", "  Image Settings 82600000 0",
        "  Sub Windows 82000000 0", "    Window 1 82500001 1", "      Image Settings 82600001 0",
        "    Window 2 82500002 1", "      Image Settings 82600002 0"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.act) step.act();
    EXPECT_EQ(windows(), step.tree);
  }
  EXPECT_EQ(Current(ICAP_PIXELTYPE), TWPT_GRAY);
  EXPECT_EQ(Current(0x8826), 0);  // auto colour detection
  ClickWindow(*this, false, 1);
  EXPECT_NE(Selected(Page::kColorMode), "Color");
}

// ---- scans ------------------------------------------------------------------------------------

// The scan window the emulated scanner received last for window number 0.
struct ReceivedWindow {
  int xres = 0, yres = 0;
  uint32_t ulx = 0, uly = 0, width = 0, length = 0;  // 1/1200 inch
  int composition = -1, bits = 0;
  bool autoColour = false;
};

uint32_t Be32(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

ReceivedWindow LastFrontWindow(emulator::Scanner& scanner) {
  ReceivedWindow w;
  for (const emulator::CommandRecord& c : scanner.Commands()) {
    if (c.opcode() != 0x24 || c.dataOut.size() < 8 + 136) continue;
    for (size_t off = 8; off + 136 <= c.dataOut.size(); off += 136) {
      const uint8_t* d = c.dataOut.data() + off;
      if (d[0] != 0) continue;
      w.xres = (d[2] << 8) | d[3];
      w.yres = (d[4] << 8) | d[5];
      w.ulx = Be32(d + 6);
      w.uly = Be32(d + 10);
      w.width = Be32(d + 14);
      w.length = Be32(d + 18);
      w.composition = d[25];
      w.bits = d[26];
      w.autoColour = (d[75] & 0x80) != 0;
    }
  }
  return w;
}

struct ScanCase {
  const char* name;
  TW_UINT16 units;
  const char* size;        // the page size chosen, or "Custom"
  const char* custom[4];   // typed into the custom page size dialog (width, height, left, top)
  const char* resolution;
  const char* colour;
  // The window the scanner got (1/1200 inch) and its composition (0 bilevel, 2 grey, 5 colour).
  uint32_t ulx, uly, width, length;
  int composition;
  bool autoColour;
  const char* identified;  // identify's width, height, depth and resolution of the page
};

TEST_F(FramePage, ScansOfTheChosenSizesResolutionsAndColourModes) {
  const ScanCase cases[] = {
      // Widths are widened to whole groups of pixels (narrowed only where that would pass the
      // scanner's 12.25 inches): the page is as wide as the window the scanner got.
      {"Letter, 150 dpi, black and white", TWUN_INCHES, "Letter size", {}, "150", "Black and White", 0, 0, 10240,
       13200, 0, false, "1280 1650 1 150"},
      {"A5, 300 dpi, grey", TWUN_INCHES, "A5 size", {}, "300", "Grayscale", 0, 0, 7040, 9921, 2, false,
       "1760 2480 8 300"},
      {"a custom size, 150 dpi, colour", TWUN_INCHES, "Custom", {"4", "6", "1", "0.5"}, "150", "Color", 1200, 600,
       4800, 7200, 5, false, "600 900 8 150"},
      {"Letter, 300 dpi, auto colour detection", TWUN_INCHES, "Letter size", {}, "300", "Auto Color Detect", 0, 0,
       10208, 13200, 5, true, "2552 3300 8 300"},
  };
  emulator::ScannerConfig config = Offering({});
  config.sheets = 4;
  config.duplex = false;
  bool open = false;
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto negotiate = [&] {
      EXPECT_EQ(SetOne(ICAP_UNITS, U16(c.units)), TWRC_SUCCESS) << SourceCondition();
      EXPECT_EQ(SetOne(ICAP_XFERMECH, U16(TWSX_FILE)), TWRC_SUCCESS) << SourceCondition();
      EXPECT_EQ(SetOne(ICAP_IMAGEFILEFORMAT, U16(TWFF_TIFF)), TWRC_SUCCESS) << SourceCondition();
      EXPECT_EQ(SetOne(CAP_XFERCOUNT, CTWAINOneValue::FromInteger(1, TWTY_INT16)), TWRC_SUCCESS) << SourceCondition();
    };
    if (open) {
      Again(negotiate);
    } else {
      Open(config, negotiate);
      open = true;
    }
    Choose(Page::kResolution, c.resolution);
    Choose(Page::kColorMode, c.colour);
    if (std::string(c.size) == "Custom") {
      afx::sim::OnModal([&](HWND d) {
          for (int i = 0; i < 4; ++i) afx::sim::TypeInto(GetDlgItem(d, kPaperSizeEdits[i]), c.custom[i]);
        afx::sim::Click(GetDlgItem(d, IDOK));
      });
    }
    Choose(Page::kPageSize, c.size);
    notices_.clear();
    Scanner().ClearCommands();
    afx::sim::Click(GetDlgItem(dialog_, IDOK));
    Pump();
    ASSERT_EQ(notices_, std::vector<TW_UINT16>{MSG_XFERREADY});
    const fs::path file = fs::temp_directory_path() / ("quenta-ui-frame-scan-" + std::to_string(&c - cases) + ".tif");
    TW_SETUPFILEXFER setup{};
    std::snprintf(setup.FileName, sizeof setup.FileName, "%s", file.c_str());
    setup.Format = TWFF_TIFF;
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS) << SourceCondition();
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE) << SourceCondition();
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS) << SourceCondition();
    if (pending.Count != 0) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);

    const ReceivedWindow w = LastFrontWindow(Scanner());
    EXPECT_EQ(w.xres, std::atoi(c.resolution));
    EXPECT_EQ(w.yres, std::atoi(c.resolution));
    EXPECT_NEAR(w.ulx, c.ulx, 2.0);
    EXPECT_NEAR(w.uly, c.uly, 2.0);
    EXPECT_NEAR(w.width, c.width, 2.0);
    EXPECT_NEAR(w.length, c.length, 2.0);
    EXPECT_EQ(w.composition, c.composition);
    EXPECT_EQ(w.autoColour, c.autoColour);
    const std::string identified = pelmo::test::RunTool("identify -units PixelsPerInch -format '%w %h %z %x' " +
                                                        pelmo::test::ShellQuote(file.string()));
    EXPECT_EQ(identified, c.identified);
    fs::remove(file);
  }
}

}  // namespace
}  // namespace quenta_ui_test
