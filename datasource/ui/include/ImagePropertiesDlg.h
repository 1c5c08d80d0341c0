// The image properties page: brightness, contrast, gamma and the other image adjustments of the
// current scan window and of its camera side. A window in auto colour detection shows two tabs:
// the first edits its colour image, the second the black-and-white image made beside it.
#pragma once

#include <cstdint>

#include "DataSource/CorvaneValues.h"
#include "SliderEdit.h"
#include "afx/afxcmn.h"
#include "afx/afxctl.h"
#include "win32/modules.h"

class CImagePropertiesDlg : public CSliderPage {
 public:
  enum { IDD = 10043, IDB_TABS = 168 };
  static const afx::DialogTemplate& Template();
  explicit CImagePropertiesDlg(CSettingsDlg* settings);
  ~CImagePropertiesDlg() override;
  CImagePropertiesDlg(const CImagePropertiesDlg&) = delete;
  CImagePropertiesDlg& operator=(const CImagePropertiesDlg&) = delete;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  // Enter is swallowed here: it never starts the scan from this page.
  BOOL PreTranslateMessage(MSG* msg) override;
  void RefreshPage() override;
  void CommitEdits() override;

 protected:
  void OnSliderMoved(CSliderEdit& pair, int position) override;
  void OnEditChanged(CSliderEdit& pair) override;

  afx_msg void OnTabChanging(NMHDR* notify, LRESULT* result);
  afx_msg void OnTabChanged(NMHDR* notify, LRESULT* result);
  afx_msg void OnAutoBright();
  afx_msg void OnNegative();
  afx_msg void OnDropout();
  afx_msg void OnQuality();
  afx_msg void OnSubSampling();
  afx_msg void OnQualityValue();
  afx_msg void OnCameraMode(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  // The selection as the last refresh read it.
  bool IsSub() const;
  std::uint8_t CameraSide() const;
  bool SecondTab() const;
  // The pixel type whose brightness and contrast the page edits: black and white on the second
  // tab, else the selected window's own.
  TW_UINT32 TonePixelType() const;
  void ShowTone(CSliderEdit& pair, const Corvane::CTWAINRange& range);
  void StoreTone(CSliderEdit& pair, float value);
  void StoreGamma(float gamma);
  void ShowGamma(float gamma);
  void EnableAfterAutoBright();

  CImageList* m_pTabImages = nullptr;
  CTabCtrl m_Tabs;
  CSliderEdit m_Brightness{1006, 1004};
  CSliderEdit m_Contrast{1009, 1011};
  CSliderEdit m_Gamma{1010, 1024};
  CNumEdit m_QualityValue;
  CButton m_AutoBright;
  CButton m_Negative;
  CComboBox m_Dropout;
  CComboBox m_Quality;
  CComboBox m_SubSampling;
  CSpinButtonCtrl m_QualitySpin;
  // The window whose values the last refresh showed, and its pixel type.
  std::uint8_t m_nWindow = 0;
  TW_UINT16 m_nPixelType = 0;
  float m_fGammaMin = 0.0f;
  float m_fGammaMax = 0.0f;
  // The capability ranges behind brightness and contrast: a display step turned back into a
  // value never leaves them.
  float m_fToneMin[2] = {-1000.0f, -1000.0f};
  float m_fToneMax[2] = {1000.0f, 1000.0f};
};

// Bitmap 168: the two 16-pixel tab pictures (colour image, black-and-white image) on the mask
// colour 0xFEFEFE, as a resource of the data source's module.
win32::ResourceEntry TabImagesResource();
