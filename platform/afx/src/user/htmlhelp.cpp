// HtmlHelpA: recorded, nothing shown.
#include "afx/htmlhelp.h"

#include <mutex>

namespace {

struct Help {
  std::mutex m;
  std::vector<afx::HtmlHelpRequest> requests;
};
Help& H() {
  static Help* h = new Help;
  return *h;
}

}  // namespace

HWND HtmlHelpA(HWND caller, LPCSTR file, UINT command, DWORD_PTR data) {
  afx::HtmlHelpRequest r;
  r.caller = caller;
  r.file = file != nullptr ? file : "";
  r.command = command;
  r.data = data;
  const auto* popup = reinterpret_cast<const HH_POPUP*>(data);
  if (command == HH_DISPLAY_TEXT_POPUP && popup != nullptr &&
      popup->cbStruct >= static_cast<int>(sizeof(HH_POPUP))) {
    r.popup = true;
    r.popupInstance = popup->hinst;
    r.popupStringId = popup->idString;
    r.popupText = popup->pszText != nullptr ? popup->pszText : "";
    r.popupPoint = popup->pt;
    r.popupForeground = popup->clrForeground;
    r.popupBackground = popup->clrBackground;
    r.popupMargins = popup->rcMargins;
    r.popupFont = popup->pszFont != nullptr ? popup->pszFont : "";
  }
  std::lock_guard<std::mutex> g(H().m);
  H().requests.push_back(std::move(r));
  return nullptr;
}

namespace afx {

std::vector<HtmlHelpRequest> HtmlHelpRequests() {
  std::lock_guard<std::mutex> g(H().m);
  return H().requests;
}

void ClearHtmlHelpRequests() {
  std::lock_guard<std::mutex> g(H().m);
  H().requests.clear();
}

}  // namespace afx
