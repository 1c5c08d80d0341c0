#include "AdvancedOptionsDlg.h"

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/dialogs.h"

using Corvane::CTWAINArray;
using Corvane::CTWAINContainer;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;

namespace {

enum : int {
  kLeftSensor = 1001,
  kCenterSensor = 1003,
  kBySizeEdit = 1004,
  kRightSensor = 1007,
  kDocMode = 1013,
  kLargeSkew = 1015,
  kScannerErrors = 1016,
  kOutOfPaper = 1017,
  kHoleEdit = 1020,
  kUnits = 1025,
  kBySizeRange = 1064,
  kOff = 1074,
  kStop = 1075,
  kNotify = 1076,
  kHoleSpin = 1093,
  kBySizeSpin = 1094,
  kHoleRange = 1095,
};

enum : UINT {
  kHoleRangeInches = 359,
  kHoleRangeMm = 360,
  kBySizeRangeInches = 361,
  kBySizeRangeMm = 362,
  kFirstDocModeText = 363,  // 363 to 366: the document modes 0 to 3
  kMmText = 374,
  kInchesText = 375,
};

constexpr DWORD kGroup = BS_GROUPBOX;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Every radio button is a group of its own: its handler clears the other buttons of its set.
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kSpin = UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

int ItemCount(const CTWAINContainer& list) { return static_cast<int>(list.GetEnumeration().GetSize()); }

}  // namespace

const afx::DialogTemplate& CAdvancedOptionsDlg::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    page.items = {
        {u"Button", u"Document Setup", -1, kGroup, 7, 2, 206, 64},
        {u"Static", u"Document Types:", -1, SS_LEFT, 13, 13, 66, 8},
        {u"ComboBox", u"", kDocMode, kList, 82, 11, 100, 80},
        {u"Button", u"Allow Large Skew", kLargeSkew, kCheck, 13, 26, 100, 10},
        {u"Static", u"Ignore Holes/Ragged Edges Less Than:", -1, SS_LEFT, 13, 39, 180, 8},
        {u"Edit", u"", kHoleEdit, kEdit, 13, 49, 40, 12},
        {u"msctls_updown32", u"", kHoleSpin, kSpin, 53, 49, 10, 12},
        {u"Static", u"Range: 0.0 to 1.7 inches", kHoleRange, SS_LEFT, 62, 51, 140, 8},
        {u"Button", u"Units", -1, kGroup, 7, 68, 62, 30},
        {u"ComboBox", u"", kUnits, kList, 13, 79, 50, 40},
        {u"Button", u"Interactive Error Mode", -1, kGroup, 73, 68, 140, 30},
        {u"Button", u"Handle Scanner Errors", kScannerErrors, kCheck, 79, 77, 120, 9},
        {u"Button", u"Handle Out of Paper", kOutOfPaper, kCheck, 79, 87, 120, 9},
        {u"Button", u"Multifeed detection", -1, kGroup, 7, 100, 206, 58},
        {u"Button", u"Mode", -1, kGroup, 12, 109, 44, 46},
        {u"Button", u"Off", kOff, kRadio, 17, 119, 36, 10},
        {u"Button", u"Notify", kNotify, kRadio, 17, 130, 36, 10},
        {u"Button", u"Stop", kStop, kRadio, 17, 141, 36, 10},
        {u"Button", u"Enable Sensors", -1, kGroup, 60, 109, 64, 46},
        {u"Button", u"Left", kLeftSensor, kCheck, 65, 119, 50, 10},
        {u"Button", u"Center", kCenterSensor, kCheck, 65, 130, 50, 10},
        {u"Button", u"Right", kRightSensor, kCheck, 65, 141, 50, 10},
        {u"Static", u"Ignore by Size Multifeed if >:", -1, SS_LEFT, 128, 110, 82, 16},
        {u"Edit", u"", kBySizeEdit, kEdit, 128, 127, 40, 12},
        {u"msctls_updown32", u"", kBySizeSpin, kSpin, 168, 127, 10, 12},
        {u"Static", u"Range: 1.0 to 25.5 inches", kBySizeRange, SS_LEFT, 128, 141, 82, 16},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CAdvancedOptionsDlg, CSettingsPage)
  ON_CBN_SELCHANGE(kDocMode, OnDocModeChanged)
  ON_BN_CLICKED(kLargeSkew, OnLargeSkew)
  ON_BN_CLICKED(kOff, OnMultifeedOff)
  ON_BN_CLICKED(kNotify, OnMultifeedNotify)
  ON_BN_CLICKED(kStop, OnMultifeedStop)
  ON_BN_CLICKED(kLeftSensor, OnSensorLeft)
  ON_BN_CLICKED(kCenterSensor, OnSensorCenter)
  ON_BN_CLICKED(kRightSensor, OnSensorRight)
  ON_EN_KILLFOCUS(kHoleEdit, OnIgnoreHoleEdit)
  ON_NOTIFY(UDN_DELTAPOS, kHoleSpin, OnIgnoreHoleSpin)
  ON_EN_KILLFOCUS(kBySizeEdit, OnIgnoreBySizeEdit)
  ON_NOTIFY(UDN_DELTAPOS, kBySizeSpin, OnIgnoreBySizeSpin)
  ON_CBN_SELCHANGE(kUnits, OnUnitsChanged)
  ON_BN_CLICKED(kScannerErrors, OnHandleScannerErrors)
  ON_BN_CLICKED(kOutOfPaper, OnHandleOutOfPaper)
