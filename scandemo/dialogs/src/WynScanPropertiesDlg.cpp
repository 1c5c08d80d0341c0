// Image Scanning Properties: the features of the live image-processing and forms controls.
#include "WynScanPropertiesDlg.h"

#include "WynForm.h"
#include "WynImgp.h"

namespace {

constexpr WhatsThisEntry kWhatsThis[] = {
    {IDOK, 853}, {IDCANCEL, 894}, {IDC_SCAN_BLACK_BORDER, 920}, {IDC_SCAN_DESHADE, 922}, {IDC_SCAN_DESKEW, 926},
    {IDC_SCAN_DESPECKLE, 930}, {IDC_SCAN_FILTER, 932}, {IDC_SCAN_HORZ_LINES, 935}, {IDC_SCAN_VERT_LINES, 936},
    {IDC_SCAN_STREAKS, 938}, {IDC_SCAN_BLACK_BORDER_SET, 921}, {IDC_SCAN_DESHADE_SET, 925},
    {IDC_SCAN_DESKEW_SET, 929}, {IDC_SCAN_DESPECKLE_SET, 931}, {IDC_SCAN_FILTER_SET, 933},
    {IDC_SCAN_LINES_SET, 937}, {IDC_SCAN_STREAKS_SET, 939}, {IDC_SCAN_BAR_CODE, 941},
    {IDC_SCAN_BAR_CODE_SET, 942}, {IDC_SCAN_PATCH_CODE, 943}, {IDC_SCAN_PATCH_CODE_SET, 944},
    {IDC_SCAN_FORMS_FRONT, 946}, {IDC_SCAN_FORMS_BACK, 947}, {IDC_SCAN_FORMS_SET, 948}, {0, 0},
};

// The forms control's settings page and the actions that open a settings page.
constexpr LONG kFormsPage = 1;
constexpr LONG kImgpSettingsAction = 1;
constexpr LONG kFormSettingsAction = 5;

using Feature = CWynScanPropertiesDlg::Feature;
using ThreeState = CWynScanPropertiesDlg::ThreeState;

// The two-state boxes of the image-processing control.
constexpr Feature kFeatures[] = {
    {IDC_SCAN_BLACK_BORDER, &CWynImgp::GetBlackBorderRemove, &CWynImgp::SetBlackBorderRemove},
    {IDC_SCAN_DESPECKLE, &CWynImgp::GetDespeckleEnable, &CWynImgp::SetDespeckleEnable},
    {IDC_SCAN_FILTER, &CWynImgp::GetImageFilterEnable, &CWynImgp::SetImageFilterEnable},
    {IDC_SCAN_HORZ_LINES, &CWynImgp::GetHorzLineDetect, &CWynImgp::SetHorzLineDetect},
    {IDC_SCAN_VERT_LINES, &CWynImgp::GetVertLineDetect, &CWynImgp::SetVertLineDetect},
    {IDC_SCAN_STREAKS, &CWynImgp::GetStreakRemove, &CWynImgp::SetStreakRemove},
    {IDC_SCAN_BAR_CODE, &CWynImgp::GetBarCodeDetect, &CWynImgp::SetBarCodeDetect},
    {IDC_SCAN_PATCH_CODE, &CWynImgp::GetPatchCodeDetect, &CWynImgp::SetPatchCodeDetect},
};

constexpr ThreeState kDeshade{IDC_SCAN_DESHADE,          IDC_SCAN_DESHADE_SET,          IDC_SCAN_DESHADE_DETECT,
                              IDC_SCAN_DESHADE_CORRECT,  &CWynImgp::GetDeshadeAvailable, &CWynImgp::GetDeshadeDetect,
                              &CWynImgp::SetDeshadeDetect, &CWynImgp::GetDeshadeCorrect, &CWynImgp::SetDeshadeCorrect,
                              7};
constexpr ThreeState kDeskew{IDC_SCAN_DESKEW,          IDC_SCAN_DESKEW_SET,          IDC_SCAN_DESKEW_DETECT,
                             IDC_SCAN_DESKEW_CORRECT,  &CWynImgp::GetDeskewAvailable, &CWynImgp::GetDeskewEnable,
                             &CWynImgp::SetDeskewEnable, &CWynImgp::GetDeskewCorrect, &CWynImgp::SetDeskewCorrect,
                             5};

// A Settings button of the image-processing control: its page and the boxes it may change.
struct SettingsButton {
  int button;
  LONG page;
  int checks[2];  // 0: none
};
constexpr SettingsButton kButtons[] = {
    {IDC_SCAN_BLACK_BORDER_SET, 6, {IDC_SCAN_BLACK_BORDER, 0}},
    {IDC_SCAN_DESPECKLE_SET, 8, {IDC_SCAN_DESPECKLE, 0}},
    {IDC_SCAN_FILTER_SET, 9, {IDC_SCAN_FILTER, 0}},
    {IDC_SCAN_LINES_SET, 10, {IDC_SCAN_HORZ_LINES, IDC_SCAN_VERT_LINES}},
    {IDC_SCAN_STREAKS_SET, 11, {IDC_SCAN_STREAKS, 0}},
    {IDC_SCAN_BAR_CODE_SET, 1, {IDC_SCAN_BAR_CODE, 0}},
    {IDC_SCAN_PATCH_CODE_SET, 4, {IDC_SCAN_PATCH_CODE, 0}},
};

const Feature* FeatureOf(int check) {
  for (const Feature& f : kFeatures)
    if (f.check == check) return &f;
  return nullptr;
}

}  // namespace

