#include "FrmSettingsDlg.h"

#include <cstdio>

#include "DataSource/CorvaneTrace.h"
#include "LoadResString.h"
#include "PaperSizeDlg.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/dialogs.h"

namespace {

// Texts of the string table.
constexpr UINT kPortrait = 386;
constexpr UINT kLandscape = 387;
constexpr UINT kBlackAndWhite = 367;
constexpr UINT kGrayscale = 368;
constexpr UINT kColor = 369;
constexpr UINT kAutoColor = 370;
constexpr UINT kCustom = 10094;
constexpr UINT kCustomSizeMm = 10108;
constexpr UINT kCustomSizeInches = 10088;
constexpr UINT kOffsetMm = 10109;
constexpr UINT kOffsetInches = 10089;

constexpr TW_UINT16 kCustomSize = 0;
constexpr std::uint8_t kBackSide = 0x40;
constexpr std::uint8_t kNoWindow = 255;

// The tree item data of a scan window's item: side, group 2 (scan window), kind 5 (the frame
// settings page) and the window number.
DWORD WindowItemData(std::uint8_t itemId) {
  return ((itemId & kBackSide) != 0 ? 0x80000000u : 0u) | (2u << 24) | (5u << 20) | (itemId & 0xFu);
}

std::string Format(const std::string& format, double a, double b) {
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), a, b);
  return text;
}

std::string Number(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

bool OffersChoice(const Corvane::CTWAINContainer& available) { return available.GetEnumeration().GetSize() > 1; }

// Whether a list holds a value, whatever the item type it is kept in.
bool Holds(const Corvane::CTWAINArray& list, int64_t value) {
  for (TW_UINT32 i = 0; i < list.GetSize(); ++i)
    if (list.GetAt(i).GetInteger() == value) return true;
  return false;
}

float Width(const TW_FRAME& f) { return FIX32ToFloat(f.Right) - FIX32ToFloat(f.Left); }
float Height(const TW_FRAME& f) { return FIX32ToFloat(f.Bottom) - FIX32ToFloat(f.Top); }

}  // namespace

// The label table and the offered order in one: the page sizes in the order they are offered.
const CFrmSettingsDlg::PageSizeName CFrmSettingsDlg::kPageSizes[55] = {
    {0x8801, 384}, {TWSS_USLETTER, 10179}, {TWSS_A4, 10117},     {TWSS_4A0, 10111},     {TWSS_2A0, 10110},
    {TWSS_A0, 10112},  {TWSS_A1, 10113},   {TWSS_A2, 10115},     {TWSS_A3, 10116},      {TWSS_A5, 10118},
    {TWSS_A6, 10119},  {TWSS_A7, 10120},   {TWSS_A8, 10121},     {TWSS_A9, 10122},      {TWSS_A10, 10114},
    {TWSS_ISOB0, 10123}, {TWSS_ISOB1, 10124}, {TWSS_ISOB2, 10126}, {TWSS_ISOB3, 10127}, {TWSS_ISOB4, 10128},
    {TWSS_ISOB5, 10129}, {TWSS_ISOB6, 10130}, {TWSS_ISOB7, 10131}, {TWSS_ISOB8, 10132}, {TWSS_ISOB9, 10133},
    {TWSS_ISOB10, 10125}, {TWSS_C0, 10137},  {TWSS_C1, 10138},     {TWSS_C2, 10139},      {TWSS_C3, 10140},
    {TWSS_C4, 10141},  {TWSS_C5, 10142},   {TWSS_C6, 10143},     {TWSS_C7, 10144},      {TWSS_C8, 10145},
    {TWSS_C9, 10146},  {TWSS_C10, 10147},  {TWSS_JISB0, 10134},  {TWSS_JISB1, 10135},   {TWSS_JISB2, 10168},
    {TWSS_JISB3, 10169}, {TWSS_JISB4, 10170}, {TWSS_JISB5, 10171}, {TWSS_JISB6, 10172}, {TWSS_JISB7, 10173},
    {TWSS_JISB8, 10174}, {TWSS_JISB9, 10175}, {TWSS_JISB10, 10136}, {TWSS_USLEGAL, 10176},
    {TWSS_BUSINESSCARD, 10148}, {TWSS_USEXECUTIVE, 10166}, {TWSS_USLEDGER, 10178}, {TWSS_USSTATEMENT, 10177},
    {0x8802, 385}, {kCustomSize, kCustom},
};

