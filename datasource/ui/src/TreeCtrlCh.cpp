#include "TreeCtrlCh.h"

#include <algorithm>
#include <string>

#include "LoadResString.h"
#include "win32/system.h"

namespace {
constexpr UINT kBackWindowTip = 10095;
constexpr int kTipBuffer = 80;  // the characters of a tip notification's own text buffer
}  // namespace

BEGIN_MESSAGE_MAP(CTreeCtrlCh, CTreeCtrl)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

void CTreeCtrlCh::PreSubclassWindow() {
  CTreeCtrl::PreSubclassWindow();
  EnableToolTips(TRUE);
}

INT_PTR CTreeCtrlCh::OnToolHitTest(CPoint point, TOOLINFO* info) const {
  UINT flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  if (item == nullptr || (flags & TVHT_ONITEMSTATEICON) == 0) return -1;
  info->hwnd = m_hWnd;
  info->uId = reinterpret_cast<UINT_PTR>(item);
  GetItemRect(item, &info->rect, FALSE);
  info->lpszText = LPSTR_TEXTCALLBACK;
  return reinterpret_cast<INT_PTR>(item);
}

BOOL CTreeCtrlCh::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
  const bool wide = header->code == TTN_NEEDTEXTW;
  const UINT tipFlags = wide ? reinterpret_cast<NMTTDISPINFOW*>(header)->uFlags
                             : reinterpret_cast<NMTTDISPINFOA*>(header)->uFlags;
  if ((tipFlags & TTF_IDISHWND) != 0 && reinterpret_cast<HWND>(header->idFrom) == m_hWnd) return FALSE;
  auto item = reinterpret_cast<HTREEITEM>(header->idFrom);
  const DWORD_PTR data = GetItemData(item);
  if ((data & kTreeItemScanWindow) == 0 || (data & kTreeItemBackSide) == 0) return FALSE;
  const std::string text = LoadResString(kBackWindowTip);
  if (wide) {
    // At most 79 characters and the terminator, inside the 80-character buffer.
    WCHAR* out = reinterpret_cast<NMTTDISPINFOW*>(header)->szText;
    const int length = static_cast<int>(std::min<size_t>(text.size(), kTipBuffer - 1));
    int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, out, kTipBuffer - 1);
    out[n > 0 ? n : 0] = u'\0';
  } else {
    lstrcpynA(reinterpret_cast<NMTTDISPINFOA*>(header)->szText, text.c_str(), kTipBuffer);
  }
  *result = 0;
  return TRUE;
}
