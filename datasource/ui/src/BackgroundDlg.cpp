#include "BackgroundDlg.h"

#include <array>

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/dialogs.h"

namespace {

constexpr int kOffId = 1089;
constexpr int kBlackId = 1091;
constexpr int kWhiteId = 1090;
constexpr int kAutomaticId = 1086;
constexpr int kSnapToWhiteId = 1053;
constexpr int kSensitivityGroupId = 1048;
constexpr int kTickFrequency = 32;
constexpr UINT kSensitivityTip = 10086;
// The radio of each Pelmo_BkgSatMode value: off, black, white, automatic.
constexpr std::array<int, 4> kModeRadio = {kOffId, kBlackId, kWhiteId, kAutomaticId};

}  // namespace

const afx::DialogTemplate& CBackgroundDlg::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    page.items = {
        {u"Button", u"", -1, BS_GROUPBOX, 4, 4, 100, 70},
        {u"Button", u"OFF", kOffId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 14, 84, 10},
        {u"Button", u"Black", kBlackId, BS_AUTORADIOBUTTON, 12, 28, 84, 10},
        {u"Button", u"White", kWhiteId, BS_AUTORADIOBUTTON, 12, 42, 84, 10},
        {u"Button", u"Automatic", kAutomaticId, BS_AUTORADIOBUTTON, 12, 56, 84, 10},
        {u"Button", u"Snap To White", kSnapToWhiteId, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 112, 14, 100, 10},
        {u"Button", u"Background Color Sensitivity", kSensitivityGroupId, BS_GROUPBOX, 4, 80, 212, 52},
        {u"msctls_trackbar32", u"", 1051, TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP, 10, 92, 150, 20},
        {u"Static", u"Low", -1, SS_LEFT, 12, 114, 30, 8},
        {u"Static", u"High", -1, SS_RIGHT, 128, 114, 30, 8},
        {u"Edit", u"", 1058, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 168, 96, 36, 12},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CBackgroundDlg, CSliderPage)
  ON_CONTROL_RANGE(BN_CLICKED, kAutomaticId, kBlackId, OnMode)
  ON_BN_CLICKED(kSnapToWhiteId, OnSnapToWhite)
END_MESSAGE_MAP()

CBackgroundDlg::CBackgroundDlg(CSettingsDlg* settings) : CSliderPage(IDD, settings) { AddPair(m_Sensitivity); }

void CBackgroundDlg::DoDataExchange(CDataExchange* dx) {
  CSliderPage::DoDataExchange(dx);
  DDX_Control(dx, kSnapToWhiteId, m_SnapToWhite);
}

BOOL CBackgroundDlg::OnInitDialog() {
  CSliderPage::OnInitDialog();
  if (m_pToolTip != nullptr) {
    const std::string tip = LoadResString(kSensitivityTip);
    m_pToolTip->AddTool(&m_Sensitivity.m_Slider, tip.c_str());
    m_pToolTip->AddTool(&m_Sensitivity.m_Edit, tip.c_str());
    m_pToolTip->Activate(TRUE);
  }
  return TRUE;
}

void CBackgroundDlg::RefreshPage() {
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  const TW_UINT8 mode = source->GetCurrentPelmo_BkgSatMode(window);
  for (size_t i = 0; i < kModeRadio.size(); ++i) {
    CheckDlgButton(kModeRadio[i], i == mode ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(kModeRadio[i])->EnableWindow(FALSE);
  }
  const Corvane::CTWAINEnumeration modes = source->GetAvailablePelmo_BkgSatMode(window).GetEnumeration();
  for (TW_UINT32 i = 0; i < modes.GetSize(); ++i) {
    const TW_UINT32 offered = modes.GetAt(i).GetValue();
    if (offered < kModeRadio.size()) GetDlgItem(kModeRadio[offered])->EnableWindow(TRUE);
  }

  const bool automatic = IsDlgButtonChecked(kAutomaticId) == BST_CHECKED;
  m_SnapToWhite.SetCheck(source->GetCurrentPelmo_BkgSnapToWhite(window) ? BST_CHECKED : BST_UNCHECKED);
  m_SnapToWhite.EnableWindow(automatic &&
                             source->GetAvailablePelmo_BkgSnapToWhite(window).GetEnumeration().GetSize() > 1);

  const Corvane::CTWAINRange range = source->GetAvailablePelmo_BkgSat(window).GetRange();
  const int low = static_cast<int>(range.GetMinValue().GetInteger());
  const int high = static_cast<int>(range.GetMaxValue().GetInteger());
  const int value = source->GetCurrentPelmo_BkgSat(window);
  m_Sensitivity.ShowSlider(low, high, kTickFrequency, value);
  m_Sensitivity.ShowInt(static_cast<float>(low), static_cast<float>(high), value);
  m_Sensitivity.Enable(IsDlgButtonChecked(kOffId) != BST_CHECKED);
}

void CBackgroundDlg::OnMode(UINT id) {
  if (IsDlgButtonChecked(static_cast<int>(id)) != BST_CHECKED) return;
  TW_UINT8 mode = 0;
  for (size_t i = 0; i < kModeRadio.size(); ++i)
    if (kModeRadio[i] == static_cast<int>(id)) mode = static_cast<TW_UINT8>(i);
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  TrySet([&] { GetDataSource()->SetPelmo_BkgSatMode(mode, window); });
  RefreshPage();
}

void CBackgroundDlg::OnSnapToWhite() {
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  TrySet([&] { GetDataSource()->SetPelmo_BkgSnapToWhite(m_SnapToWhite.GetCheck() == BST_CHECKED, window); });
}

void CBackgroundDlg::OnSliderMoved(CSliderEdit& pair, int position) {
  pair.ShowIntStored(position);
  Store(position);
}

void CBackgroundDlg::OnEditChanged(CSliderEdit& pair) {
  const std::optional<int> value = pair.TakeEditInt();
  if (!value) return;
  pair.MoveSlider(*value);
  Store(*value);
}

void CBackgroundDlg::Store(int value) {
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  TrySet([&] { GetDataSource()->SetPelmo_BkgSat(static_cast<TW_UINT8>(value), window); });
}
