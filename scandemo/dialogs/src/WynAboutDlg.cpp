// The About box: logo, link and versions.
#include "WynAboutDlg.h"

#include <cstring>

#include "WynUtil.h"

namespace {

constexpr WhatsThisEntry kWhatsThis[] = {
    {IDOK, 853}, {IDCANCEL, 894}, {IDC_ABOUT_LINK, 857}, {IDC_ABOUT_PRODUCT_VERSION, 863},
    {IDC_ABOUT_FILE_VERSION, 863}, {IDC_ABOUT_SCAN_VERSION, 863}, {IDC_ABOUT_VIEW_VERSION, 863},
    {IDC_ABOUT_PRINT_VERSION, 863}, {IDC_ABOUT_IMGP_VERSION, 863}, {IDC_ABOUT_FORM_VERSION, 863}, {0, 0},
};

constexpr int kVersionControls[5] = {IDC_ABOUT_SCAN_VERSION, IDC_ABOUT_VIEW_VERSION, IDC_ABOUT_PRINT_VERSION,
                                     IDC_ABOUT_IMGP_VERSION, IDC_ABOUT_FORM_VERSION};

}  // namespace

BEGIN_MESSAGE_MAP(CWynAboutDlg, CWynDialog)
  ON_WM_DRAWITEM()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CWynAboutDlg::CWynAboutDlg(CWynLng* lng, HFONT font, LPCSTR scanVersion, LPCSTR viewVersion, LPCSTR printVersion,
                           LPCSTR imgpVersion, LPCSTR formVersion)
    : CWynDialog(lng, font, IDD_ABOUT, nullptr) {
  const LPCSTR versions[5] = {scanVersion, viewVersion, printVersion, imgpVersion, formVersion};
  for (int i = 0; i < 5; ++i) m_Versions[i] = versions[i] != nullptr ? versions[i] : "";
  LoadLogo();
  EnableToolTips(TRUE);
}

CWynAboutDlg::~CWynAboutDlg() { DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hLogo)); }

const WhatsThisEntry* CWynAboutDlg::GetWhatsThisTable() const { return kWhatsThis; }

void CWynAboutDlg::LoadLogo() {
  COLORMAP map{kLogoBackground, ::GetSysColor(COLOR_BTNFACE)};
  m_hLogo = ::CreateMappedBitmap(AfxGetResourceHandle(), IDB_ABOUT_LOGO, 0, &map, 1);
}

BOOL CWynAboutDlg::OnInitDialog() {
  CWynDialog::OnInitDialog();
  char link[MAX_PATH] = {};
  ::LoadStringA(AfxGetResourceHandle(), IDS_WEB_ADDRESS, link, sizeof link);
  m_Link.SetLink(link);
  m_Link.SubclassDlgItem(IDC_ABOUT_LINK, this);
  char program[MAX_PATH] = {}, product[64], file[64], shortProduct[64];
  ::GetModuleFileNameA(nullptr, program, sizeof program);
  GetFileVersionStrings(program, product, file, shortProduct);
  SetDlgItemText(IDC_ABOUT_PRODUCT_VERSION, product);
  SetDlgItemText(IDC_ABOUT_FILE_VERSION, file);
  for (int i = 0; i < 5; ++i) SetDlgItemText(kVersionControls[i], m_Versions[i].c_str());
  return TRUE;
}

void CWynAboutDlg::DrawLogo(const DRAWITEMSTRUCT& item) const {
  BITMAP picture{};
  if (m_hLogo == nullptr || ::GetObjectA(m_hLogo, sizeof picture, &picture) == 0) return;
  const RECT& r = item.rcItem;
  HDC memory = ::CreateCompatibleDC(item.hDC);
  HGDIOBJ old = ::SelectObject(memory, m_hLogo);
  ::BitBlt(item.hDC, r.left + (r.right - r.left - picture.bmWidth) / 2, r.top + (r.bottom - r.top - picture.bmHeight) / 2,
           picture.bmWidth, picture.bmHeight, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
}

void CWynAboutDlg::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (id == IDC_ABOUT_LOGO && item != nullptr) DrawLogo(*item);
  CWynDialog::OnDrawItem(id, item);
}

void CWynAboutDlg::OnSysColorChange() {
  Default();
  DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hLogo));
  LoadLogo();
}

void CWynAboutDlg::OnDestroy() {
  DeleteGdiObject(reinterpret_cast<HGDIOBJ*>(&m_hLogo));
  CWynDialog::OnDestroy();
}

BOOL CWynAboutDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* tip = reinterpret_cast<NMTTDISPINFOA*>(lParam);
  if (tip != nullptr && tip->hdr.code == TTN_NEEDTEXTA) {
    UINT_PTR id = tip->hdr.idFrom;
    if (tip->uFlags & TTF_IDISHWND) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    if (id == static_cast<UINT_PTR>(IDC_ABOUT_LINK)) {
      std::strncpy(tip->szText, m_Link.GetLink(), kTipSize - 1);
      tip->szText[kTipSize - 1] = 0;
      tip->lpszText = tip->szText;
      if (result != nullptr) *result = 0;
      return TRUE;
    }
  }
  return CWynDialog::OnNotify(wParam, lParam, result);
}
