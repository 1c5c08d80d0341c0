// Magnifier Properties (template 23): the magnification (100, 150, 200 or 250 %) and the corner
// value 0 to 4 of the track bar; the magnifier is square only at 4. The caller reads the values
// back after IDOK.
#pragma once

#include "WynDialog.h"

class CWynMagnifierPropertiesDlg : public CWynDialog {
 public:
  CWynMagnifierPropertiesDlg(CWynLng* lng, HFONT font, int magnification, int corner, BOOL square);
  ~CWynMagnifierPropertiesDlg() override;

  BOOL OnInitDialog() override;
  const WhatsThisEntry* GetWhatsThisTable() const override;
  HBITMAP GetPicture(int i) const { return m_hPictures[i]; }

  int m_nMagnification;
  int m_nCorner;
  BOOL m_bSquare;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnSysColorChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void FreePictures();
  HBITMAP m_hPictures[2] = {};
};
