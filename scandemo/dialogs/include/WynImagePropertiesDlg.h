// Image Properties (template 25; resizable): the image's name, which OK writes to its result
// file, and the image property list of what the scan and the processing found. The dialog keeps
// its placement in the settings file ([WindowPos] "Prop"); without one it stands centred at the
// top of the work area and as high as it. It is never smaller than 280 x 280 pixels.
#pragma once

#include <memory>
#include <string>

#include "WynDialog.h"

class CWynPropList;

class CWynImagePropertiesDlg : public CWynDialog {
 public:
  static constexpr int kMinSize = 280;
  static constexpr int kNameLimit = 30;
  static constexpr int kNameSize = 260;
  static constexpr int kListTop = 50;
  static constexpr int kButtonGap = 10;  // each button's distance from the centre and from the bottom

  // `resultFile` is the image's ini file; `view` the owning view (the dialog's parent and the
  // target of the list's position marks); `settingsFile` the program's settings file.
  CWynImagePropertiesDlg(CWynLng* lng, HFONT font, LPCSTR resultFile, CWnd* view, LPCSTR settingsFile);
  ~CWynImagePropertiesDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  const WhatsThisEntry* GetWhatsThisTable() const override;
  CWynPropList* GetPropList() const { return m_pList.get(); }

 protected:
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void RestorePlacement();
  void SavePlacement();
  void Layout(int cx, int cy);

  std::string m_strResultFile;
  std::string m_strSettingsFile;
  CWnd* m_pView;
  std::unique_ptr<CWynPropList> m_pList;
};