std::string CFrmSettingsDlg::PageSizeLabel(TW_UINT16 code) {
  for (const PageSizeName& p : kPageSizes)
    if (p.code == code) return LoadResString(p.textId);
  return {};
}

const afx::DialogTemplate& CFrmSettingsDlg::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    constexpr DWORD kCombo = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
    page.items = {
        {u"Static", u"Page Size:", -1, SS_LEFT, 7, 9, 64, 8},
        {u"ComboBox", u"", kPageSize, kCombo, 74, 7, 139, 150},
        {u"Static", u"Resolution(DPI):", -1, SS_LEFT, 7, 25, 64, 8},
        {u"ComboBox", u"", kResolution, kCombo, 74, 23, 139, 100},
        {u"Static", u"Color Mode:", -1, SS_LEFT, 7, 41, 64, 8},
        {u"ComboBox", u"", kColorMode, kCombo, 74, 39, 139, 80},
        {u"Static", u"Orientation:", -1, SS_LEFT, 7, 57, 64, 8},
        {u"ComboBox", u"", kOrientation, kCombo, 74, 55, 139, 60},
        {u"Static", u"Rotation (CW):", -1, SS_LEFT, 7, 73, 64, 8},
        {u"ComboBox", u"", kRotation, kCombo, 74, 71, 139, 80},
        {u"Button", u"Deskew", kDeskew, kCheck, 7, 90, 64, 10},
        {u"Button", u"Auto Crop", kAutoCrop, kCheck, 74, 90, 64, 10},
        {u"Button", u"Overscan", kOverscan, kCheck, 145, 90, 68, 10},
        {u"Button", u"Multistream", kMultistream, kCheck, 7, 103, 64, 10},
        {u"Button", u"Manual Feed", kManualFeed, kCheck, 74, 103, 64, 10},
        {u"Button", u"Very Long Document Mode", kVeryLong, kCheck, 7, 116, 131, 10},
        {u"Button", u"Dark Background Crop", kDarkCrop, kCheck, 7, 129, 96, 10},
        {u"Static", u"Background Density", kDensityLabel, SS_CENTER, 110, 127, 103, 8},
        {u"msctls_trackbar32", u"", kDensity, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP, 106, 136, 110, 13},
        {u"Static", u"Dark", kDarkLabel, SS_LEFT, 110, 150, 40, 8},
        {u"Static", u"Darkest", kDarkestLabel, SS_RIGHT, 173, 150, 40, 8},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CFrmSettingsDlg, CSettingsPage)
  ON_CBN_SELCHANGE(kPageSize, OnSelChangePageSize)
  ON_CBN_SELCHANGE(kResolution, OnSelChangeResolution)
  ON_CBN_SELCHANGE(kColorMode, OnSelChangeColorMode)
  ON_CBN_SELCHANGE(kOrientation, OnSelChangeOrientation)
  ON_CBN_SELCHANGE(kRotation, OnSelChangeRotation)
  ON_BN_CLICKED(kDeskew, OnDeskew)
  ON_BN_CLICKED(kAutoCrop, OnAutoCrop)
  ON_BN_CLICKED(kOverscan, OnOverscan)
  ON_BN_CLICKED(kManualFeed, OnManualFeed)
  ON_BN_CLICKED(kVeryLong, OnVeryLong)
  ON_BN_CLICKED(kDarkCrop, OnDarkCrop)
  ON_BN_CLICKED(kMultistream, OnMultistream)
  ON_NOTIFY(NM_RELEASEDCAPTURE, kDensity, OnDensityReleased)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CFrmSettingsDlg::CFrmSettingsDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}