CWynScanPropertiesDlg::CWynScanPropertiesDlg(CWynLng* lng, HFONT font, CWynForm* form, CWynImgp* imgp, CWnd* parent)
    : CWynDialog(lng, font, IDD_SCAN_PROPERTIES, parent), m_pForm(form), m_pImgp(imgp) {}

const WhatsThisEntry* CWynScanPropertiesDlg::GetWhatsThisTable() const { return kWhatsThis; }

BOOL CWynScanPropertiesDlg::OnInitDialog() {
  CWynDialog::OnInitDialog();
  InitSingle(IDC_SCAN_BAR_CODE, IDC_SCAN_BAR_CODE_SET, &CWynImgp::GetBarCodeAvailable, &CWynImgp::GetBarCodeDetect);
  InitSingle(IDC_SCAN_PATCH_CODE, IDC_SCAN_PATCH_CODE_SET, &CWynImgp::GetPatchCodeAvailable,
             &CWynImgp::GetPatchCodeDetect);
  InitForms();
  InitSingle(IDC_SCAN_BLACK_BORDER, IDC_SCAN_BLACK_BORDER_SET, &CWynImgp::GetBlackBorderAvailable,
             &CWynImgp::GetBlackBorderRemove);
  InitThreeState(kDeshade);
  InitThreeState(kDeskew);
  InitSingle(IDC_SCAN_DESPECKLE, IDC_SCAN_DESPECKLE_SET, &CWynImgp::GetDespeckleAvailable,
             &CWynImgp::GetDespeckleEnable);
  InitSingle(IDC_SCAN_FILTER, IDC_SCAN_FILTER_SET, &CWynImgp::GetImageFilterAvailable,
             &CWynImgp::GetImageFilterEnable);
  InitLines();
  InitSingle(IDC_SCAN_STREAKS, IDC_SCAN_STREAKS_SET, &CWynImgp::GetStreakAvailable, &CWynImgp::GetStreakRemove);
  GetDlgItemText(IDC_SCAN_DESHADE, m_szDeshade, sizeof m_szDeshade);
  GetDlgItemText(IDC_SCAN_DESKEW, m_szDeskew, sizeof m_szDeskew);
  UpdateCaption(kDeshade);
  UpdateCaption(kDeskew);
  return TRUE;
}

