// Go to Image (template 24): asks for an image number from 1 to the number of images; a number
// outside that range is refused with a message and the dialog stays open.
#pragma once

#include "WynDialog.h"

class CWynGoToImageDlg : public CWynDialog {
 public:
  CWynGoToImageDlg(CWynLng* lng, HFONT font, DWORD imageCount);

  BOOL OnInitDialog() override;
  const WhatsThisEntry* GetWhatsThisTable() const override;

  // The number chosen; -1 until OK was accepted.
  int m_nImage = -1;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  DWORD m_dwCount;
};
