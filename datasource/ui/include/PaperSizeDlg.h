// The custom page size dialog: the width, height and offset of the current scan window's page,
// typed or stepped within the caller's limits, in the caller's units (whole millimetres when they
// are millimetres, two decimals otherwise). The caller fills the values and limits, runs it
// modally and reads the values back after OK; Cancel leaves them as the caller set them.
#pragma once

#include "NumEdit.h"
#include "Themed.h"
#include "afx/afxcmn.h"
#include "afx/afxdlg.h"

class CSettingsDlg;

class CPaperSizeDlg : public CDialog, public CThemed {
  DECLARE_DYNCREATE(CPaperSizeDlg)

 public:
  enum { IDD = 134 };
  static const afx::DialogTemplate& Template();
  explicit CPaperSizeDlg(CSettingsDlg* settings = nullptr);
  ~CPaperSizeDlg() override;
  CPaperSizeDlg(const CPaperSizeDlg&) = delete;
  CPaperSizeDlg& operator=(const CPaperSizeDlg&) = delete;

  // Control ids: the edits, their spin controls and unit labels.
  enum : int {
    kWidth = 1039,
    kHeight = 1041,
    kLeft = 1010,
    kTop = 1014,
    kWidthSpin = 1012,
    kHeightSpin = 1016,
    kLeftSpin = 1011,
    kTopSpin = 1015,
    kWidthUnit = 1095,
    kHeightUnit = 1124,
    kLeftUnit = 1096,
    kTopUnit = 1097,
  };

  // The values, set by the caller and read back after OK.
  float m_fWidth = 1.7f;
  float m_fHeight = 2.5f;
  float m_fLeft = 0.0f;
  float m_fTop = 0.0f;
  // The limits, set by the caller.
  float m_fMinWidth = 1.7f;
  float m_fMinHeight = 2.5f;
  float m_fMaxWidth = 12.25f;
  float m_fMaxHeight = 40.0f;
  // The caller's units are millimetres.
  bool m_bMetric = false;

  CNumEdit m_Width;
  CNumEdit m_Height;
  CNumEdit m_Left;
  CNumEdit m_Top;
  CSpinButtonCtrl m_WidthSpin;
  CSpinButtonCtrl m_HeightSpin;
  CSpinButtonCtrl m_LeftSpin;
  CSpinButtonCtrl m_TopSpin;
  // Null when the tool tip could not be made: the dialog then works without tips.
  CToolTipCtrl* m_pToolTip = nullptr;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;

 protected:
  afx_msg void OnDeltaPosWidth(NMHDR* notify, LRESULT* result);
  afx_msg void OnDeltaPosHeight(NMHDR* notify, LRESULT* result);
  afx_msg void OnDeltaPosLeft(NMHDR* notify, LRESULT* result);
  afx_msg void OnDeltaPosTop(NMHDR* notify, LRESULT* result);
  afx_msg void OnKillFocusWidth();
  afx_msg void OnKillFocusHeight();
  afx_msg void OnKillFocusLeft();
  afx_msg void OnKillFocusTop();
  DECLARE_MESSAGE_MAP()

 private:
  // The data source's current units are millimetres (the handlers count whole millimetres then,
  // tenths otherwise).
  bool UnitsAreMillimetres() const;
  // The edit's value as the handlers count it: whole millimetres, or the value in the unit.
  float ReadEdit(CNumEdit& edit);
  // The spin control's position for what the edit shows (clamped and shown again): whole
  // millimetres, or tenths of the unit.
  int SpinPosition(CNumEdit& edit);
  void Step(CNumEdit& edit, CSpinButtonCtrl& spin, NMHDR* notify, LRESULT* result);
  void LeaveEdit(CNumEdit& edit, CSpinButtonCtrl& spin);
  void SetUpEdit(CNumEdit& edit, CSpinButtonCtrl& spin, float value, float minimum, float maximum);

  CSettingsDlg* m_pSettingsDlg;
};
