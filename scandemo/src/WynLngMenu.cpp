// Owner-drawn menus: items take their texts from the language manager and their pictures from the
// command bitmaps of the program (flags for the language items).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "WynLng.h"
#include "WynUtil.h"
#include "ZYXResources.h"
#include "draw_internal.h"
#include "wynlng_internal.h"

namespace {

HINSTANCE Program() { return GetModuleHandleA(nullptr); }

// The item of the entry's menu that carries the entry's index, with its type, state and submenu.
bool ItemOfEntry(HMENU menu, int index, MENUITEMINFOA* info) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA m{};
    m.cbSize = sizeof m;
    m.fMask = MIIM_DATA | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_ID;
    if (GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &m) && (m.fType & MFT_OWNERDRAW) &&
        m.dwItemData == static_cast<ULONG_PTR>(index)) {
      *info = m;
      return true;
    }
  }
  return false;
}

// The label (before ';', '&' removed) with its mnemonic's position, and the shortcut after ';'.
struct ItemText {
  std::string label;
  int mnemonic = -1;
  std::string shortcut;
  bool hasShortcut = false;
};
ItemText SplitItemText(const char* text) {
  ItemText t;
  std::string all = text;
  const size_t semicolon = all.find(';');
  if (semicolon != std::string::npos) {
    t.shortcut = all.substr(semicolon + 1);
    t.hasShortcut = true;
    all.resize(semicolon);
  }
  const size_t amp = all.find('&');
  if (amp != std::string::npos) {
    all.erase(amp, 1);
    t.mnemonic = static_cast<int>(amp);
  }
  t.label = all;
  return t;
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  GetObjectA(bitmap, sizeof bm, &bm);
  return SIZE{bm.bmWidth, bm.bmHeight};
}

// The 8 x 8 pattern of button highlight and button face of a marked item's picture.
void FillDithered(HDC hdc, const RECT& r) {
  HDC screen = GetDC(nullptr);
  HBITMAP pattern = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, pattern);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      SetPixelV(mem, x, y, GetSysColor((x + y) % 2 == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
  SelectObject(mem, old);
  DeleteDC(mem);
  HBRUSH brush = CreatePatternBrush(pattern);
  FillRect(hdc, &r, brush);
  DeleteObject(brush);
  DeleteObject(pattern);
}

}  // namespace

using scandemo::DrawLine;
using scandemo::FillSolid;

void CWynLng::PrepareMenu(HWND window, HMENU menu, UINT firstPopupId) {
  m_hMenuWindow = window;
  m_nMenuEntries = 0;
  UINT next = firstPopupId;
  PrepareItems(menu, &next);
}

bool CWynLng::PrepareItems(HMENU menu, UINT* nextPopupId) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    if (m_nMenuEntries >= kMaxMenuEntries) {
      MessageBox(m_hMenuWindow, 811, MB_OK | MB_ICONSTOP);
      return false;
    }
    const int index = m_nMenuEntries++;
    MenuEntry& e = m_Menu[index];
    e.command = info.hSubMenu != nullptr ? (*nextPopupId)++ : info.wID;
    e.menu = menu;
    char text[260];
    GetText(e.command, text, sizeof text);
    text[std::strcspn(text, info.hSubMenu != nullptr ? "|;" : "|")] = 0;
    wynlng::CopyText(e.text, sizeof e.text, text);
    MENUITEMINFOA drawn{};
    drawn.cbSize = sizeof drawn;
    drawn.fMask = MIIM_FTYPE | MIIM_DATA;
    drawn.fType = info.fType | MFT_OWNERDRAW;
    drawn.dwItemData = static_cast<ULONG_PTR>(index);
    SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &drawn);
    if (info.hSubMenu != nullptr && !PrepareItems(info.hSubMenu, nextPopupId)) return false;
  }
  return true;
}

void CWynLng::TrackMenu(LPCSTR name, int x, int y, HWND window, HMENU* openMenu, int* iconColumnWidth,
                        UINT firstPopupId, LPTPMPARAMS params) {
  HMENU menu = LoadMenuA(Program(), name);
  if (menu == nullptr) return;
  PrepareMenu(window, menu, firstPopupId);
  if (iconColumnWidth != nullptr) *iconColumnWidth = 0;
  if (openMenu != nullptr) *openMenu = menu;
  TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, x, y, window, params);
  if (openMenu != nullptr) *openMenu = nullptr;
  DestroyMenu(menu);
}

