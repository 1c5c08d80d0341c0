// The About box (template 20): the logo, the maker's web address as a link with its address in a
// tool tip, and the versions of the program and of the five imaging controls.
#pragma once

#include <string>

#include "HyperLink.h"
#include "WynDialog.h"

class CWynAboutDlg : public CWynDialog {
 public:
  // A tool tip holds 79 characters of its own.
  static constexpr int kTipSize = 80;

  // The versions of the scanner, view, print, image-processing and forms controls, in this order.
  CWynAboutDlg(CWynLng* lng, HFONT font, LPCSTR scanVersion, LPCSTR viewVersion, LPCSTR printVersion,
               LPCSTR imgpVersion, LPCSTR formVersion);
  ~CWynAboutDlg() override;

  BOOL OnInitDialog() override;
  const WhatsThisEntry* GetWhatsThisTable() const override;
  HBITMAP GetLogo() const { return m_hLogo; }
  CHyperLink& GetLink() { return m_Link; }

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  afx_msg void OnSysColorChange();
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadLogo();
  void DrawLogo(const DRAWITEMSTRUCT& item) const;

  std::string m_Versions[5];
  HBITMAP m_hLogo = nullptr;
  CHyperLink m_Link;
};
