#include "ImagePropertiesDlg.h"

#include <array>
#include <cmath>

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/dialogs.h"
#include "afx/wingdi.h"

namespace {

constexpr int kTabsId = 1085;
constexpr int kAutoBrightId = 1018;
constexpr int kNegativeId = 1012;
constexpr int kDropoutId = 1005;
constexpr int kQualityId = 1013;
constexpr int kSubSamplingId = 1008;
constexpr int kQualityValueId = 1002;
constexpr int kQualitySpinId = 1092;
constexpr int kGammaModeId = 1077;
constexpr int kSRGBModeId = 1079;
constexpr int kICCModeId = 1078;

constexpr TW_UINT16 kColour = 2;
constexpr TW_UINT16 kJpeg = 6;
constexpr BYTE kCustomPreset = 3;
// The preset qualities, "Best", "Better" and "Good", and the texts of the four presets.
constexpr std::array<TW_INT16, 3> kPresetQuality = {72, 43, 29};
constexpr std::array<UINT, 4> kPresetText = {10180, 10181, 10182, 10094};
// The dropout texts by ICAP_FILTER value (red, green, blue, none) and the sub-sampling texts.
constexpr std::array<UINT, 4> kFilterText = {10047, 10046, 10045, 10044};
constexpr std::array<UINT, 2> kSubSamplingText = {10048, 10049};
// The camera mode radios by Pelmo_CamMode value (Gamma, sRGB, ICC).
constexpr std::array<int, 3> kModeRadio = {kGammaModeId, kSRGBModeId, kICCModeId};

// The tab pictures: a colour photograph and a page of black text, each 16 pixels square, side by
// side on the mask colour.
constexpr COLORREF kMask = RGB(0xFE, 0xFE, 0xFE);
constexpr int kTabImage = 16;

std::vector<COLORREF> DrawTabImages() {
  std::vector<COLORREF> p(static_cast<size_t>(2 * kTabImage * kTabImage), kMask);
  auto set = [&](int x, int y, COLORREF c) { p[static_cast<size_t>(y * 2 * kTabImage + x)] = c; };
  for (int image = 0; image < 2; ++image) {
    const int left = image * kTabImage;
    for (int y = 1; y < 15; ++y)
      for (int x = 2; x < 14; ++x) {
        const bool border = y == 1 || y == 14 || x == 2 || x == 13;
        COLORREF c = border ? RGB(0x40, 0x40, 0x40) : RGB(0xFF, 0xFF, 0xFF);
        if (!border && image == 0) {
          // Sky, a sun, and a green hill over a red field.
          c = RGB(0x60, 0xA0, 0xF0);
          if ((x - 10) * (x - 10) + (y - 4) * (y - 4) <= 3) c = RGB(0xFF, 0xD8, 0x20);
          if (y >= 8 + (x < 8 ? (8 - x) / 3 : (x - 8) / 3)) c = RGB(0x30, 0xA0, 0x40);
          if (y >= 12) c = RGB(0xD0, 0x30, 0x30);
        } else if (!border && y % 3 == 0 && x >= 4 && x <= (y % 2 == 0 ? 11 : 9)) {
          c = RGB(0, 0, 0);  // lines of text
        }
        set(left + x, y, c);
      }
  }
  return p;
}

// Brightness and contrast (-1000..1000) as the user sees them, 0..100, cut to whole numbers.
int ToneDisplay(float value) { return static_cast<int>(value / 20.0f + 50.0f); }

}  // namespace

win32::ResourceEntry TabImagesResource() {
  static const std::vector<COLORREF> pixels = DrawTabImages();
  static const afx::BitmapResource resource{nullptr, 0, 2 * kTabImage, kTabImage, pixels.data()};
  return {RT_BITMAP, CImagePropertiesDlg::IDB_TABS, &resource, sizeof resource};
}

