// The advanced options page: the scanner-wide document and feeder options (document type, large
// skew, multifeed detection with its sensors and size limit, the size below which holes are
// ignored), the measuring unit and the interactive error mode. Nothing here is per window.
#pragma once

#include "LengthField.h"
#include "SettingsPage.h"

class CAdvancedOptionsDlg : public CSettingsPage {
 public:
  enum { IDD = 10042 };
  static const afx::DialogTemplate& Template();
  explicit CAdvancedOptionsDlg(CSettingsDlg* settings);

  void RefreshPage() override;
  // The two lengths, where enabled, are stored as their edits leave them.
  void CommitEdits() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  afx_msg void OnDocModeChanged();
  afx_msg void OnLargeSkew();
  afx_msg void OnMultifeedOff();
  afx_msg void OnMultifeedNotify();
  afx_msg void OnMultifeedStop();
  afx_msg void OnSensorLeft();
  afx_msg void OnSensorCenter();
  afx_msg void OnSensorRight();
  afx_msg void OnIgnoreHoleEdit();
  afx_msg void OnIgnoreHoleSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnIgnoreBySizeEdit();
  afx_msg void OnIgnoreBySizeSpin(NMHDR* header, LRESULT* result);
  afx_msg void OnUnitsChanged();
  afx_msg void OnHandleScannerErrors();
  afx_msg void OnHandleOutOfPaper();
  DECLARE_MESSAGE_MAP()

 private:
  bool Millimetres();
  // Multifeed action 0 off, 1 notify, 2 stop: the radio of the action alone is checked, and the
  // size limit and the sensors are usable only while detection is on.
  void SetMultifeedAction(BYTE action);
  void EnableMultifeedControls(bool on);
  // Sensor 0 left, 1 center, 2 right in or out of the array of sensors in use.
  void SetSensor(BYTE sensor, int boxId);

  CComboBox m_DocMode;
  CComboBox m_Units;
  CButton m_LargeSkew, m_ScannerErrors, m_OutOfPaper;
  CButton m_Off, m_Notify, m_Stop;
  CButton m_Left, m_Center, m_Right;
  CStatic m_HoleRange, m_SizeRange;
  CLengthField m_IgnoreHole;
  CLengthField m_IgnoreBySize;
};