void CFrmSettingsDlg::DoDataExchange(CDataExchange* dx) {
  CSettingsPage::DoDataExchange(dx);
  DDX_Control(dx, kPageSize, m_PageSize);
  DDX_Control(dx, kRotation, m_Rotation);
  DDX_Control(dx, kOrientation, m_Orientation);
  DDX_Control(dx, kResolution, m_Resolution);
  DDX_Control(dx, kColorMode, m_ColorMode);
  DDX_Control(dx, kDeskew, m_Deskew);
  DDX_Control(dx, kOverscan, m_Overscan);
  DDX_Control(dx, kAutoCrop, m_AutoCrop);
  DDX_Control(dx, kMultistream, m_Multistream);
  DDX_Control(dx, kManualFeed, m_ManualFeed);
  DDX_Control(dx, kVeryLong, m_VeryLong);
  DDX_Control(dx, kDarkCrop, m_DarkCrop);
  DDX_Control(dx, kDensity, m_Density);
}

template <class Write>
bool CFrmSettingsDlg::Store(const char* what, Write write) {
  try {
    write();
    return true;
  } catch (const Corvane::CTWAINOperationException& e) {
    if (IsDebugTraceOn())
      DebugTrace(" CFrmSettingsDlg::%s: the value was refused, ConditionCode %u\r\n", what,
                 static_cast<unsigned>(e.GetConditionCode()));
  } catch (const Corvane::CTWAINException& e) {
    if (IsDebugTraceOn()) DebugTrace(" CFrmSettingsDlg::%s: the value was refused, %s\r\n", what, e.GetMessage().c_str());
  }
  // Inside a refresh the page is being redrawn already.
  if (!m_bRefreshing) RefreshPage();
  return false;
}

bool CFrmSettingsDlg::IsMetric() { return GetDataSource()->GetCurrentIUnits() == TWUN_MILLIMETERS; }

bool CFrmSettingsDlg::IsDuplex() { return GetDataSource()->GetDuplex() != TWDX_NONE; }

std::uint8_t CFrmSettingsDlg::FirstExtraWindow() { return IsDuplex() ? 2 : 1; }

bool CFrmSettingsDlg::AnyExtraWindowOn() {
  CPelmo4700DataSource* ds = GetDataSource();
  for (TW_UINT32 i = FirstExtraWindow(); i < ds->GetWindowCount(); ++i)
    if (ds->GetCurrentPelmo_AdvWndEnable(i)) return true;
  return false;
}

int CFrmSettingsDlg::WindowItemImage(std::uint8_t itemId) {
  HTREEITEM item = GetSettingsDlg()->FindTreeItem(WindowItemData(itemId));
  if (item == nullptr) return 0;
  return static_cast<int>(GetSettingsDlg()->m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12);
}

std::string CFrmSettingsDlg::CustomSizeLabel(const TW_FRAME& frame) {
  return Format(LoadFormatString(IsMetric() ? kCustomSizeMm : kCustomSizeInches), Width(frame), Height(frame));
}

std::string CFrmSettingsDlg::CustomOffsetTip(const TW_FRAME& frame) {
  return Format(LoadFormatString(IsMetric() ? kOffsetMm : kOffsetInches), FIX32ToFloat(frame.Left),
                FIX32ToFloat(frame.Top));
}

void CFrmSettingsDlg::SetPageSizeTip(const std::string& text) {
  if (m_pToolTip == nullptr) return;
  m_pToolTip->DelTool(&m_PageSize);
  m_pToolTip->AddTool(&m_PageSize, text.c_str());
}

void CFrmSettingsDlg::RemovePageSizeTip() {
  if (m_pToolTip != nullptr) m_pToolTip->DelTool(&m_PageSize);
}

void CFrmSettingsDlg::ReplacePageSizeItem(int index, const std::string& text) {
  m_PageSize.DeleteString(static_cast<UINT>(index));
  const int at = m_PageSize.InsertString(index, text.c_str());
  m_PageSize.SetItemData(at, kCustomSize);
  m_PageSize.SetCurSel(at);
}