END_MESSAGE_MAP()

CAdvancedOptionsDlg::CAdvancedOptionsDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {
  m_IgnoreHole.SetAccess({[this] { return GetDataSource()->GetAvailablePelmo_DocIgnoreHole().GetRange(); },
                          [this](float value) { GetDataSource()->SetPelmo_DocIgnoreHole(value); }});
  m_IgnoreBySize.SetAccess({[this] { return GetDataSource()->GetAvailablePelmo_MFDignoreBySize().GetRange(); },
                            [this](float value) { GetDataSource()->SetPelmo_MFDignoreBySize(value); }});
}

void CAdvancedOptionsDlg::DoDataExchange(CDataExchange* dx) {
  CSettingsPage::DoDataExchange(dx);
  DDX_Control(dx, kDocMode, m_DocMode);
  DDX_Control(dx, kUnits, m_Units);
  DDX_Control(dx, kLargeSkew, m_LargeSkew);
  DDX_Control(dx, kScannerErrors, m_ScannerErrors);
  DDX_Control(dx, kOutOfPaper, m_OutOfPaper);
  DDX_Control(dx, kOff, m_Off);
  DDX_Control(dx, kNotify, m_Notify);
  DDX_Control(dx, kStop, m_Stop);
  DDX_Control(dx, kLeftSensor, m_Left);
  DDX_Control(dx, kCenterSensor, m_Center);
  DDX_Control(dx, kRightSensor, m_Right);
  DDX_Control(dx, kHoleRange, m_HoleRange);
  DDX_Control(dx, kBySizeRange, m_SizeRange);
  DDX_Control(dx, kHoleEdit, m_IgnoreHole.m_Edit);
  DDX_Control(dx, kHoleSpin, m_IgnoreHole.m_Spin);
  DDX_Control(dx, kBySizeEdit, m_IgnoreBySize.m_Edit);
  DDX_Control(dx, kBySizeSpin, m_IgnoreBySize.m_Spin);
}

bool CAdvancedOptionsDlg::Millimetres() { return GetDataSource()->GetCurrentIUnits() == TWUN_MILLIMETERS; }

