// The background page: the background saturation of the current scan window (off, black, white
// or automatic), snap to white, and the background colour sensitivity.
#pragma once

#include "SliderEdit.h"

class CBackgroundDlg : public CSliderPage {
 public:
  enum { IDD = 10047 };
  static const afx::DialogTemplate& Template();
  explicit CBackgroundDlg(CSettingsDlg* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void RefreshPage() override;

 protected:
  void OnSliderMoved(CSliderEdit& pair, int position) override;
  void OnEditChanged(CSliderEdit& pair) override;
  afx_msg void OnMode(UINT id);
  afx_msg void OnSnapToWhite();
  DECLARE_MESSAGE_MAP()

 private:
  void Store(int value);

  CSliderEdit m_Sensitivity{1051, 1058};
  CButton m_SnapToWhite;
};