const afx::DialogTemplate& CImagePropertiesDlg::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    constexpr DWORD kVerticalSlider = TBS_VERT | TBS_BOTH | TBS_AUTOTICKS | WS_TABSTOP;
    constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    page.items = {
        {u"SysTabControl32", u"", kTabsId, WS_TABSTOP, 4, 2, 44, 16},
        {u"Button", u"  Image  ", -1, BS_GROUPBOX, 4, 20, 100, 84},
        {u"Static", u"Brightness", -1, SS_CENTER, 8, 30, 44, 8},
        {u"msctls_trackbar32", u"", 1006, kVerticalSlider, 18, 40, 24, 44},
        {u"Edit", u"", 1004, kNumber, 12, 86, 36, 12},
        {u"Static", u"Contrast", -1, SS_CENTER, 56, 30, 44, 8},
        {u"msctls_trackbar32", u"", 1009, kVerticalSlider, 66, 40, 24, 44},
        {u"Edit", u"", 1011, kNumber, 60, 86, 36, 12},
        {u"Button", u"  Camera  ", -1, BS_GROUPBOX, 108, 20, 50, 84},
        {u"Static", u"Gamma", -1, SS_CENTER, 110, 30, 46, 8},
        {u"msctls_trackbar32", u"", 1010, kVerticalSlider, 121, 40, 24, 44},
        {u"Edit", u"", 1024, kNumber, 115, 86, 36, 12},
        {u"Button", u"  Camera  ", -1, BS_GROUPBOX, 162, 20, 54, 58},
        {u"Static", u"Modes", -1, SS_LEFT, 167, 30, 44, 8},
        {u"Button", u"Gamma", kGammaModeId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 167, 40, 46, 10},
        {u"Button", u"sRGB", kSRGBModeId, BS_AUTORADIOBUTTON, 167, 52, 46, 10},
        {u"Button", u"ICC", kICCModeId, BS_AUTORADIOBUTTON, 167, 64, 46, 10},
        {u"Button", u"Auto Brightness", kAutoBrightId, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 4, 108, 90, 10},
        {u"Button", u"Negative Image", kNegativeId, BS_AUTOCHECKBOX | WS_TABSTOP, 4, 121, 90, 10},
        {u"Static", u"Color Dropout:", -1, SS_LEFT, 4, 136, 90, 8},
        {u"ComboBox", u"", kDropoutId, kList, 4, 146, 60, 60},
        {u"Button", u"JPEG settings", -1, BS_GROUPBOX, 100, 106, 116, 54},
        {u"Static", u"Quality:", -1, SS_LEFT, 105, 119, 30, 8},
        {u"ComboBox", u"", kQualityId, kList, 137, 117, 60, 60},
        {u"Static", u"Value:", -1, SS_LEFT, 105, 133, 30, 8},
        {u"Edit", u"", kQualityValueId, kNumber, 137, 131, 30, 12},
        {u"msctls_updown32", u"", kQualitySpinId,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 167, 131, 10, 12},
        {u"Static", u"%", -1, SS_LEFT, 180, 133, 10, 8},
        {u"Static", u"YUV:", -1, SS_LEFT, 105, 147, 30, 8},
        {u"ComboBox", u"", kSubSamplingId, kList, 137, 145, 60, 60},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CImagePropertiesDlg, CSliderPage)
  ON_NOTIFY(TCN_SELCHANGING, kTabsId, OnTabChanging)
  ON_NOTIFY(TCN_SELCHANGE, kTabsId, OnTabChanged)
  ON_BN_CLICKED(kAutoBrightId, OnAutoBright)
  ON_BN_CLICKED(kNegativeId, OnNegative)
  ON_CBN_SELCHANGE(kDropoutId, OnDropout)
  ON_CBN_SELCHANGE(kQualityId, OnQuality)
  ON_CBN_SELCHANGE(kSubSamplingId, OnSubSampling)
  ON_EN_KILLFOCUS(kQualityValueId, OnQualityValue)
  ON_CONTROL_RANGE(BN_CLICKED, kGammaModeId, kSRGBModeId, OnCameraMode)
END_MESSAGE_MAP()

CImagePropertiesDlg::CImagePropertiesDlg(CSettingsDlg* settings) : CSliderPage(IDD, settings) {
  AddPair(m_Brightness);
  AddPair(m_Contrast);
  AddPair(m_Gamma);
}

CImagePropertiesDlg::~CImagePropertiesDlg() { delete m_pTabImages; }

