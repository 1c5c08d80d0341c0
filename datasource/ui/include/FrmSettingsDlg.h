// The frame settings page: page size (with the custom page size dialog), resolution, colour mode,
// orientation, rotation, deskew, auto crop, overscan, manual feed, very long documents, dark
// background crop with its density, and the multistream switch of the current scan window. The
// page holds no settings: every control reads and writes a capability, and the page redraws
// itself from them whenever it is shown and after every change that can touch other controls.
#pragma once

#include <cstdint>
#include <string>

#include "SettingsPage.h"
#include "twain/twain.h"

class CFrmSettingsDlg : public CSettingsPage {
 public:
  enum { IDD = 146 };
  static const afx::DialogTemplate& Template();
  explicit CFrmSettingsDlg(CSettingsDlg* settings);

  // Control ids.
  enum : int {
    kPageSize = 1003,
    kResolution = 1055,
    kColorMode = 1007,
    kOrientation = 1006,
    kRotation = 1054,
    kDeskew = 1016,
    kAutoCrop = 1017,
    kOverscan = 1072,
    kMultistream = 1001,
    kManualFeed = 1014,
    kVeryLong = 1018,
    kDarkCrop = 1019,
    kDensity = 1103,
    kDensityLabel = 1104,
    kDarkLabel = 1106,
    kDarkestLabel = 1107,
  };

  // The page size codes in the order they are offered, each with the string id of its label.
  struct PageSizeName {
    TW_UINT16 code;
    UINT textId;
  };
  static const PageSizeName kPageSizes[55];
  // The label of a page size code; empty for a code the table does not name.
  static std::string PageSizeLabel(TW_UINT16 code);

  CComboBox m_PageSize;
  CComboBox m_Rotation;
  CComboBox m_Orientation;
  CComboBox m_Resolution;
  CComboBox m_ColorMode;
  CButton m_Deskew;
  CButton m_Overscan;
  CButton m_AutoCrop;
  CButton m_Multistream;
  CButton m_ManualFeed;
  CButton m_VeryLong;
  CButton m_DarkCrop;
  CSliderCtrl m_Density;

  void RefreshPage() override;
  void DoDataExchange(CDataExchange* dx) override;

 protected:
  afx_msg void OnSelChangePageSize();
  afx_msg void OnSelChangeResolution();
  afx_msg void OnSelChangeColorMode();
  afx_msg void OnSelChangeOrientation();
  afx_msg void OnSelChangeRotation();
  afx_msg void OnDeskew();
  afx_msg void OnAutoCrop();
  afx_msg void OnOverscan();
  afx_msg void OnManualFeed();
  afx_msg void OnVeryLong();
  afx_msg void OnDarkCrop();
  afx_msg void OnMultistream();
  afx_msg void OnDensityReleased(NMHDR* notify, LRESULT* result);
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  // Runs a capability write. A value the capability refuses is traced and the page refreshes, so
  // that it shows what the capability holds; false then.
  template <class Write>
  bool Store(const char* what, Write write);
  // The custom size label of a frame in the current units, and its offset tip.
  std::string CustomSizeLabel(const TW_FRAME& frame);
  std::string CustomOffsetTip(const TW_FRAME& frame);
  void SetPageSizeTip(const std::string& text);
  void RemovePageSizeTip();
  // The selected page size item becomes "Custom" again (at the end of the list); returns the
  // index of the item that was at `keep` before.
  int ResetSelectedToCustom(int keep);
  // Replaces the item at `index` by the text with data 0 and selects it.
  void ReplacePageSizeItem(int index, const std::string& text);
  // The colour mode's tree items of one window item id by the window's own settings.
  void ShowColourItems(std::uint8_t itemId, bool saturation, bool autoColour);
  bool IsMetric();
  bool IsDuplex();
  std::uint8_t FirstExtraWindow();
  bool AnyExtraWindowOn();
  // The state image of the tree item of a window item id (0 when it has none).
  int WindowItemImage(std::uint8_t itemId);

  // The window table index the page reads and writes: the current one, or that of the front
  // window when a back window uses its front window's settings.
  TW_UINT32 m_nWindow = 0;
  bool m_bRefreshing = false;
};
