// Program Properties: bars, icons, menus and fonts.
#include "WynProgramPropertiesDlg.h"

#include "WynUtil.h"
#include "afx/commdlg.h"

namespace {

constexpr WhatsThisEntry kWhatsThis[] = {
    {IDOK, 853}, {IDCANCEL, 894}, {IDC_PROG_TOOL_BAR, 882}, {IDC_PROG_MENU_BAR, 883},
    {IDC_PROG_ICONS_SMALL, 885}, {IDC_PROG_ICONS_LARGE, 886}, {IDC_PROG_TOP_SINGLE, 888}, {IDC_PROG_TOP_FULL, 889},
    {IDC_PROG_ICONS_ONLY, 890}, {IDC_PROG_TEXT_ONLY, 891}, {IDC_PROG_ICONS_TEXT, 892}, {IDC_PROG_FONT, 895},
    {IDC_PROG_IMAGE_FONT, 896}, {0, 0},
};

// The structure's size as the program has always passed it.
constexpr DWORD kChooseFontSize = 60;

}  // namespace

CWynProgramPropertiesDlg::CWynProgramPropertiesDlg(CWynLng* lng, HFONT font, int menuType, int iconSize, int topMenu,
                                                   BOOL menuBarShown, BOOL toolBarShown, LOGFONTA* programFont,
                                                   LOGFONTA* imageFont)
    : CWynDialog(lng, font, IDD_PROGRAM_PROPERTIES, nullptr),
      m_nMenuType(menuType),
      m_nIconSize(iconSize),
      m_nTopMenu(topMenu),
      m_bMenuBar(menuBarShown),
      m_bToolBar(toolBarShown),
      m_pProgramFont(programFont),
      m_pImageFont(imageFont) {}

const WhatsThisEntry* CWynProgramPropertiesDlg::GetWhatsThisTable() const { return kWhatsThis; }

BOOL CWynProgramPropertiesDlg::OnInitDialog() {
  CWynDialog::OnInitDialog();
  CheckDlgButton(IDC_PROG_TOOL_BAR, m_bToolBar ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PROG_MENU_BAR, m_bMenuBar ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_PROG_ICONS_SMALL + m_nIconSize, BST_CHECKED);
  CheckDlgButton(IDC_PROG_TOP_SINGLE + m_nTopMenu, BST_CHECKED);
  CheckDlgButton(IDC_PROG_ICONS_ONLY + m_nMenuType, BST_CHECKED);
  return TRUE;
}

void CWynProgramPropertiesDlg::ChooseFontFor(LOGFONTA* font) {
  if (font == nullptr) return;
  CHOOSEFONTA choose{};
  choose.lStructSize = kChooseFontSize;
  choose.hwndOwner = m_hWnd;
  choose.lpLogFont = font;
  choose.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  ::ChooseFontA(&choose);
}

BOOL CWynProgramPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDOK:
      m_bToolBar = IsButtonOn(m_hWnd, IDC_PROG_TOOL_BAR);
      m_bMenuBar = IsButtonOn(m_hWnd, IDC_PROG_MENU_BAR);
      m_nIconSize = GetSelectedRadio(m_hWnd, IDC_PROG_ICONS_SMALL, 2);
      m_nTopMenu = GetSelectedRadio(m_hWnd, IDC_PROG_TOP_SINGLE, 2);
      m_nMenuType = GetSelectedRadio(m_hWnd, IDC_PROG_ICONS_ONLY, 3);
      EndDialog(IDOK);
      return TRUE;
    case IDC_PROG_FONT:
      ChooseFontFor(m_pProgramFont);
      break;
    case IDC_PROG_IMAGE_FONT:
      ChooseFontFor(m_pImageFont);
      break;
    default:
      break;
  }
  return CWynDialog::OnCommand(wParam, lParam);
}