void CImagePropertiesDlg::DoDataExchange(CDataExchange* dx) {
  CSliderPage::DoDataExchange(dx);
  DDX_Control(dx, kTabsId, m_Tabs);
  DDX_Control(dx, kQualityValueId, m_QualityValue);
  DDX_Control(dx, kQualitySpinId, m_QualitySpin);
  DDX_Control(dx, kAutoBrightId, m_AutoBright);
  DDX_Control(dx, kNegativeId, m_Negative);
  DDX_Control(dx, kDropoutId, m_Dropout);
  DDX_Control(dx, kQualityId, m_Quality);
  DDX_Control(dx, kSubSamplingId, m_SubSampling);
}

BOOL CImagePropertiesDlg::OnInitDialog() {
  CSliderPage::OnInitDialog();
  ClearWindowTheme(m_Tabs.GetSafeHwnd());
  m_pTabImages = new CImageList;
  if (m_pTabImages->Create(IDB_TABS, kTabImage, 0, kMask)) m_Tabs.SetImageList(m_pTabImages);
  m_Tabs.InsertItem(TCIF_TEXT | TCIF_IMAGE, 0, "", 0, 0);
  m_Tabs.InsertItem(TCIF_TEXT | TCIF_IMAGE, 1, "", 1, 0);
  return TRUE;
}

BOOL CImagePropertiesDlg::PreTranslateMessage(MSG* msg) {
  if (m_pToolTip != nullptr && m_pToolTip->GetSafeHwnd() != nullptr) m_pToolTip->RelayEvent(msg);
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return TRUE;
  return CDialog::PreTranslateMessage(msg);
}

bool CImagePropertiesDlg::IsSub() const { return (m_pSettingsDlg->m_nCurItemID & 0x0F) != 0; }

std::uint8_t CImagePropertiesDlg::CameraSide() const { return (m_pSettingsDlg->m_nCurItemID & 0x40) != 0 ? 2 : 1; }

// A hidden tab control always has its first tab selected.
bool CImagePropertiesDlg::SecondTab() const { return m_Tabs.GetCurSel() == 1; }

TW_UINT32 CImagePropertiesDlg::TonePixelType() const {
  return SecondTab() ? 0 : GetDataSource()->GetCurrentIPixelType(m_pSettingsDlg->m_nCurWndIndex);
}

