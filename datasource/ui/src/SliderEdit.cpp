#include "SliderEdit.h"

void CSliderEdit::Bind(CDataExchange* dx) {
  DDX_Control(dx, m_nSliderId, m_Slider);
  DDX_Control(dx, m_nEditId, m_Edit);
}

void CSliderEdit::ShowSlider(int minimum, int maximum, int tickFrequency, int position) {
  m_Slider.SetRange(minimum, maximum, TRUE);
  m_Slider.SetTicFreq(tickFrequency);
  MoveSlider(position);
}

void CSliderEdit::ShowInt(float minimum, float maximum, int value) {
  m_Edit.m_nDecimals = 0;
  m_Edit.m_fMin = minimum;
  m_Edit.m_fMax = maximum;
  m_Edit.SetIntValue(value, true);
}

void CSliderEdit::ShowFloat(float minimum, float maximum, BYTE decimals, float value) {
  m_Edit.m_nDecimals = decimals;
  m_Edit.m_fMin = minimum;
  m_Edit.m_fMax = maximum;
  m_Edit.SetFloatValue(value, true);
}

void CSliderEdit::MoveSlider(int position) {
  m_Slider.SetPos(position);
  // The slider keeps a position inside its range: that is the one shown.
  m_nShownPosition = m_Slider.GetPos();
}

void CSliderEdit::Enable(BOOL enable) {
  m_Slider.EnableWindow(enable);
  m_Edit.EnableWindow(enable);
}

BOOL CSliderEdit::IsEditEnabled() const { return m_Edit.IsWindowEnabled(); }

std::optional<int> CSliderEdit::TakeSliderMove() {
  const int position = m_Slider.GetPos();
  if (position == m_nShownPosition) return std::nullopt;
  m_nShownPosition = position;
  return position;
}

// The value is read first, which clamps it and shows it in the control's own format: text that
// differs from the committed text only in its form ("050" for "50") is no change.
std::optional<int> CSliderEdit::TakeEditInt() {
  const int value = m_Edit.GetIntValue();
  if (!m_Edit.CommitIfChanged()) return std::nullopt;
  return value;
}

std::optional<float> CSliderEdit::TakeEditFloat() {
  const float value = m_Edit.GetFloatValue();
  if (!m_Edit.CommitIfChanged()) return std::nullopt;
  return value;
}

BEGIN_MESSAGE_MAP(CSliderPage, CSettingsPage)
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_NOTIFY_RANGE(NM_RELEASEDCAPTURE, 0, 0xFFFF, OnReleasedCapture)
  ON_CONTROL_RANGE(EN_KILLFOCUS, 0, 0xFFFF, OnEditKillFocus)
END_MESSAGE_MAP()

void CSliderPage::DoDataExchange(CDataExchange* dx) {
  CSettingsPage::DoDataExchange(dx);
  for (CSliderEdit* pair : m_Pairs) pair->Bind(dx);
}

void CSliderPage::CommitEdits() {
  for (CSliderEdit* pair : m_Pairs)
    if (pair->IsEditEnabled()) OnEditChanged(*pair);
}

// A move by keys or the wheel ends with TB_ENDTRACK; so does a mouse move, before the mouse's
// NM_RELEASEDCAPTURE, which then finds nothing new. Up-down controls end with the same code and
// are no slider of a pair.
void CSliderPage::OnVScroll(UINT code, UINT, CScrollBar* bar) {
  if (code == TB_ENDTRACK && bar != nullptr) SliderEnded(bar->GetSafeHwnd());
}

void CSliderPage::OnHScroll(UINT code, UINT, CScrollBar* bar) {
  if (code == TB_ENDTRACK && bar != nullptr) SliderEnded(bar->GetSafeHwnd());
}

void CSliderPage::OnReleasedCapture(UINT, NMHDR* notify, LRESULT* result) {
  *result = 0;
  if (notify != nullptr) SliderEnded(notify->hwndFrom);
}

void CSliderPage::SliderEnded(HWND slider) {
  for (CSliderEdit* pair : m_Pairs) {
    if (pair->m_Slider.GetSafeHwnd() != slider || slider == nullptr) continue;
    if (std::optional<int> position = pair->TakeSliderMove()) OnSliderMoved(*pair, *position);
    return;
  }
}

void CSliderPage::OnEditKillFocus(UINT id) {
  for (CSliderEdit* pair : m_Pairs)
    if (pair->EditId() == static_cast<int>(id)) {
      OnEditChanged(*pair);
      return;
    }
}
