#include "frame_page_support.h"

#include "afx/commctrl.h"
#include "afx/sim.h"

namespace quenta_ui_test {

std::string ToolTipText(HWND owner, HWND tool) {
  for (HWND top : afx::sim::TopLevelWindows()) {
    char cls[64] = {};
    GetClassNameA(top, cls, sizeof cls);
    if (std::string(cls) != TOOLTIPS_CLASSA) continue;
    char text[256] = {};
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.uId = reinterpret_cast<UINT_PTR>(tool);
    info.uFlags = TTF_IDISHWND;
    info.lpszText = text;
    SendMessageA(top, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    if (text[0] != '\0') return text;
  }
  return {};
}

}  // namespace quenta_ui_test
