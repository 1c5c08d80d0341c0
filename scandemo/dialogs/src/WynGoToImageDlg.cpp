// Go to Image: the number of the image to show first.
#include "WynGoToImageDlg.h"

#include <cstdio>
#include <cstdlib>

#include "WynLng.h"

namespace {

constexpr WhatsThisEntry kWhatsThis[] = {{IDOK, 853}, {IDCANCEL, 894}, {IDC_GOTO_NUMBER, 909}, {0, 0}};

// The edit's text as a signed number: leading blanks and a sign, then digits; anything else
// reads as 0.
int ReadNumber(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text) return 0;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

CWynGoToImageDlg::CWynGoToImageDlg(CWynLng* lng, HFONT font, DWORD imageCount)
    : CWynDialog(lng, font, IDD_GOTO_IMAGE, nullptr), m_dwCount(imageCount) {}

const WhatsThisEntry* CWynGoToImageDlg::GetWhatsThisTable() const { return kWhatsThis; }

BOOL CWynGoToImageDlg::OnInitDialog() {
  CWynDialog::OnInitDialog();
  char format[1024] = {}, label[1024] = {};
  if (m_pLng != nullptr) m_pLng->GetFormat(IDS_GOTO_LABEL, format, sizeof format);
  std::snprintf(label, sizeof label, format, static_cast<unsigned long>(m_dwCount));
  SetDlgItemText(IDC_GOTO_LABEL, label);
  return TRUE;
}

BOOL CWynGoToImageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != IDOK) return CWynDialog::OnCommand(wParam, lParam);
  char text[64] = {};
  GetDlgItemText(IDC_GOTO_NUMBER, text, sizeof text);
  m_nImage = ReadNumber(text);
  if (m_nImage < 1 || static_cast<DWORD>(m_nImage) > m_dwCount) {
    GetDlgItem(IDC_GOTO_NUMBER)->SetFocus();
    if (m_pLng != nullptr) m_pLng->MessageBox(m_hWnd, IDS_GOTO_RANGE, MB_OK, static_cast<unsigned long>(m_dwCount));
    return TRUE;
  }
  EndDialog(IDOK);
  return TRUE;
}
