#include "PaperSizeDlg.h"

#include <cstdio>
#include <string>

#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/dialogs.h"

namespace {

// Texts of the string table.
constexpr UINT kMillimetres = 374;
constexpr UINT kInches = 375;
constexpr UINT kWidthTooLargeMm = 376;
constexpr UINT kRangeInches = 379;
constexpr UINT kRangeMm = 380;
constexpr UINT kWidthTooLargeInches = 381;
constexpr UINT kHeightTooLargeInches = 382;
constexpr UINT kHeightTooLargeMm = 383;
constexpr UINT kErrorCaption = 10033;

template <class... Args>
std::string Format(const std::string& format, Args... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), args...);
  return text;
}

}  // namespace

// Creatable by its class name; the class library names no run-time class for its dialog class.
IMPLEMENT_DYNCREATE(CPaperSizeDlg, CObject)

const afx::DialogTemplate& CPaperSizeDlg::Template() {
  constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
  constexpr DWORD kSpin = UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
  static const afx::DialogTemplate t{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK,
      .cx = 177,
      .cy = 127,
      .caption = u"Custom Page Size Settings",
      .fontFace = u"MS Shell Dlg",
      .pointSize = 8,
      .items = {
          {u"Button", u"Size", -1, BS_GROUPBOX, 7, 5, 163, 46},
          {u"Static", u"Width:", -1, SS_LEFT, 16, 20, 36, 8},
          {u"Edit", u"", kWidth, kEdit, 56, 18, 54, 12},
          {u"msctls_updown32", u"", kWidthSpin, kSpin, 110, 18, 10, 12},
          {u"Static", u"", kWidthUnit, SS_LEFT, 116, 20, 48, 8},
          {u"Static", u"Height:", -1, SS_LEFT, 16, 35, 36, 8},
          {u"Edit", u"", kHeight, kEdit, 56, 33, 54, 12},
          {u"msctls_updown32", u"", kHeightSpin, kSpin, 110, 33, 10, 12},
          {u"Static", u"", kHeightUnit, SS_LEFT, 116, 35, 48, 8},
          {u"Button", u"Offset", -1, BS_GROUPBOX, 7, 55, 163, 46},
          {u"Static", u"Left:", -1, SS_LEFT, 16, 70, 36, 8},
          {u"Edit", u"", kLeft, kEdit, 56, 68, 54, 12},
          {u"msctls_updown32", u"", kLeftSpin, kSpin, 110, 68, 10, 12},
          {u"Static", u"", kLeftUnit, SS_LEFT, 116, 70, 48, 8},
          {u"Static", u"Top:", -1, SS_LEFT, 16, 85, 36, 8},
          {u"Edit", u"", kTop, kEdit, 56, 83, 54, 12},
          {u"msctls_updown32", u"", kTopSpin, kSpin, 110, 83, 10, 12},
          {u"Static", u"", kTopUnit, SS_LEFT, 116, 85, 48, 8},
          {u"Button", u"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 66, 107, 50, 14},
          {u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 120, 107, 50, 14},
      }};
  return t;
}

BEGIN_MESSAGE_MAP(CPaperSizeDlg, CDialog)
  ON_NOTIFY(UDN_DELTAPOS, kWidthSpin, OnDeltaPosWidth)
  ON_NOTIFY(UDN_DELTAPOS, kHeightSpin, OnDeltaPosHeight)
  ON_NOTIFY(UDN_DELTAPOS, kLeftSpin, OnDeltaPosLeft)
  ON_NOTIFY(UDN_DELTAPOS, kTopSpin, OnDeltaPosTop)
  ON_EN_KILLFOCUS(kWidth, OnKillFocusWidth)
  ON_EN_KILLFOCUS(kHeight, OnKillFocusHeight)
  ON_EN_KILLFOCUS(kLeft, OnKillFocusLeft)
  ON_EN_KILLFOCUS(kTop, OnKillFocusTop)
END_MESSAGE_MAP()

CPaperSizeDlg::CPaperSizeDlg(CSettingsDlg* settings)
    : CDialog(IDD, settings), m_pSettingsDlg(settings) {}

CPaperSizeDlg::~CPaperSizeDlg() { delete m_pToolTip; }

void CPaperSizeDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kWidth, m_Width);
  DDX_Control(dx, kHeight, m_Height);
  DDX_Control(dx, kLeft, m_Left);
  DDX_Control(dx, kTop, m_Top);
  DDX_Control(dx, kWidthSpin, m_WidthSpin);
  DDX_Control(dx, kHeightSpin, m_HeightSpin);
  DDX_Control(dx, kLeftSpin, m_LeftSpin);
  DDX_Control(dx, kTopSpin, m_TopSpin);
}

void CPaperSizeDlg::SetUpEdit(CNumEdit& edit, CSpinButtonCtrl& spin, float value, float minimum, float maximum) {
  if (m_bMetric) {
    edit.m_nDecimals = 0;
    edit.m_fMin = static_cast<float>(static_cast<int>(minimum));
    edit.m_fMax = static_cast<float>(static_cast<int>(maximum));
  } else {
    edit.m_nDecimals = 2;
    edit.m_fMin = minimum;
    edit.m_fMax = maximum;
  }
  edit.SetFloatValue(value, false);
  spin.SetRange32(static_cast<int>(edit.m_fMin), static_cast<int>(edit.m_fMax));
}

