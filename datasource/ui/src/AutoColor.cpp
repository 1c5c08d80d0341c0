#include "AutoColor.h"

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/dialogs.h"

namespace {

constexpr int kSmallObjectsEnableId = 1054;
constexpr int kSuppressionEnableId = 1056;
constexpr int kTickFrequency = 32;
constexpr UINT kContentTip = 10081;
constexpr UINT kSmallObjectsTip = 10082;
constexpr UINT kSuppressionTip = 10083;
constexpr UINT kSmallObjectsEnableTip = 10084;
constexpr UINT kSuppressionEnableTip = 10085;

// An "Enable" box is offered when its capability has a choice.
bool Offered(const Corvane::CTWAINContainer& list) { return list.GetEnumeration().GetSize() > 1; }

}  // namespace

const afx::DialogTemplate& CAutoColor::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    constexpr DWORD kVerticalSlider = TBS_VERT | TBS_BOTH | TBS_AUTOTICKS | WS_TABSTOP;
    constexpr DWORD kNumber = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    page.items = {
        {u"Button", u"  Color  ", -1, BS_GROUPBOX, 4, 4, 64, 136},
        {u"Static", u"Sensitivity", -1, SS_CENTER, 6, 14, 60, 16},
        {u"msctls_trackbar32", u"", 1012, kVerticalSlider, 24, 32, 24, 68},
        {u"Edit", u"", 1026, kNumber, 18, 104, 36, 12},
        {u"Button", u"  Small Color  ", -1, BS_GROUPBOX, 72, 4, 64, 136},
        {u"Static", u"Areas Sensitivity", -1, SS_CENTER, 74, 14, 60, 16},
        {u"msctls_trackbar32", u"", 1050, kVerticalSlider, 92, 32, 24, 68},
        {u"Edit", u"", 1057, kNumber, 86, 104, 36, 12},
        {u"Button", u"Enable", kSmallObjectsEnableId, BS_AUTOCHECKBOX | WS_TABSTOP, 86, 122, 44, 10},
        {u"Button", u"  Background Color  ", -1, BS_GROUPBOX, 140, 4, 76, 136},
        {u"Static", u"Suppression", -1, SS_CENTER, 142, 14, 72, 16},
        {u"msctls_trackbar32", u"", 1052, kVerticalSlider, 166, 32, 24, 68},
        {u"Edit", u"", 1025, kNumber, 160, 104, 36, 12},
        {u"Button", u"Enable", kSuppressionEnableId, BS_AUTOCHECKBOX | WS_TABSTOP, 160, 122, 44, 10},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CAutoColor, CSliderPage)
  ON_BN_CLICKED(kSmallObjectsEnableId, OnSmallObjects)
  ON_BN_CLICKED(kSuppressionEnableId, OnSuppression)
END_MESSAGE_MAP()

CAutoColor::CAutoColor(CSettingsDlg* settings) : CSliderPage(IDD, settings) {
  AddPair(m_Content);
  AddPair(m_SmallObjects);
  AddPair(m_Suppression);
}

void CAutoColor::DoDataExchange(CDataExchange* dx) {
  CSliderPage::DoDataExchange(dx);
  DDX_Control(dx, kSmallObjectsEnableId, m_SmallObjectsEnable);
  DDX_Control(dx, kSuppressionEnableId, m_SuppressionEnable);
}

BOOL CAutoColor::OnInitDialog() {
  CSliderPage::OnInitDialog();
  if (m_pToolTip != nullptr) {
    const struct {
      CSliderEdit& pair;
      UINT tip;
    } rows[] = {{m_Content, kContentTip}, {m_SmallObjects, kSmallObjectsTip}, {m_Suppression, kSuppressionTip}};
    for (const auto& row : rows) {
      const std::string tip = LoadResString(row.tip);
      m_pToolTip->AddTool(&row.pair.m_Slider, tip.c_str());
      m_pToolTip->AddTool(&row.pair.m_Edit, tip.c_str());
    }
    m_pToolTip->AddTool(&m_SmallObjectsEnable, LoadResString(kSmallObjectsEnableTip).c_str());
    m_pToolTip->AddTool(&m_SuppressionEnable, LoadResString(kSuppressionEnableTip).c_str());
    m_pToolTip->Activate(TRUE);
  }
  return TRUE;
}