int CFrmSettingsDlg::ResetSelectedToCustom(int keep) {
  const int selected = m_PageSize.GetCurSel();
  if (selected < 0) return keep;
  m_PageSize.DeleteString(static_cast<UINT>(selected));
  const int at = m_PageSize.AddString(LoadResString(kCustom).c_str());
  m_PageSize.SetItemData(at, kCustomSize);
  return keep > selected ? keep - 1 : keep;
}

void CFrmSettingsDlg::RefreshPage() {
  if (m_hWnd == nullptr) return;
  CSettingsDlg* settings = GetSettingsDlg();
  CPelmo4700DataSource* ds = GetDataSource();
  struct RefreshingScope {
    bool& flag;
    explicit RefreshingScope(bool& f) : flag(f) { flag = true; }
    ~RefreshingScope() { flag = false; }
    RefreshingScope(const RefreshingScope&) = delete;
    RefreshingScope& operator=(const RefreshingScope&) = delete;
  } refreshing(m_bRefreshing);

  // 1. The selection.
  const std::uint8_t itemId = settings->m_nCurItemID;
  const bool back = (itemId & kBackSide) != 0;
  const bool sub = (itemId & 0xF) != 0;
  const bool front = !back;
  m_nWindow = settings->m_nCurWndIndex;
  const bool veryLong = ds->GetCurrentPelmo_DocVeryLong();
  bool sameAsFront = false;
  if (back) {
    const int image = WindowItemImage(itemId);
    if (image == 0 || image > 2) {
      sameAsFront = true;
      const std::uint8_t frontIndex = settings->WindowIndexFromId(itemId & 0xF);
      if (frontIndex != kNoWindow) m_nWindow = frontIndex;
    }
  }
  const TW_UINT32 window = m_nWindow;
  const bool frontMain = front && !sub;
  // Page size, resolution, colour mode and orientation: the front windows, and the back
  // sub-windows with settings of their own.
  const bool ownFrame = front || (sub && !sameAsFront);

  // 2, 3. Multistream.
  const bool anyExtra = AnyExtraWindowOn();
  m_Multistream.EnableWindow(frontMain && !veryLong && !anyExtra);

  // 4. Very long documents.
  m_VeryLong.SetCheck(veryLong ? BST_CHECKED : BST_UNCHECKED);
  m_VeryLong.EnableWindow(frontMain && OffersChoice(ds->GetAvailablePelmo_DocVeryLong()));

  // 5-7. Dark background crop and its density.
  m_DarkCrop.SetCheck(ds->GetCurrentPelmo_DarkDocDetEnable() ? BST_CHECKED : BST_UNCHECKED);
  m_DarkCrop.EnableWindow(frontMain);
  const Corvane::CTWAINRange density = ds->GetAvailablePelmo_DarkDocDetSens().GetRange();
  m_Density.SetRange(static_cast<TW_UINT8>(density.GetMinValue().GetValue()),
                     static_cast<TW_UINT8>(density.GetMaxValue().GetValue()), TRUE);
  m_Density.SetPos(static_cast<TW_UINT8>(density.GetCurrentValue().GetValue()));
  const TW_UINT32 darkChoices = ds->GetAvailablePelmo_DarkDocDetEnable().GetEnumeration().GetSize();
  const int densityControls[] = {kDensity, kDensityLabel, kDarkLabel, kDarkestLabel};
  if (darkChoices == 1) {
    m_DarkCrop.EnableWindow(FALSE);
    m_DarkCrop.ShowWindow(SW_HIDE);
    for (int id : densityControls) GetDlgItem(id)->ShowWindow(SW_HIDE);
  }
  const bool densityOn = m_DarkCrop.IsWindowEnabled() && darkChoices > 1 && m_DarkCrop.GetCheck() == BST_CHECKED;
  for (int id : densityControls) GetDlgItem(id)->EnableWindow(densityOn);

  // 8. Orientation.
  m_Orientation.ResetContent();
  const Corvane::CTWAINEnumeration orientations = ds->GetAvailableIOrientation(window).GetEnumeration();
  if (Holds(orientations, TWOR_PORTRAIT))
    m_Orientation.SetItemData(m_Orientation.AddString(LoadResString(kPortrait).c_str()), TWOR_PORTRAIT);
  if (Holds(orientations, TWOR_LANDSCAPE))
    m_Orientation.SetItemData(m_Orientation.AddString(LoadResString(kLandscape).c_str()), TWOR_LANDSCAPE);
  m_Orientation.SetCurSel(static_cast<int>(orientations.GetCurrentIndex()));
  m_Orientation.EnableWindow(ownFrame && m_Orientation.GetCount() > 1);

  // 9. Page size.
  m_PageSize.ResetContent();
  const Corvane::CTWAINEnumeration sizes = ds->GetAvailableISupportedSizes(window).GetEnumeration();
  const TW_UINT16 currentSize = sizes.IsEmpty() ? kCustomSize : sizes.GetCurrentValue().GetUInt16();
  for (const PageSizeName& p : kPageSizes) {
    if (!Holds(sizes, p.code)) continue;
    const std::string label = LoadResString(p.textId);
    if (label.empty()) continue;
    const int at = m_PageSize.AddString(label.c_str());
    m_PageSize.SetItemData(at, p.code);
    if (p.code == currentSize) m_PageSize.SetCurSel(at);
  }
  if (!Holds(sizes, kCustomSize))
    m_PageSize.SetItemData(m_PageSize.AddString(LoadResString(kCustom).c_str()), kCustomSize);
  if (currentSize == kCustomSize) {
    const TW_FRAME frame = ds->GetCurrentIFrame(window);
    for (int i = 0; i < m_PageSize.GetCount(); ++i)
      if (m_PageSize.GetItemData(i) == kCustomSize) {
        ReplacePageSizeItem(i, CustomSizeLabel(frame));
        break;
      }
    SetPageSizeTip(CustomOffsetTip(frame));
    m_Orientation.EnableWindow(FALSE);
  }
  m_PageSize.EnableWindow(ownFrame);

  // 10. Manual feed.
  m_ManualFeed.SetCheck(ds->GetCurrentAutoFeed() ? BST_UNCHECKED : BST_CHECKED);
  m_ManualFeed.EnableWindow(frontMain);

  // 11. Resolution.
  m_Resolution.ResetContent();
  const Corvane::CTWAINEnumeration resolutions = ds->GetAvailableIXResolutionDPI(window).GetEnumeration();
  for (TW_UINT32 i = 0; i < resolutions.GetSize(); ++i) {
    const auto dpi = static_cast<TW_UINT16>(resolutions.GetAt(i).GetFloat());
    m_Resolution.SetItemData(m_Resolution.AddString(Number(dpi).c_str()), dpi);
  }
  m_Resolution.SetCurSel(static_cast<int>(resolutions.GetCurrentIndex()));
  m_Resolution.EnableWindow(ownFrame);

  // 12. Overscan.
  const TW_UINT16 overscan = ds->GetCurrentOverScan();
  m_Overscan.SetCheck(overscan != 0 && !veryLong ? BST_CHECKED : BST_UNCHECKED);
  m_Overscan.EnableWindow(!veryLong && frontMain && OffersChoice(ds->GetAvailableOverScan()));

  // 13. Deskew.
  m_Deskew.SetCheck(ds->GetCurrentIAutomaticDeskew(window) && overscan == 0 && !veryLong ? BST_CHECKED : BST_UNCHECKED);
  m_Deskew.EnableWindow(!veryLong && !sameAsFront && overscan == 0 && OffersChoice(ds->GetAvailableIAutomaticDeskew(window)));
  const bool deskew = m_Deskew.GetCheck() == BST_CHECKED;

  // 14. Auto crop.
  m_AutoCrop.SetCheck(ds->GetCurrentIAutomaticBorderDetection(window) && overscan == 0 && deskew && !veryLong
                          ? BST_CHECKED
                          : BST_UNCHECKED);
  m_AutoCrop.EnableWindow(!veryLong && !sameAsFront && deskew && overscan == 0 &&
                          OffersChoice(ds->GetAvailableIAutomaticBorderDetection(window)));

  // 15. Colour mode. The selection follows the current pixel type's item wherever the auto
  // colour item comes in the list.
  m_ColorMode.ResetContent();
  const Corvane::CTWAINEnumeration types = ds->GetAvailableIPixelType(window).GetEnumeration();
  const bool offerAutoColour = !veryLong && Holds(types, TWPT_BW) &&
                               OffersChoice(ds->GetAvailablePelmo_ACD_Enable(window));
  int selected = -1;
  for (TW_UINT32 i = 0; i < types.GetSize(); ++i) {
    const TW_UINT16 type = types.GetAt(i).GetUInt16();
    const UINT label = type == TWPT_GRAY ? kGrayscale : type == TWPT_RGB ? kColor : kBlackAndWhite;
    const int at = m_ColorMode.AddString(LoadResString(label).c_str());
    m_ColorMode.SetItemData(at, label);
    const bool current = i == types.GetCurrentIndex();
    if (current) selected = at;
    if (label == kColor && offerAutoColour) {
      const int autoAt = m_ColorMode.AddString(LoadResString(kAutoColor).c_str());
      m_ColorMode.SetItemData(autoAt, kAutoColor);
      if (current && ds->GetCurrentPelmo_ACD_Enable(window)) selected = autoAt;
    }
  }
  m_ColorMode.SetCurSel(selected);
  m_ColorMode.EnableWindow(ownFrame);

  // 16. Rotation.
  m_Rotation.ResetContent();
  const Corvane::CTWAINEnumeration rotations = ds->GetAvailableIRotation(window).GetEnumeration();
  for (TW_UINT32 i = 0; i < rotations.GetSize(); ++i) {
    const int degrees = static_cast<int>(rotations.GetAt(i).GetFloat());
    m_Rotation.SetItemData(m_Rotation.AddString(Number(degrees).c_str()), static_cast<DWORD_PTR>(degrees));
  }
  m_Rotation.SetCurSel(static_cast<int>(rotations.GetCurrentIndex()));
  m_Rotation.EnableWindow(!sameAsFront && !veryLong);

  // 17. The colour mode is applied again, which keeps the tree in step.
  OnSelChangeColorMode();
}