void CImagePropertiesDlg::RefreshPage() {
  CPelmo4700DataSource* source = GetDataSource();
  const std::uint8_t id = m_pSettingsDlg->m_nCurItemID;
  const bool back = (id & 0x40) != 0, sub = IsSub();
  const std::uint8_t side = CameraSide();
  const bool veryLong = source->GetCurrentPelmo_DocVeryLong();
  // A back window that uses its front window's settings shows the front window's.
  m_nWindow = m_pSettingsDlg->m_nCurWndIndex;
  if (back) {
    HTREEITEM item = m_pSettingsDlg->FindTreeItem(0x80000000u | (2u << 24) | (5u << 20) | (id & 0x0Fu));
    if (item != nullptr && (m_pSettingsDlg->m_Tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12) == 3) {
      const std::uint8_t front = m_pSettingsDlg->WindowIndexFromId(id & 0x0F);
      if (front != 255) m_nWindow = front;
    }
  }
  m_nPixelType = source->GetCurrentIPixelType(m_nWindow);

  const bool tabs = m_nPixelType == kColour && source->GetCurrentPelmo_ACD_Enable(m_nWindow);
  if (!tabs) m_Tabs.SetCurSel(0);
  m_Tabs.ShowWindow(tabs ? SW_SHOW : SW_HIDE);
  const bool second = SecondTab();
  const TW_UINT32 tonePixelType = second ? 0 : m_nPixelType;

  Corvane::CTWAINContainer range;
  source->GetAvailableIBrightness(range, m_nWindow, tonePixelType);
  ShowTone(m_Brightness, range.GetRange());
  source->GetAvailableIContrast(range, m_nWindow, tonePixelType);
  ShowTone(m_Contrast, range.GetRange());
  const Corvane::CTWAINRange gamma = source->GetAvailablePelmo_CamGamma(side).GetRange();
  m_fGammaMin = gamma.GetMinValue().GetFloat();
  m_fGammaMax = gamma.GetMaxValue().GetFloat();
  m_Gamma.ShowSlider(-static_cast<int>(m_fGammaMax * 10 + 0.5f), static_cast<int>(m_fGammaMin * -10),
                     (static_cast<int>(m_fGammaMax * 10) - static_cast<int>(m_fGammaMin * 10)) / 10, 0);
  ShowGamma(source->GetCurrentPelmo_CamGamma(side));

  m_AutoBright.SetCheck(source->GetCurrentIAutoBright(m_nWindow) ? BST_CHECKED : BST_UNCHECKED);
  m_Negative.SetCheck(source->GetCurrentPelmo_CamInverse(side) ? BST_CHECKED : BST_UNCHECKED);

  m_Dropout.ResetContent();
  const Corvane::CTWAINArray filters = source->GetAvailableIFilter(side).GetArray();
  const Corvane::CTWAINArray current = source->GetCurrentIFilter(side).GetArray();
  for (TW_UINT32 i = 0; i < filters.GetSize(); ++i) {
    const TW_UINT16 filter = filters.GetAt(i).GetUInt16();
    const int item = m_Dropout.AddString(filter < kFilterText.size() ? LoadResString(kFilterText[filter]).c_str() : "");
    m_Dropout.SetItemData(item, filter);
    if (!current.IsEmpty() && current.GetAt(0).GetUInt16() == filter) m_Dropout.SetCurSel(item);
  }

  for (int radio : kModeRadio) {
    CheckDlgButton(radio, BST_UNCHECKED);
    GetDlgItem(radio)->EnableWindow(FALSE);
  }
  const Corvane::CTWAINEnumeration modes = source->GetAvailablePelmo_CamMode().GetEnumeration();
  for (TW_UINT32 i = 0; i < modes.GetSize(); ++i) {
    const TW_UINT32 mode = modes.GetAt(i).GetValue();
    if (mode >= kModeRadio.size()) continue;
    GetDlgItem(kModeRadio[mode])->EnableWindow(!back && !sub);
    if (i == modes.GetCurrentIndex()) CheckDlgButton(kModeRadio[mode], BST_CHECKED);
  }

  m_SubSampling.ResetContent();
  const Corvane::CTWAINEnumeration sampling = source->GetAvailablePelmo_JpegSubSampling().GetEnumeration();
  for (TW_UINT32 i = 0; i < sampling.GetSize(); ++i) {
    const TW_UINT32 value = sampling.GetAt(i).GetValue();
    const int item =
        m_SubSampling.AddString(value < kSubSamplingText.size() ? LoadResString(kSubSamplingText[value]).c_str() : "");
    m_SubSampling.SetItemData(item, value);
  }
  m_SubSampling.SetCurSel(static_cast<int>(sampling.GetCurrentIndex()));

  m_Quality.ResetContent();
  for (UINT text : kPresetText) m_Quality.AddString(LoadResString(text).c_str());
  const BYTE preset = source->GetJpegQualityPreset();
  m_Quality.SetCurSel(preset);
  const bool jpeg = source->GetCurrentICompression(kColour) == kJpeg && m_nWindow == 0;
  m_Quality.EnableWindow(m_nPixelType != 0 && jpeg);
  if (preset == kCustomPreset) {
    const Corvane::CTWAINRange quality = source->GetAvailableIJPEGQuality().GetRange();
    const int low = static_cast<int>(quality.GetMinValue().GetInteger());
    const int high = static_cast<int>(quality.GetMaxValue().GetInteger());
    m_QualityValue.m_nDecimals = 0;
    m_QualityValue.m_fMin = static_cast<float>(low);
    m_QualityValue.m_fMax = static_cast<float>(high);
    const int value = static_cast<int>(quality.GetCurrentValue().GetInteger());
    m_QualityValue.SetIntValue(value, true);
    m_QualitySpin.SetRange32(low, high);
    m_QualitySpin.SetPos(value);
    m_QualityValue.EnableWindow(m_nPixelType != 0 && jpeg);
    m_SubSampling.EnableWindow(m_nPixelType == kColour && jpeg);
  } else {
    m_QualityValue.SetWindowText("");
    m_QualityValue.m_strCommitted.clear();
    m_QualityValue.EnableWindow(FALSE);
    m_SubSampling.SetCurSel(-1);
    m_SubSampling.EnableWindow(FALSE);
  }
  m_QualitySpin.EnableWindow(m_QualityValue.IsWindowEnabled());

  const bool gammaMode = IsDlgButtonChecked(kGammaModeId) == BST_CHECKED;
  m_Gamma.Enable(gammaMode && !sub);
  m_AutoBright.EnableWindow(veryLong || (m_nPixelType == kColour && !second) ? FALSE : gammaMode);
  m_Negative.EnableWindow(m_nPixelType != kColour && !sub);
  m_Dropout.EnableWindow(m_nPixelType != kColour && !sub);
  const bool autoBright = source->GetCurrentIAutoBright(m_nWindow);
  m_Brightness.Enable(autoBright && !veryLong && (m_nPixelType != kColour || second) ? FALSE : gammaMode);
  m_Contrast.Enable(autoBright && m_nPixelType == 1 && !veryLong ? FALSE : gammaMode);
}