void CAutoColor::RefreshPage() {
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  m_SuppressionEnable.SetCheck(source->GetCurrentPelmo_ACD_SuppressEnable(window) ? BST_CHECKED : BST_UNCHECKED);
  m_SuppressionEnable.EnableWindow(Offered(source->GetAvailablePelmo_ACD_SuppressEnable(window)));
  m_SmallObjectsEnable.SetCheck(source->GetCurrentPelmo_ACD_SmallObjEnable(window) ? BST_CHECKED : BST_UNCHECKED);
  m_SmallObjectsEnable.EnableWindow(Offered(source->GetAvailablePelmo_ACD_SmallObjEnable(window)));

  auto show = [](CSliderEdit& pair, const Corvane::CTWAINContainer& available, int value) {
    const Corvane::CTWAINRange range = available.GetRange();
    const int low = static_cast<int>(range.GetMinValue().GetInteger());
    const int high = static_cast<int>(range.GetMaxValue().GetInteger());
    pair.ShowSlider(-high, -low, kTickFrequency, -value);
    pair.ShowInt(static_cast<float>(low), static_cast<float>(high), value);
  };
  show(m_Content, source->GetAvailablePelmo_ACDcontent(window), source->GetCurrentPelmo_ACDcontent(window));
  show(m_SmallObjects, source->GetAvailablePelmo_ACDsmallObj(window), source->GetCurrentPelmo_ACDsmallObj(window));
  show(m_Suppression, source->GetAvailablePelmo_ACDsuppress(window), source->GetCurrentPelmo_ACDsuppress(window));

  m_Content.Enable(TRUE);
  m_Suppression.Enable(m_SuppressionEnable.GetCheck() == BST_CHECKED);
  m_SmallObjects.Enable(m_SmallObjectsEnable.GetCheck() == BST_CHECKED);
}

// The two boxes exclude each other: switching one on first switches the other off.
void CAutoColor::OnSmallObjects() { SwitchFeature(true, m_SmallObjectsEnable.GetCheck() == BST_CHECKED); }

void CAutoColor::OnSuppression() { SwitchFeature(false, m_SuppressionEnable.GetCheck() == BST_CHECKED); }

void CAutoColor::SwitchFeature(bool smallObjects, bool on) {
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  auto set = [&](bool small, bool value) {
    TrySet([&] {
      if (small)
        source->SetPelmo_ACD_SmallObjEnable(value, window);
      else
        source->SetPelmo_ACD_SuppressEnable(value, window);
    });
  };
  if (on) set(!smallObjects, false);
  set(smallObjects, on);
  RefreshPage();
}

void CAutoColor::OnSliderMoved(CSliderEdit& pair, int position) {
  pair.ShowIntStored(-position);
  Store(pair, -position);
}

void CAutoColor::OnEditChanged(CSliderEdit& pair) {
  const std::optional<int> value = pair.TakeEditInt();
  if (!value) return;
  pair.MoveSlider(-*value);
  Store(pair, *value);
}

void CAutoColor::Store(CSliderEdit& pair, int value) {
  CPelmo4700DataSource* source = GetDataSource();
  const TW_UINT32 window = m_pSettingsDlg->m_nCurWndIndex;
  const auto byte = static_cast<TW_UINT8>(value);
  TrySet([&] {
    if (&pair == &m_Content)
      source->SetPelmo_ACDcontent(byte, window);
    else if (&pair == &m_SmallObjects)
      source->SetPelmo_ACDsmallObj(byte, window);
    else
      source->SetPelmo_ACDsuppress(byte, window);
  });
}