void CFrmSettingsDlg::OnSelChangeResolution() {
  const int at = m_Resolution.GetCurSel();
  if (at < 0) return;
  const auto dpi = static_cast<float>(m_Resolution.GetItemData(at));
  Store("OnSelChangeResolution", [&] { GetDataSource()->SetIXResolutionDPI(dpi, m_nWindow); });
}

void CFrmSettingsDlg::OnSelChangeOrientation() {
  const int at = m_Orientation.GetCurSel();
  if (at < 0) return;
  const auto orientation = static_cast<TW_UINT16>(m_Orientation.GetItemData(at));
  Store("OnSelChangeOrientation", [&] { GetDataSource()->SetIOrientation(orientation, m_nWindow); });
}

void CFrmSettingsDlg::OnSelChangeRotation() {
  const int at = m_Rotation.GetCurSel();
  if (at < 0) return;
  const auto degrees = static_cast<float>(static_cast<int>(m_Rotation.GetItemData(at)));
  Store("OnSelChangeRotation", [&] { GetDataSource()->SetIRotation(degrees, m_nWindow); });
}

void CFrmSettingsDlg::OnDeskew() {
  const bool on = m_Deskew.GetCheck() == BST_CHECKED;
  if (Store("OnDeskew", [&] { GetDataSource()->SetIAutomaticDeskew(on, m_nWindow); })) RefreshPage();
}