void CImagePropertiesDlg::ShowTone(CSliderEdit& pair, const Corvane::CTWAINRange& range) {
  const size_t which = &pair == &m_Brightness ? 0 : 1;
  m_fToneMin[which] = range.GetMinValue().GetFloat();
  m_fToneMax[which] = range.GetMaxValue().GetFloat();
  const int low = ToneDisplay(m_fToneMin[which]), high = ToneDisplay(m_fToneMax[which]);
  const int value = ToneDisplay(range.GetCurrentValue().GetFloat());
  pair.ShowSlider(-high, -low, (high - low) / 10, -value);
  pair.ShowInt(static_cast<float>(low), static_cast<float>(high), value);
}

void CImagePropertiesDlg::ShowGamma(float gamma) {
  m_Gamma.MoveSlider(-static_cast<int>(gamma * 10 + 0.5f));
  m_Gamma.ShowFloat(m_fGammaMin, m_fGammaMax, 1, gamma);
}

void CImagePropertiesDlg::CommitEdits() {
  CSliderPage::CommitEdits();
  if (m_QualityValue.IsWindowEnabled()) OnQualityValue();
}

void CImagePropertiesDlg::OnTabChanging(NMHDR*, LRESULT* result) {
  // What was typed belongs to the tab being left.
  CommitEdits();
  *result = 0;
}

void CImagePropertiesDlg::OnTabChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  RefreshPage();
}

void CImagePropertiesDlg::OnSliderMoved(CSliderEdit& pair, int position) {
  if (&pair == &m_Gamma) {
    if (IsSub()) return;
    const float gamma = static_cast<float>(-position) / 10.0f;
    m_Gamma.ShowFloatStored(gamma);
    StoreGamma(gamma);
    return;
  }
  pair.ShowIntStored(-position);
  StoreTone(pair, static_cast<float>(-20 * position - 1000));
}

void CImagePropertiesDlg::OnEditChanged(CSliderEdit& pair) {
  if (&pair == &m_Gamma) {
    if (IsSub()) return;
    const std::optional<float> gamma = m_Gamma.TakeEditFloat();
    if (!gamma) return;
    m_Gamma.MoveSlider(-static_cast<int>(*gamma * 10 + 0.5f));
    StoreGamma(*gamma);
    ShowGamma(GetDataSource()->GetCurrentPelmo_CamGamma(CameraSide()));
    return;
  }
  const std::optional<int> display = pair.TakeEditInt();
  if (!display) return;
  pair.MoveSlider(-*display);
  StoreTone(pair, static_cast<float>(*display * 20 - 1000));
}

// Brightness and contrast go to the selected window itself, also when it shows its front
// window's values.
void CImagePropertiesDlg::StoreTone(CSliderEdit& pair, float value) {
  const size_t which = &pair == &m_Brightness ? 0 : 1;
  value = std::fmin(std::fmax(value, m_fToneMin[which]), m_fToneMax[which]);
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  TrySet([&] {
    if (which == 0)
      source->SetIBrightness(value, window, TonePixelType());
    else
      source->SetIContrast(value, window, TonePixelType());
  });
}

