// Program Properties (template 22): the bars shown, their icons, the top-level menu, the menu
// type, and the two fonts. The caller reads the values back after IDOK; a font chosen in the
// font dialog is written into the caller's LOGFONT at once, whatever ends the dialog.
#pragma once

#include "WynDialog.h"

class CWynProgramPropertiesDlg : public CWynDialog {
 public:
  // menuType 0 icons only, 1 text labels only, 2 both; iconSize 0 small, 1 large; topMenu 0
  // single-button, 1 full. The fonts stay the caller's and are changed in place.
  CWynProgramPropertiesDlg(CWynLng* lng, HFONT font, int menuType, int iconSize, int topMenu, BOOL menuBarShown,
                           BOOL toolBarShown, LOGFONTA* programFont, LOGFONTA* imageFont);

  BOOL OnInitDialog() override;
  const WhatsThisEntry* GetWhatsThisTable() const override;

  int m_nMenuType;
  int m_nIconSize;
  int m_nTopMenu;
  BOOL m_bMenuBar;
  BOOL m_bToolBar;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ChooseFontFor(LOGFONTA* font);

  LOGFONTA* m_pProgramFont;
  LOGFONTA* m_pImageFont;
};
