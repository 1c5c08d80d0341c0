// A slider paired with a numeric edit that shows the same value: the brightness, contrast and
// gamma controls of the image page and the sensitivities of the colour and background pages.
// A vertical slider holds the negated value, so that its top end is the largest.
//
// The pair remembers the slider position and the edit text it last showed or stored. A change
// is taken once, when the user made it: a slider that the mouse let go of, or that a key or the
// mouse wheel moved, gives its new position once; an edit whose text the user changed gives its
// clamped value once. Showing a page and leaving it therefore writes nothing back, and a value
// that the scale cannot show exactly (a brightness between two display steps, a gamma with a
// second decimal) stays as it was until the user changes it.
#pragma once

#include <optional>
#include <vector>

#include "DataSource/CorvaneExceptions.h"
#include "NumEdit.h"
#include "SettingsPage.h"
#include "afx/afxcmn.h"

class CSliderEdit {
 public:
  CSliderEdit(int sliderId, int editId) : m_nSliderId(sliderId), m_nEditId(editId) {}
  CSliderEdit(const CSliderEdit&) = delete;
  CSliderEdit& operator=(const CSliderEdit&) = delete;

  CSliderCtrl m_Slider;
  CNumEdit m_Edit;
  int SliderId() const { return m_nSliderId; }
  int EditId() const { return m_nEditId; }

  void Bind(CDataExchange* dx);
  // The slider's range, tick frequency and position, and the edit's range, decimals and value as
  // the page shows them from the capability; the value becomes the committed one.
  void ShowSlider(int minimum, int maximum, int tickFrequency, int position);
  void ShowInt(float minimum, float maximum, int value);
  void ShowFloat(float minimum, float maximum, BYTE decimals, float value);
  // The edit shows (and commits) a value that was just stored from the slider.
  void ShowIntStored(int value) { m_Edit.SetIntValue(value, true); }
  void ShowFloatStored(float value) { m_Edit.SetFloatValue(value, true); }
  // The slider moves to a value that was just stored from the edit.
  void MoveSlider(int position);
  void Enable(BOOL enable);
  BOOL IsEditEnabled() const;

  // The slider's position when the user moved it since it was last shown or taken.
  std::optional<int> TakeSliderMove();
  // The edit's value, clamped into its range and shown so, when the user changed its text since
  // it was last shown or taken.
  std::optional<int> TakeEditInt();
  std::optional<float> TakeEditFloat();

 private:
  int m_nSliderId;
  int m_nEditId;
  int m_nShownPosition = 0;
};

// A settings page with slider and edit pairs: the end of every slider move (mouse, keys or wheel)
// and every edit that loses the focus reach the page's handlers through the pair, and hiding the
// page commits the enabled edits.
class CSliderPage : public CSettingsPage {
 public:
  using CSettingsPage::CSettingsPage;
  void DoDataExchange(CDataExchange* dx) override;
  void CommitEdits() override;

 protected:
  // The page's pairs, registered in its constructor.
  void AddPair(CSliderEdit& pair) { m_Pairs.push_back(&pair); }
  // Runs a setter; a value the capability refuses (a framework exception) leaves it as it was,
  // and an adjusted value stands. False when it was refused.
  template <class Set>
  static bool TrySet(Set&& set) {
    try {
      set();
    } catch (const Corvane::CTWAINCheckStatusException&) {
    } catch (const Corvane::CTWAINException&) {
      return false;
    }
    return true;
  }
  // The user moved the pair's slider to `position` / changed its edit.
  virtual void OnSliderMoved(CSliderEdit& pair, int position) = 0;
  virtual void OnEditChanged(CSliderEdit& pair) = 0;

  afx_msg void OnVScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnReleasedCapture(UINT id, NMHDR* notify, LRESULT* result);
  afx_msg void OnEditKillFocus(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  void SliderEnded(HWND slider);
  std::vector<CSliderEdit*> m_Pairs;
};