void CAdvancedOptionsDlg::RefreshPage() {
  CPelmo4700DataSource* source = GetDataSource();
  const bool mm = Millimetres();

  m_Units.ResetContent();
  m_Units.AddString(LoadResString(kInchesText).c_str());
  m_Units.AddString(LoadResString(kMmText).c_str());
  m_Units.SetCurSel(mm ? 1 : 0);
  m_Units.EnableWindow(ItemCount(source->GetAvailableIUnits()) > 1);

  const CTWAINEnumeration modes = source->GetAvailablePelmo_DocMode().GetEnumeration();
  m_DocMode.ResetContent();
  for (TW_UINT32 i = 0; i < modes.GetSize(); ++i) {
    const TW_UINT32 mode = modes.GetAt(i).GetValue() & 0xFF;
    const int item = m_DocMode.AddString(LoadResString(kFirstDocModeText + mode).c_str());
    m_DocMode.SetItemData(item, mode);
  }
  m_DocMode.SetCurSel(static_cast<int>(modes.GetCurrentIndex()));
  m_DocMode.EnableWindow(modes.GetSize() > 1);

  m_LargeSkew.SetCheck(source->GetCurrentPelmo_DocHighSkew() ? BST_CHECKED : BST_UNCHECKED);
  m_ScannerErrors.SetCheck(source->GetCurrentPelmo_HandleScannerErrors() ? BST_CHECKED : BST_UNCHECKED);
  m_OutOfPaper.SetCheck(source->GetCurrentPelmo_HandleOutOfPaper() ? BST_CHECKED : BST_UNCHECKED);
  m_LargeSkew.EnableWindow(ItemCount(source->GetAvailablePelmo_DocHighSkew()) > 1);
  m_ScannerErrors.EnableWindow(ItemCount(source->GetAvailablePelmo_HandleScannerErrors()) > 1);
  m_OutOfPaper.EnableWindow(ItemCount(source->GetAvailablePelmo_HandleOutOfPaper()) > 1);

  m_IgnoreHole.Refresh(mm);
  m_IgnoreBySize.Refresh(mm);

  CButton* sensors[] = {&m_Left, &m_Center, &m_Right};
  for (CButton* box : sensors) box->SetCheck(BST_UNCHECKED);
  const CTWAINArray inUse = source->GetCurrentPelmo_MFDSensorEnable();
  for (TW_UINT32 i = 0; i < inUse.GetSize(); ++i) {
    const TW_UINT32 sensor = inUse.GetAt(i).GetValue() & 0xFF;
    if (sensor < 3) sensors[sensor]->SetCheck(BST_CHECKED);
  }

  CButton* radios[] = {&m_Off, &m_Notify, &m_Stop};
  const BYTE action = source->GetCurrentPelmo_MFDaction();
  for (CButton* radio : radios) {
    radio->SetCheck(BST_UNCHECKED);
    radio->EnableWindow(FALSE);
  }
  if (action < 3) radios[action]->SetCheck(BST_CHECKED);
  const CTWAINEnumeration actions = source->GetAvailablePelmo_MFDaction().GetEnumeration();
  for (TW_UINT32 i = 0; i < actions.GetSize(); ++i) {
    const TW_UINT32 offered = actions.GetAt(i).GetValue() & 0xFF;
    if (offered < 3) radios[offered]->EnableWindow(TRUE);
  }
  EnableMultifeedControls(action != 0);

  m_HoleRange.SetWindowText(LoadResString(mm ? kHoleRangeMm : kHoleRangeInches).c_str());
  m_SizeRange.SetWindowText(LoadResString(mm ? kBySizeRangeMm : kBySizeRangeInches).c_str());
}

void CAdvancedOptionsDlg::CommitEdits() {
  if (m_IgnoreBySize.m_Edit.IsWindowEnabled()) OnIgnoreBySizeEdit();
  if (m_IgnoreHole.m_Edit.IsWindowEnabled()) OnIgnoreHoleEdit();
}

void CAdvancedOptionsDlg::OnDocModeChanged() {
  const int item = m_DocMode.GetCurSel();
  if (item < 0) return;
  GetDataSource()->SetPelmo_DocMode(static_cast<TW_UINT8>(m_DocMode.GetItemData(item)));
}