// A gamma the camera refuses becomes the nearer end of its range; an adjusted one stands.
void CImagePropertiesDlg::StoreGamma(float gamma) {
  CPelmo4700DataSource* source = GetDataSource();
  const std::uint8_t side = CameraSide();
  try {
    source->SetPelmo_CamGamma(gamma, side);
  } catch (const Corvane::CTWAINCheckStatusException&) {
  } catch (const Corvane::CTWAINFailureException&) {
    TrySet([&] {
      const Corvane::CTWAINRange range = source->GetAvailablePelmo_CamGamma(side).GetRange();
      const float maximum = range.GetMaxValue().GetFloat();
      source->SetPelmo_CamGamma(gamma > maximum ? maximum : range.GetMinValue().GetFloat(), side);
    });
  }
}

void CImagePropertiesDlg::OnAutoBright() {
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  if (!TrySet([&] { source->SetIAutoBright(m_AutoBright.GetCheck() == BST_CHECKED, window); }))
    m_AutoBright.SetCheck(source->GetCurrentIAutoBright(window) ? BST_CHECKED : BST_UNCHECKED);
  const TW_UINT16 type = m_nPixelType == kColour && SecondTab() ? 0 : m_nPixelType;
  const BOOL enable = !source->GetCurrentIAutoBright(window) && IsDlgButtonChecked(kGammaModeId) == BST_CHECKED;
  if (type == 0) m_Brightness.Enable(enable);
  if (type == 1) {
    m_Brightness.Enable(enable);
    m_Contrast.Enable(enable);
  }
}

// A box the capability refuses shows the capability's value again.
void CImagePropertiesDlg::OnNegative() {
  CPelmo4700DataSource* source = GetDataSource();
  if (!TrySet([&] { source->SetPelmo_CamInverse(m_Negative.GetCheck() == BST_CHECKED, CameraSide()); }))
    m_Negative.SetCheck(source->GetCurrentPelmo_CamInverse(CameraSide()) ? BST_CHECKED : BST_UNCHECKED);
}

void CImagePropertiesDlg::OnDropout() {
  const int item = m_Dropout.GetCurSel();
  if (item < 0) return;
  const auto filter = static_cast<TW_UINT16>(m_Dropout.GetItemData(item));
  TrySet([&] { GetDataSource()->SetIFilter(filter, CameraSide()); });
}

void CImagePropertiesDlg::OnSubSampling() {
  const int item = m_SubSampling.GetCurSel();
  if (item < 0) return;
  const auto value = static_cast<TW_UINT8>(m_SubSampling.GetItemData(item));
  TrySet([&] { GetDataSource()->SetPelmo_JpegSubSampling(value); });
}

void CImagePropertiesDlg::OnQuality() {
  const int preset = m_Quality.GetCurSel();
  if (preset < 0 || preset > kCustomPreset) return;
  CPelmo4700DataSource* source = GetDataSource();
  if (preset < kCustomPreset) {
    TrySet([&] { source->SetIJPEGQuality(kPresetQuality[static_cast<size_t>(preset)]); });
    TrySet([&] { source->SetPelmo_JpegSubSampling(1); });
  }
  source->SetJpegQualityPreset(static_cast<BYTE>(preset));
  RefreshPage();
}

void CImagePropertiesDlg::OnQualityValue() {
  const int value = m_QualityValue.GetIntValue();
  if (!m_QualityValue.CommitIfChanged()) return;
  TrySet([&] { GetDataSource()->SetIJPEGQuality(static_cast<TW_INT16>(value)); });
}

void CImagePropertiesDlg::OnCameraMode(UINT id) {
  if (IsSub() || IsDlgButtonChecked(static_cast<int>(id)) != BST_CHECKED) return;
  const auto mode = static_cast<TW_UINT8>(id == kGammaModeId ? 0 : id == kSRGBModeId ? 1 : 2);
  TrySet([&] { GetDataSource()->SetPelmo_CamMode(mode); });
  RefreshPage();
}
