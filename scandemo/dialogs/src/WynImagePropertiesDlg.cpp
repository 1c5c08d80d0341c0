// Image Properties: name, property list, and the dialog's own placement.
#include "WynImagePropertiesDlg.h"

#include "WynPropList.h"
#include "WynUtil.h"
#include "ZYXSettings.h"

namespace {

constexpr WhatsThisEntry kWhatsThis[] = {{0, 0}};
constexpr char kPlacementSection[] = "WindowPos";
constexpr char kPlacementKey[] = "Prop";
constexpr char kImageSection[] = "Image";
constexpr char kNameKey[] = "Name";

}  // namespace

BEGIN_MESSAGE_MAP(CWynImagePropertiesDlg, CWynDialog)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CWynImagePropertiesDlg::CWynImagePropertiesDlg(CWynLng* lng, HFONT font, LPCSTR resultFile, CWnd* view,
                                               LPCSTR settingsFile)
    : CWynDialog(lng, font, IDD_IMAGE_PROPERTIES, view),
      m_strResultFile(resultFile != nullptr ? resultFile : ""),
      m_strSettingsFile(settingsFile != nullptr ? settingsFile : ""),
      m_pView(view) {}

CWynImagePropertiesDlg::~CWynImagePropertiesDlg() = default;

const WhatsThisEntry* CWynImagePropertiesDlg::GetWhatsThisTable() const { return kWhatsThis; }

BOOL CWynImagePropertiesDlg::OnInitDialog() {
  CWynDialog::OnInitDialog();
  SetIcon(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PROGRAM)), FALSE);
  m_pList = std::make_unique<CWynPropList>(m_pLng, m_strResultFile.c_str(), this, m_pView);
  if (m_pList->m_hWnd != nullptr && m_hFont != nullptr)
    m_pList->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
  m_pList->Fill(m_strResultFile.c_str());
  m_pList->Show();
  RestorePlacement();
  char name[kNameSize] = {};
  ::GetPrivateProfileStringA(kImageSection, kNameKey, "", name, sizeof name, m_strResultFile.c_str());
  SetDlgItemText(IDC_IMAGE_NAME, name);
  SendDlgItemMessage(IDC_IMAGE_NAME, EM_LIMITTEXT, kNameLimit, 0);
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  return TRUE;
}

void CWynImagePropertiesDlg::RestorePlacement() {
  WINDOWPLACEMENT placement{};
  if (ReadSettingPlacement(kPlacementSection, kPlacementKey, &placement, m_strSettingsFile.c_str())) {
    SetWindowPlacement(&placement);
    return;
  }
  CRect window;
  GetWindowRect(&window);
  SetWindowPos(nullptr, (GetWorkAreaWidth() - window.Width()) / 2, GetWorkAreaTop(), window.Width(),
               GetWorkAreaHeight(), SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
}

void CWynImagePropertiesDlg::SavePlacement() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (GetWindowPlacement(&placement))
    WriteSettingPlacement(kPlacementSection, kPlacementKey, placement, m_strSettingsFile.c_str());
}

void CWynImagePropertiesDlg::Layout(int cx, int cy) {
  if (m_pList != nullptr && m_pList->m_hWnd != nullptr) {
    m_pList->MoveWindow(0, kListTop, cx, cy - 2 * kListTop);
    m_pList->Resize();
  }
  auto place = [this](int id, int x, int y, int width, int height) {
    if (CWnd* control = GetDlgItem(id)) control->MoveWindow(x, y, width, height);
  };
  auto rectOf = [this](int id) {
    CRect r;
    if (CWnd* control = GetDlgItem(id)) {
      control->GetWindowRect(&r);
      ScreenToClient(&r);
    }
    return r;
  };
  const CRect name = rectOf(IDC_IMAGE_NAME);
  place(IDC_IMAGE_NAME, name.left, name.top, cx - name.left, name.Height());
  const CRect ok = rectOf(IDOK), cancel = rectOf(IDCANCEL);
  place(IDOK, cx / 2 - ok.Width() - kButtonGap, cy - ok.Height() - kButtonGap, ok.Width(), ok.Height());
  place(IDCANCEL, cx / 2 + kButtonGap, cy - cancel.Height() - kButtonGap, cancel.Width(), cancel.Height());
  Invalidate(FALSE);
}

void CWynImagePropertiesDlg::OnSize(UINT type, int cx, int cy) {
  CWynDialog::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CWynImagePropertiesDlg::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info != nullptr) info->ptMinTrackSize = CPoint(kMinSize, kMinSize);
  CWynDialog::OnGetMinMaxInfo(info);
}

void CWynImagePropertiesDlg::OnOK() {
  char name[kNameSize] = {};
  GetDlgItemText(IDC_IMAGE_NAME, name, sizeof name);
  ::WritePrivateProfileStringA(kImageSection, kNameKey, name, m_strResultFile.c_str());
  SavePlacement();
  EndDialog(IDOK);
}

void CWynImagePropertiesDlg::OnCancel() {
  SavePlacement();
  EndDialog(IDCANCEL);
}

void CWynImagePropertiesDlg::OnClose() {
  SavePlacement();
  CWynDialog::OnClose();
}