void CAdvancedOptionsDlg::OnLargeSkew() {
  GetDataSource()->SetPelmo_DocHighSkew(m_LargeSkew.GetCheck() == BST_CHECKED);
}

void CAdvancedOptionsDlg::EnableMultifeedControls(bool on) {
  m_IgnoreBySize.m_Edit.EnableWindow(on);
  m_Left.EnableWindow(on);
  m_Center.EnableWindow(on);
  m_Right.EnableWindow(on);
}

void CAdvancedOptionsDlg::SetMultifeedAction(BYTE action) {
  GetDataSource()->SetPelmo_MFDaction(action);
  m_Off.SetCheck(action == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_Notify.SetCheck(action == 1 ? BST_CHECKED : BST_UNCHECKED);
  m_Stop.SetCheck(action == 2 ? BST_CHECKED : BST_UNCHECKED);
  EnableMultifeedControls(action != 0);
}

void CAdvancedOptionsDlg::OnMultifeedOff() { SetMultifeedAction(0); }
void CAdvancedOptionsDlg::OnMultifeedNotify() { SetMultifeedAction(1); }
void CAdvancedOptionsDlg::OnMultifeedStop() { SetMultifeedAction(2); }

void CAdvancedOptionsDlg::SetSensor(BYTE sensor, int boxId) {
  CPelmo4700DataSource* source = GetDataSource();
  CTWAINArray inUse = source->GetCurrentPelmo_MFDSensorEnable();
  const CTWAINOneValue item(sensor, TWTY_UINT8);
  const bool held = inUse.Contains(item);
  if (IsDlgButtonChecked(boxId) == BST_CHECKED) {
    if (!held) inUse.Add(item);
    source->SetPelmo_MFDSensorEnable(inUse);
  } else if (held) {
    inUse.RemoveAt(inUse.IndexOf(item));
    source->SetPelmo_MFDSensorEnable(inUse);
  }
}

void CAdvancedOptionsDlg::OnSensorLeft() { SetSensor(0, kLeftSensor); }
void CAdvancedOptionsDlg::OnSensorCenter() { SetSensor(1, kCenterSensor); }
void CAdvancedOptionsDlg::OnSensorRight() { SetSensor(2, kRightSensor); }

void CAdvancedOptionsDlg::OnIgnoreHoleEdit() { m_IgnoreHole.FromEdit(Millimetres()); }

void CAdvancedOptionsDlg::OnIgnoreHoleSpin(NMHDR* header, LRESULT* result) {
  m_IgnoreHole.FromSpin(Millimetres(), reinterpret_cast<NMUPDOWN*>(header));
  *result = 0;
}

void CAdvancedOptionsDlg::OnIgnoreBySizeEdit() { m_IgnoreBySize.FromEdit(Millimetres()); }

void CAdvancedOptionsDlg::OnIgnoreBySizeSpin(NMHDR* header, LRESULT* result) {
  m_IgnoreBySize.FromSpin(Millimetres(), reinterpret_cast<NMUPDOWN*>(header));
  *result = 0;
}

void CAdvancedOptionsDlg::OnUnitsChanged() {
  GetDataSource()->SetIUnits(static_cast<TW_UINT16>(m_Units.GetCurSel() == 1 ? TWUN_MILLIMETERS : TWUN_INCHES));
  RefreshPage();
}

void CAdvancedOptionsDlg::OnHandleScannerErrors() {
  GetDataSource()->SetPelmo_HandleScannerErrors(m_ScannerErrors.GetCheck() == BST_CHECKED);
  RefreshPage();
}

void CAdvancedOptionsDlg::OnHandleOutOfPaper() {
  GetDataSource()->SetPelmo_HandleOutOfPaper(m_OutOfPaper.GetCheck() == BST_CHECKED);
}