void CWynScanPropertiesDlg::InitSingle(int check, int button, BOOL (CWynImgp::*available)(),
                                       BOOL (CWynImgp::*get)()) {
  if ((m_pImgp->*available)()) {
    CheckDlgButton(check, (m_pImgp->*get)() ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  GetDlgItem(check)->EnableWindow(FALSE);
  GetDlgItem(button)->EnableWindow(FALSE);
}

void CWynScanPropertiesDlg::InitForms() {
  if (m_pForm->GetFormsAvailable()) {
    CheckDlgButton(IDC_SCAN_FORMS_FRONT, m_pForm->GetDetectFront() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SCAN_FORMS_BACK, m_pForm->GetDetectBack() ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  for (int id : {IDC_SCAN_FORMS, IDC_SCAN_FORMS_FRONT, IDC_SCAN_FORMS_BACK, IDC_SCAN_FORMS_SET})
    GetDlgItem(id)->EnableWindow(FALSE);
}

void CWynScanPropertiesDlg::InitThreeState(const ThreeState& feature) {
  if (!(m_pImgp->*feature.available)()) {
    GetDlgItem(feature.check)->EnableWindow(FALSE);
    GetDlgItem(feature.button)->EnableWindow(FALSE);
    return;
  }
  ReadThreeState(feature);
}

void CWynScanPropertiesDlg::InitLines() {
  if (m_pImgp->GetHorzLineAvailable() && m_pImgp->GetVertLineAvailable()) {
    CheckDlgButton(IDC_SCAN_HORZ_LINES, m_pImgp->GetHorzLineDetect() ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SCAN_VERT_LINES, m_pImgp->GetVertLineDetect() ? BST_CHECKED : BST_UNCHECKED);
    return;
  }
  for (int id : {IDC_SCAN_LINES, IDC_SCAN_HORZ_LINES, IDC_SCAN_VERT_LINES, IDC_SCAN_LINES_SET})
    GetDlgItem(id)->EnableWindow(FALSE);
}

void CWynScanPropertiesDlg::ReadThreeState(const ThreeState& feature) {
  UINT state = BST_UNCHECKED;
  if ((m_pImgp->*feature.getOn)()) state = (m_pImgp->*feature.getCorrects)() ? BST_CHECKED : BST_INDETERMINATE;
  CheckDlgButton(feature.check, state);
}

void CWynScanPropertiesDlg::UpdateCaption(const ThreeState& feature) {
  char text[kSavedCaptionSize] = {};
  switch (IsDlgButtonChecked(feature.check)) {
    case BST_CHECKED:
      GetDlgItemText(feature.correctLabel, text, sizeof text);
      break;
    case BST_INDETERMINATE:
      GetDlgItemText(feature.detectLabel, text, sizeof text);
      break;
    default:
      SetDlgItemText(feature.check, feature.check == IDC_SCAN_DESHADE ? m_szDeshade : m_szDeskew);
      return;
  }
  SetDlgItemText(feature.check, text);
}

void CWynScanPropertiesDlg::WriteThreeState(const ThreeState& feature) {
  UpdateCaption(feature);
  const UINT state = IsDlgButtonChecked(feature.check);
  (m_pImgp->*feature.setOn)(state != BST_UNCHECKED);
  (m_pImgp->*feature.setCorrects)(state == BST_CHECKED);
}

const ThreeState* CWynScanPropertiesDlg::ThreeStateOf(int control) const {
  if (control == kDeshade.check || control == kDeshade.button) return &kDeshade;
  if (control == kDeskew.check || control == kDeskew.button) return &kDeskew;
  return nullptr;
}

void CWynScanPropertiesDlg::OpenImgpPage(LONG page) {
  m_pImgp->SetDialogPage(page);
  m_pImgp->SetAction(kImgpSettingsAction);
  m_pImgp->GetDialogResult();
  SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
}

void CWynScanPropertiesDlg::OpenFormsPage() {
  m_pForm->SetDialogPage(kFormsPage);
  m_pForm->SetAction(kFormSettingsAction);
  m_pForm->GetDialogResult();
  SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  CheckDlgButton(IDC_SCAN_FORMS_FRONT, m_pForm->GetDetectFront() ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_SCAN_FORMS_BACK, m_pForm->GetDetectBack() ? BST_CHECKED : BST_UNCHECKED);
}

void CWynScanPropertiesDlg::OnOK() { EndDialog(IDOK); }

BOOL CWynScanPropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED || lParam == 0) return CWynDialog::OnCommand(wParam, lParam);
  if (const ThreeState* feature = ThreeStateOf(id)) {
    if (id == feature->button) {
      OpenImgpPage(feature->page);
      ReadThreeState(*feature);
      UpdateCaption(*feature);
    } else {
      WriteThreeState(*feature);
    }
    return TRUE;
  }
  if (const Feature* feature = FeatureOf(id)) {
    (m_pImgp->*feature->set)(IsDlgButtonChecked(id) == BST_CHECKED);
    return TRUE;
  }
  if (id == IDC_SCAN_FORMS_FRONT || id == IDC_SCAN_FORMS_BACK) {
    const BOOL on = IsDlgButtonChecked(id) == BST_CHECKED;
    if (id == IDC_SCAN_FORMS_FRONT) m_pForm->SetDetectFront(on);
    else m_pForm->SetDetectBack(on);
    return TRUE;
  }
  if (id == IDC_SCAN_FORMS_SET) {
    OpenFormsPage();
    return TRUE;
  }
  for (const SettingsButton& b : kButtons) {
    if (b.button != id) continue;
    OpenImgpPage(b.page);
    for (int check : b.checks)
      if (const Feature* feature = FeatureOf(check))
        CheckDlgButton(check, (m_pImgp->*feature->get)() ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  return CWynDialog::OnCommand(wParam, lParam);
}
