// Magnifier Properties: magnification, corner and the two lens pictures at the track bar's ends.
#include "WynMagnifierPropertiesDlg.h"

#include "WynUtil.h"
#include "afx/commctrl.h"

namespace {

constexpr WhatsThisEntry kWhatsThis[] = {
    {IDOK, 853}, {IDCANCEL, 894}, {IDC_MAG_100, 898}, {IDC_MAG_150, 899}, {IDC_MAG_200, 900}, {IDC_MAG_250, 901},
    {IDC_MAG_CORNER, 903}, {0, 0},
};
constexpr int kLastCorner = 4;  // the square magnifier

}  // namespace

BEGIN_MESSAGE_MAP(CWynMagnifierPropertiesDlg, CWynDialog)
  ON_WM_SYSCOLORCHANGE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CWynMagnifierPropertiesDlg::CWynMagnifierPropertiesDlg(CWynLng* lng, HFONT font, int magnification, int corner,
                                                       BOOL square)
    : CWynDialog(lng, font, IDD_MAGNIFIER_PROPERTIES, nullptr),
      m_nMagnification(magnification),
      m_nCorner(corner),
      m_bSquare(square) {}

CWynMagnifierPropertiesDlg::~CWynMagnifierPropertiesDlg() { FreePictures(); }

const WhatsThisEntry* CWynMagnifierPropertiesDlg::GetWhatsThisTable() const { return kWhatsThis; }

void CWynMagnifierPropertiesDlg::FreePictures() {
  for (HBITMAP& picture : m_hPictures) DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&picture));
}

BOOL CWynMagnifierPropertiesDlg::OnInitDialog() {
  CWynDialog::OnInitDialog();
  SendMessage(WM_SYSCOLORCHANGE, 0, 0);
  CheckDlgButton(IDC_MAG_100 + m_nMagnification, BST_CHECKED);
  SendDlgItemMessage(IDC_MAG_CORNER, TBM_SETRANGE, FALSE, MAKELONG(0, kLastCorner));
  SendDlgItemMessage(IDC_MAG_CORNER, TBM_SETPOS, TRUE, m_nCorner);
  return TRUE;
}

void CWynMagnifierPropertiesDlg::OnSysColorChange() {
  Default();
  for (int i = 0; i < 2; ++i) {
    DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hPictures[i]));
    COLORMAP map{kMagnifierBackground, ::GetSysColor(COLOR_BTNFACE)};
    m_hPictures[i] =
        ::CreateMappedBitmap(AfxGetResourceHandle(), static_cast<INT_PTR>(IDB_MAGNIFIER_SMALL) + i, 0, &map, 1);
    SendDlgItemMessage(i == 0 ? IDC_MAG_LEFT_PICTURE : IDC_MAG_RIGHT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP,
                       reinterpret_cast<LPARAM>(m_hPictures[i]));
  }
}

void CWynMagnifierPropertiesDlg::OnDestroy() {
  FreePictures();
  CWynDialog::OnDestroy();
}

BOOL CWynMagnifierPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDOK) {
    m_nMagnification = GetSelectedRadio(m_hWnd, IDC_MAG_100, 4);
    m_nCorner = static_cast<int>(SendDlgItemMessage(IDC_MAG_CORNER, TBM_GETPOS, 0, 0));
    m_bSquare = m_nCorner == kLastCorner;
    EndDialog(IDOK);
    return TRUE;
  }
  return CWynDialog::OnCommand(wParam, lParam);
}