BOOL CPaperSizeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableDialogTexture(m_hWnd);

  const std::string unit = LoadResString(m_bMetric ? kMillimetres : kInches);
  for (int id : {kWidthUnit, kHeightUnit, kLeftUnit, kTopUnit}) SetDlgItemText(id, unit.c_str());

  SetUpEdit(m_Width, m_WidthSpin, m_fWidth, m_fMinWidth, m_fMaxWidth);
  SetUpEdit(m_Height, m_HeightSpin, m_fHeight, m_fMinHeight, m_fMaxHeight);
  SetUpEdit(m_Left, m_LeftSpin, m_fLeft, 0.0f, m_fMaxWidth);
  SetUpEdit(m_Top, m_TopSpin, m_fTop, 0.0f, m_fMaxHeight);

  m_pToolTip = new CToolTipCtrl;
  if (!m_pToolTip->Create(this)) {
    delete m_pToolTip;
    m_pToolTip = nullptr;
    return TRUE;
  }
  m_pToolTip->Activate(TRUE);
  const std::string range = LoadFormatString(m_bMetric ? kRangeMm : kRangeInches);
  for (CNumEdit* edit : {&m_Width, &m_Height, &m_Left, &m_Top}) {
    const std::string tip = m_bMetric ? Format(range, static_cast<int>(edit->m_fMin), static_cast<int>(edit->m_fMax))
                                      : Format(range, static_cast<double>(edit->m_fMin), static_cast<double>(edit->m_fMax));
    m_pToolTip->AddTool(edit, tip.c_str());
  }
  return TRUE;
}

BOOL CPaperSizeDlg::PreTranslateMessage(MSG* msg) {
  if (m_pToolTip != nullptr && m_pToolTip->GetSafeHwnd() != nullptr) m_pToolTip->RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

bool CPaperSizeDlg::UnitsAreMillimetres() const {
  if (m_pSettingsDlg == nullptr || m_pSettingsDlg->m_pDataSource == nullptr) return m_bMetric;
  return m_pSettingsDlg->m_pDataSource->GetCurrentIUnits() == TWUN_MILLIMETERS;
}

float CPaperSizeDlg::ReadEdit(CNumEdit& edit) {
  return UnitsAreMillimetres() ? static_cast<float>(edit.GetIntValue()) : edit.GetFloatValue();
}

int CPaperSizeDlg::SpinPosition(CNumEdit& edit) {
  return UnitsAreMillimetres() ? edit.GetIntValue() : static_cast<int>(edit.GetFloatValue() * 10 + 0.5f);
}

// One click moves the value by 1 mm or a tenth of the unit, starting from what the edit shows.
void CPaperSizeDlg::Step(CNumEdit& edit, CSpinButtonCtrl& spin, NMHDR* notify, LRESULT* result) {
  auto* step = reinterpret_cast<NMUPDOWN*>(notify);
  if (step->iDelta != 0) {
    const bool mm = UnitsAreMillimetres();
    const int position = SpinPosition(edit);
    step->iPos = position;
    spin.SetPos32(position);
    const int next = position + step->iDelta;
    edit.SetFloatValue(mm ? static_cast<float>(next) : static_cast<float>(next) / 10.0f, false);
  }
  *result = 0;
}

void CPaperSizeDlg::LeaveEdit(CNumEdit& edit, CSpinButtonCtrl& spin) { spin.SetPos(SpinPosition(edit)); }

void CPaperSizeDlg::OnDeltaPosWidth(NMHDR* notify, LRESULT* result) { Step(m_Width, m_WidthSpin, notify, result); }
void CPaperSizeDlg::OnDeltaPosHeight(NMHDR* notify, LRESULT* result) { Step(m_Height, m_HeightSpin, notify, result); }
void CPaperSizeDlg::OnDeltaPosLeft(NMHDR* notify, LRESULT* result) { Step(m_Left, m_LeftSpin, notify, result); }
void CPaperSizeDlg::OnDeltaPosTop(NMHDR* notify, LRESULT* result) { Step(m_Top, m_TopSpin, notify, result); }
void CPaperSizeDlg::OnKillFocusWidth() { LeaveEdit(m_Width, m_WidthSpin); }
void CPaperSizeDlg::OnKillFocusHeight() { LeaveEdit(m_Height, m_HeightSpin); }
void CPaperSizeDlg::OnKillFocusLeft() { LeaveEdit(m_Left, m_LeftSpin); }
void CPaperSizeDlg::OnKillFocusTop() { LeaveEdit(m_Top, m_TopSpin); }

void CPaperSizeDlg::OnOK() {
  const bool mm = UnitsAreMillimetres();
  m_fWidth = ReadEdit(m_Width);
  m_fHeight = ReadEdit(m_Height);
  m_fLeft = ReadEdit(m_Left);
  m_fTop = ReadEdit(m_Top);
  const std::string caption = LoadResString(kErrorCaption);
  if (m_fMaxWidth < m_fLeft + m_fWidth) {
    const std::string text = mm ? Format(LoadFormatString(kWidthTooLargeMm), static_cast<int>(m_fMaxWidth))
                                : Format(LoadFormatString(kWidthTooLargeInches), static_cast<double>(m_fMaxWidth));
    MessageBox(text.c_str(), caption.c_str(), MB_OK);
    return;
  }
  if (m_fMaxHeight < m_fTop + m_fHeight) {
    const std::string text = mm ? Format(LoadFormatString(kHeightTooLargeMm), static_cast<int>(m_fMaxHeight))
                                : Format(LoadFormatString(kHeightTooLargeInches), static_cast<double>(m_fMaxHeight));
    MessageBox(text.c_str(), caption.c_str(), MB_OK);
    return;
  }
  CDialog::OnOK();
}