void CFrmSettingsDlg::OnAutoCrop() {
  const bool on = m_AutoCrop.GetCheck() == BST_CHECKED;
  Store("OnAutoCrop", [&] { GetDataSource()->SetIAutomaticBorderDetection(on, m_nWindow); });
}

void CFrmSettingsDlg::OnOverscan() {
  const TW_UINT16 overscan = m_Overscan.GetCheck() == BST_CHECKED ? PelmoCaps::TWOV_ALL : PelmoCaps::TWOV_NONE;
  if (Store("OnOverscan", [&] { GetDataSource()->SetOverScan(overscan); })) RefreshPage();
}

void CFrmSettingsDlg::OnManualFeed() {
  const bool manual = m_ManualFeed.GetCheck() == BST_CHECKED;
  Store("OnManualFeed", [&] { GetDataSource()->SetAutoFeed(!manual); });
}

void CFrmSettingsDlg::OnVeryLong() {
  const bool on = m_VeryLong.GetCheck() == BST_CHECKED;
  if (Store("OnVeryLong", [&] { GetDataSource()->SetPelmo_DocVeryLong(on); })) RefreshPage();
}

void CFrmSettingsDlg::OnDarkCrop() {
  const bool on = m_DarkCrop.GetCheck() == BST_CHECKED;
  if (Store("OnDarkCrop", [&] { GetDataSource()->SetPelmo_DarkDocDetEnable(on); })) RefreshPage();
}