UINT CWynLng::GetMenuItemCommand(int index) const {
  return index >= 0 && index < m_nMenuEntries ? m_Menu[index].command : 0;
}

LPCSTR CWynLng::GetMenuEntryText(int index) const {
  return index >= 0 && index < m_nMenuEntries ? m_Menu[index].text : "";
}

void CWynLng::CheckMenuShortcuts(HMENU menu) { CheckLevel(menu); }

void CWynLng::CheckLevel(HMENU menu) {
  constexpr int kMaxLetters = 39;
  char letters[kMaxLetters];
  int owners[kMaxLetters];
  int used = 0;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_SUBMENU | MIIM_FTYPE;
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    const int index = static_cast<int>(info.dwItemData);
    if ((info.fType & MFT_OWNERDRAW) && index >= 0 && index < m_nMenuEntries) {
      const char* text = m_Menu[index].text;
      const size_t end = std::strcspn(text, "|;");
      for (size_t p = 0; p + 1 < end; ++p) {
        if (text[p] != '&') continue;
        const char written = text[p + 1];
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(written)));
        int earlier = -1;
        for (int k = 0; k < used; ++k)
          if (letters[k] == letter) earlier = owners[k];
        if (earlier >= 0) {
          char message[1024];
          std::snprintf(message, sizeof message, "The shortcut '%c' is assigned twice in the same menu (%s)", written,
                        text);
          MessageBoxA(m_hMenuWindow, message, m_Menu[earlier].text, MB_OK);
        } else if (used < kMaxLetters) {
          letters[used] = letter;
          owners[used++] = index;
        }
      }
    }
    if (info.hSubMenu != nullptr) CheckLevel(info.hSubMenu);
  }
}

void CWynLng::MeasureItem(HWND window, HFONT font, int* iconColumnWidth, MEASUREITEMSTRUCT* item,
                          UINT referenceCommand, int iconSize) {
  if (item == nullptr || item->CtlType != ODT_MENU) return;
  const int index = static_cast<int>(item->itemData);
  MENUITEMINFOA info{};
  if (index < 0 || index >= m_nMenuEntries || !ItemOfEntry(m_Menu[index].menu, index, &info)) {
    MessageBox(window, 801, MB_OK | MB_ICONSTOP, "MeasureItem::GetMenuItemInfo()");
    return;
  }
  if (info.fType & MFT_SEPARATOR) {
    item->itemWidth = 8;
    item->itemHeight = 8;
    return;
  }
  HDC hdc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(hdc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  const int check = GetSystemMetrics(SM_CXMENUCHECK);
  int size = std::max(check, static_cast<int>(tm.tmHeight) + 2);
  if (HBITMAP reference = LoadBitmapA(Program(), MAKEINTRESOURCEA(CommandBitmapId(referenceCommand, iconSize, 0)))) {
    size = std::max(size, static_cast<int>(BitmapSize(reference).cy));
    DeleteObject(reference);
  }
  const int height = size + 2;
  const ItemText t = SplitItemText(m_Menu[index].text);
  int width = height - check;
  if (std::strcmp(m_Menu[index].text, " ") == 0) width += 3;
  else width += GetTextWidth(hdc, t.label.c_str(), -1) + (t.hasShortcut ? 17 : 10);
  if (info.hSubMenu != nullptr) width += check;
  SelectObject(hdc, old);
  ReleaseDC(nullptr, hdc);
  item->itemWidth = static_cast<UINT>(width);
  item->itemHeight = static_cast<UINT>(height);
  if (iconColumnWidth != nullptr) *iconColumnWidth = height;
}

HBITMAP CWynLng::ItemPicture(const DRAWITEMSTRUCT& item, int iconColumnWidth, bool* isFlag, bool* owned) const {
  const UINT command = m_Menu[item.itemData].command;
  const bool many = HasManyColors();
  *isFlag = command >= kFirstLanguageCommand && command < kFirstLanguageCommand + kMaxLanguages;
  *owned = !*isFlag;
  if (*isFlag) {
    const int language = static_cast<int>(command - kFirstLanguageCommand);
    if (language >= m_nCount) return nullptr;
    const int order[4] = {3, 2, 1, 0};
    for (int kind : order) {
      if (!many && (kind == 1 || kind == 3)) continue;
      HBITMAP flag = m_Languages[language].flags[kind];
      if (flag != nullptr && BitmapSize(flag).cx < iconColumnWidth - 1) return flag;
    }
    return nullptr;
  }
  const COLORREF background =
      (item.itemState & ODS_SELECTED) && !(item.itemState & ODS_GRAYED) ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_MENU);
  for (int size = 1; size >= 0; --size)
    for (int depth = many ? 1 : 0; depth >= 0; --depth) {
      HBITMAP strip = scandemo::LoadCommandBitmap(CommandBitmapId(command, size, depth), background);
      if (strip == nullptr) continue;
      if (BitmapSize(strip).cy < iconColumnWidth - 1) return strip;
      DeleteObject(strip);
    }
  return nullptr;
}

