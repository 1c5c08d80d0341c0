// A static control that opens a web address when clicked: underlined text, a hand cursor. The
// link is the one stored with SetLink, else the string-table text numbered like the control,
// else the control's own text. Only a web address is ever opened: a link that begins with
// "http://" or "https://", or with "www." (opened as "http://" and the link); a path or a
// command does nothing, so no text of a language file or a window chooses what the shell runs.
// The demo's About box, its installer and its remover use it.
#pragma once

#include <string>

#include "afx/afxwin.h"

class CHyperLink : public CStatic {
 public:
  static constexpr int kLinkSize = 1024;  // 1023 characters and the end

  CHyperLink();
  ~CHyperLink() override;
  void SetLink(LPCSTR link);
  LPCSTR GetLink();
  // The address the shell is given for a link, empty when the link is no web address.
  static std::string WebAddress(const char* link);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Open();
  HCURSOR m_hHand = nullptr;
  char m_szLink[kLinkSize] = {};
  HFONT m_hUnderlined = nullptr;
};