void CFrmSettingsDlg::OnDensityReleased(NMHDR*, LRESULT* result) {
  const auto density = static_cast<TW_UINT8>(m_Density.GetPos());
  Store("OnDensityReleased", [&] { GetDataSource()->SetPelmo_DarkDocDetSens(density); });
  *result = 0;
}

// A change by the keyboard (or the mouse wheel) ends with TB_ENDTRACK while the slider does not
// hold the mouse: it is stored as a release of the mouse is, once, when the value changed. A
// drag or click ends with the mouse still captured, and its release stores it.
void CFrmSettingsDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CSettingsPage::OnHScroll(code, pos, bar);
  if (bar == nullptr || bar->GetSafeHwnd() != m_Density.GetSafeHwnd() || code != TB_ENDTRACK) return;
  if (::GetCapture() == m_Density.GetSafeHwnd()) return;
  const auto density = static_cast<TW_UINT8>(m_Density.GetPos());
  if (density == GetDataSource()->GetCurrentPelmo_DarkDocDetSens()) return;
  Store("OnDensityKeys", [&] { GetDataSource()->SetPelmo_DarkDocDetSens(density); });
}

void CFrmSettingsDlg::ShowColourItems(std::uint8_t itemId, bool saturation, bool autoColour) {
  GetSettingsDlg()->ShowBackgroundSaturationPage(itemId, saturation);
  GetSettingsDlg()->ShowAutoColorPage(itemId, autoColour);
}

void CFrmSettingsDlg::OnSelChangeColorMode() {
  const int at = m_ColorMode.GetCurSel();
  if (at < 0) return;
  const auto mode = static_cast<UINT>(m_ColorMode.GetItemData(at));
  CPelmo4700DataSource* ds = GetDataSource();
  const TW_UINT16 type = mode == kGrayscale ? TWPT_GRAY : (mode == kColor || mode == kAutoColor) ? TWPT_RGB : TWPT_BW;
  const bool autoColour = mode == kAutoColor;
  if (!Store("OnSelChangeColorMode", [&] {
        ds->SetIPixelType(type, m_nWindow);
        ds->SetPelmo_ACD_Enable(autoColour, m_nWindow);
      }))
    return;

  CSettingsDlg* settings = GetSettingsDlg();
  const bool veryLong = ds->GetCurrentPelmo_DocVeryLong();
  const bool colour = mode == kColor || mode == kAutoColor;
  const std::uint8_t itemId = settings->m_nCurItemID;
  ShowColourItems(itemId, colour && !veryLong, autoColour && !veryLong);
  if (itemId != 0) return;
  // The front main window leads the back main window and the sub-windows.
  const std::uint8_t backIndex = settings->WindowIndexFromId(kBackSide);
  if (backIndex != kNoWindow) {
    if (!Store("OnSelChangeColorMode", [&] { ds->SetPelmo_ACD_Enable(autoColour, backIndex); })) return;
    ShowColourItems(kBackSide, colour && !veryLong, autoColour && !veryLong);
  }
  const Corvane::CTWAINEnumeration ids = ds->GetAvailablePelmo_AdvWndID().GetEnumeration();
  for (TW_UINT32 i = FirstExtraWindow(); i < ds->GetWindowCount() && i < ids.GetSize(); ++i) {
    const bool subColour = ds->GetCurrentIPixelType(i) == TWPT_RGB && !veryLong;
    ShowColourItems(static_cast<std::uint8_t>(ids.GetAt(i).GetValue()), subColour,
                    subColour && ds->GetCurrentPelmo_ACD_Enable(i));
  }
}

