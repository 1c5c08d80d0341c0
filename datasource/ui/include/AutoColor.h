// The auto colour detection page of the current scan window: how readily colour content is
// detected, the detection of small colour objects and the suppression of colour background.
#pragma once

#include "SliderEdit.h"

class CAutoColor : public CSliderPage {
 public:
  enum { IDD = 144 };
  static const afx::DialogTemplate& Template();
  explicit CAutoColor(CSettingsDlg* settings);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void RefreshPage() override;

 protected:
  void OnSliderMoved(CSliderEdit& pair, int position) override;
  void OnEditChanged(CSliderEdit& pair) override;
  afx_msg void OnSmallObjects();
  afx_msg void OnSuppression();
  DECLARE_MESSAGE_MAP()

 private:
  // Small colour objects or colour suppression on or off for the current window.
  void SwitchFeature(bool smallObjects, bool on);
  // The row's value into its capability for the current window.
  void Store(CSliderEdit& pair, int value);

  CSliderEdit m_Content{1012, 1026};
  CSliderEdit m_SmallObjects{1050, 1057};
  CSliderEdit m_Suppression{1052, 1025};
  CButton m_SmallObjectsEnable;
  CButton m_SuppressionEnable;
};