void CWynLng::DrawMenuItem(HWND, HFONT font, int iconColumnWidth, DRAWITEMSTRUCT* item) {
  if (item == nullptr || item->CtlType != ODT_MENU) return;
  const int index = static_cast<int>(item->itemData);
  if (index < 0 || index >= m_nMenuEntries) return;
  HDC hdc = item->hDC;
  const RECT r = item->rcItem;
  MENUITEMINFOA info{};
  ItemOfEntry(m_Menu[index].menu, index, &info);
  if (info.fType & MFT_SEPARATOR) {
    FillSolid(hdc, r, GetSysColor(COLOR_MENU));
    const int y = (r.top + r.bottom) / 2 - 1;
    DrawLine(hdc, r.left, y, r.right, y, GetSysColor(COLOR_BTNSHADOW));
    DrawLine(hdc, r.left, y + 1, r.right, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    return;
  }
  const bool grayed = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool selected = (item->itemState & ODS_SELECTED) && !grayed;
  const bool marked = (item->itemState & ODS_CHECKED) != 0;
  FillSolid(hdc, r, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));

  bool isFlag = false, owned = false;
  HBITMAP picture = ItemPicture(*item, iconColumnWidth, &isFlag, &owned);
  const int height = r.bottom - r.top;
  if (picture != nullptr) {
    const SIZE full = BitmapSize(picture);
    // A command bitmap is a strip of four square cells: normal, selected, marked, disabled.
    const int cell = isFlag ? full.cx : (full.cx - 3) / 4;
    const int state = isFlag ? 0 : grayed ? 3 : marked ? 2 : selected ? 1 : 0;
    const int x = r.left + (iconColumnWidth - cell) / 2, y = r.top + (height - full.cy) / 2;
    if (marked) {
      RECT frame{r.left + 1, r.top + 1, r.left + iconColumnWidth - 1, r.bottom - 1};
      FillDithered(hdc, frame);
      DrawEdge(hdc, &frame, BDR_SUNKENOUTER, BF_RECT);
    }
    HDC mem = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(mem, picture);
    const COLORREF key = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    if (marked && !isFlag) TransparentBlt(hdc, x, y, cell, full.cy, mem, state * (cell + 1), 0, cell, full.cy, key);
    else BitBlt(hdc, x, y, cell, full.cy, mem, state * (cell + 1), 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    if (owned) DeleteObject(picture);
  } else if (marked) {
    // A tick of lines in the icon column.
    const COLORREF ink = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const int cx = r.left + iconColumnWidth / 2, cy = r.top + height / 2;
    for (int k = 0; k < 3; ++k) {
      DrawLine(hdc, cx - 4, cy - 1 + k, cx - 1, cy + 2 + k, ink);
      DrawLine(hdc, cx - 1, cy + 2 + k, cx + 5, cy - 4 + k, ink);
    }
  }

  HGDIOBJ oldFont = SelectObject(hdc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(hdc, &tm);
  const ItemText t = SplitItemText(m_Menu[index].text);
  const int x = r.left + iconColumnWidth + 4, y = r.top + (height - tm.tmHeight) / 2;
  const int right = r.right - 5 - (info.hSubMenu != nullptr ? GetSystemMetrics(SM_CXMENUCHECK) : 0);
  const int shortcutX = right - GetTextWidth(hdc, t.shortcut.c_str(), -1);
  auto draw = [&](COLORREF color, int dx) {
    DrawMnemonicText(hdc, color, x + dx, y + dx, t.label.c_str(), t.mnemonic);
    if (t.hasShortcut) DrawMnemonicText(hdc, color, shortcutX + dx, y + dx, t.shortcut.c_str(), -1);
  };
  if (grayed) {
    draw(GetSysColor(COLOR_BTNHIGHLIGHT), 1);
    draw(GetSysColor(COLOR_BTNSHADOW), 0);
  } else {
    draw(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT), 0);
  }
  SelectObject(hdc, oldFont);
}