void CFrmSettingsDlg::OnSelChangePageSize() {
  const int selected = m_PageSize.GetCurSel();
  if (selected < 0) return;
  const auto code = static_cast<TW_UINT16>(m_PageSize.GetItemData(selected));
  CPelmo4700DataSource* ds = GetDataSource();

  if (code != kCustomSize) {
    RemovePageSizeTip();
    // Every custom item becomes plain "Custom" again, at the end.
    for (int i = m_PageSize.GetCount() - 1; i >= 0; --i)
      if (m_PageSize.GetItemData(i) == kCustomSize) m_PageSize.DeleteString(static_cast<UINT>(i));
    m_PageSize.SetItemData(m_PageSize.AddString(LoadResString(kCustom).c_str()), kCustomSize);
    if (Store("OnSelChangePageSize", [&] { ds->SetISupportedSizes(code, m_nWindow); })) RefreshPage();
    return;
  }

  // A custom size: the dialog in the current units, within the scanner's extents (a sub-window
  // no longer than window 0's frame).
  const bool metric = IsMetric();
  const TW_FRAME frame = ds->GetCurrentIFrame(m_nWindow);
  CPaperSizeDlg dialog(GetSettingsDlg());
  dialog.m_fWidth = Width(frame);
  dialog.m_fHeight = Height(frame);
  dialog.m_fLeft = FIX32ToFloat(frame.Left);
  dialog.m_fTop = FIX32ToFloat(frame.Top);
  dialog.m_bMetric = metric;
  dialog.m_fMaxHeight = (GetSettingsDlg()->m_nCurItemID & ~kBackSide) != 0 ? FIX32ToFloat(ds->GetCurrentIFrame(0).Bottom)
                                                                            : ds->GetIPhysicalHeight();
  dialog.m_fMinHeight = ds->GetIMinimumHeight();
  dialog.m_fMinWidth = ds->GetIMinimumWidth();
  dialog.m_fMaxWidth = ds->GetIPhysicalWidth();

  if (dialog.DoModal() == IDOK) {
    TW_FRAME custom;
    MakeFrame(custom, dialog.m_fLeft, dialog.m_fTop, dialog.m_fLeft + dialog.m_fWidth,
              dialog.m_fTop + dialog.m_fHeight);
    if (!Store("OnSelChangePageSize", [&] { ds->SetIFrames(custom, m_nWindow); })) return;
    const TW_FRAME stored = ds->GetCurrentIFrame(m_nWindow);
    ReplacePageSizeItem(m_PageSize.GetCurSel(), CustomSizeLabel(stored));
    SetPageSizeTip(CustomOffsetTip(stored));
    RefreshPage();
    UpdateData(FALSE);
    return;
  }

  // Cancelled: the selection goes back to the size the capability holds.
  const TW_UINT16 current = ds->GetCurrentISupportedSizes(m_nWindow);
  for (int i = 0; i < m_PageSize.GetCount(); ++i) {
    if (i == m_PageSize.GetCurSel() || m_PageSize.GetItemData(i) != current) continue;
    m_PageSize.SetCurSel(ResetSelectedToCustom(i));
    break;
  }
}

void CFrmSettingsDlg::OnMultistream() {
  const bool checked = m_Multistream.GetCheck() == BST_CHECKED;
  // Off, the advanced frames stay on while the back main window is switched on.
  const bool value = checked || WindowItemImage(kBackSide) == 2;
  if (Store("OnMultistream", [&] { GetDataSource()->SetPelmo_EnableAdvancedFramesUI(value); }))
    GetSettingsDlg()->ShowSubWindows(checked);
}
