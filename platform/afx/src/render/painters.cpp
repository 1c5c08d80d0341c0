// Painters of the standard controls and of window frames: plain pictures in the system colours.
#include "painters.h"

#include <algorithm>
#include <cstring>

#include "../gdi/gdi_internal.h"
#include "../user/internal.h"

namespace afx::detail {
namespace {

HWND ParentOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w ? (w->parent != nullptr ? w->parent : w->owner) : nullptr;
}

void Fill(HDC hdc, RECT r, int sysColor) { FillRect(hdc, &r, GetSysColorBrush(sysColor)); }

void DrawLabel(HDC hdc, const std::string& text, RECT r, UINT format, bool enabled) {
  SetBkMode(hdc, TRANSPARENT);
  if (enabled) {
    DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
    return;
  }
  // Disabled text is embossed: highlight one pixel down and right, then the shadow.
  COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_BTNHIGHLIGHT));
  RECT shifted = r;
  OffsetRect(&shifted, 1, 1);
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
  SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SetTextColor(hdc, old);
}

void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y) {
  auto b = BitmapOf(bitmap);
  if (!b) return;
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(mem, bitmap);
  BitBlt(hdc, x, y, b->width, b->height, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
}

SIZE BitmapSize(HBITMAP bitmap) {
  auto b = BitmapOf(bitmap);
  return b ? SIZE{b->width, b->height} : SIZE{0, 0};
}

void OwnerDraw(HWND hwnd, HDC hdc, UINT type, UINT item, UINT state, RECT r, ULONG_PTR data) {
  auto w = GetQuiet(hwnd);
  HWND parent = ParentOf(hwnd);
  if (!w || parent == nullptr) return;
  DRAWITEMSTRUCT dis{type, static_cast<UINT>(w->id), item, ODA_DRAWENTIRE, state, hwnd, hdc, r, data};
  SendMessageA(parent, WM_DRAWITEM, w->id, reinterpret_cast<LPARAM>(&dis));
}

void PaintScrollBar(HDC hdc, RECT r, bool vertical, const SCROLLINFO& si, bool enabled) {
  Fill(hdc, r, COLOR_SCROLLBAR);
  int along = vertical ? r.bottom - r.top : r.right - r.left;
  int across = vertical ? r.right - r.left : r.bottom - r.top;
  int arrow = 0, start = 0, thumb = 0;
  ScrollBarLayout(si, along, across, &arrow, &start, &thumb);
  RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT a2 = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  UINT inactive = enabled ? 0 : DFCS_INACTIVE;
  DrawFrameControl(hdc, &a1, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
  DrawFrameControl(hdc, &a2, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
  if (!enabled || thumb == 0) return;
  RECT t = vertical ? RECT{r.left, r.top + start, r.right, r.top + start + thumb}
                    : RECT{r.left + start, r.top, r.left + start + thumb, r.bottom};
  DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

}  // namespace

HGDIOBJ SelectWindowFont(HWND hwnd, HDC hdc) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  if (font == nullptr) font = afx::DefaultGuiFont();
  return SelectObject(hdc, font);
}

HBRUSH ControlColors(HWND control, UINT message, HDC hdc) {
  HWND parent = ParentOf(control);
  HBRUSH b = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(hdc),
                                                                       reinterpret_cast<LPARAM>(control)))
                               : nullptr;
  if (b == nullptr) b = reinterpret_cast<HBRUSH>(DefWindowProcA(control, message, reinterpret_cast<WPARAM>(hdc),
                                                                reinterpret_cast<LPARAM>(control)));
  return b;
}

void EraseWithClassBrush(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w || w->cls->background == nullptr) return;
  RECT r = ClientRectOf(hwnd);
  FillRect(hdc, &r, w->cls->background);
}

void PaintNonClient(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  RECT wr = WindowRectOnScreen(hwnd);
  RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  const bool active = GetActiveWindow() == hwnd;
  if (w->style & WS_THICKFRAME) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    for (int i = 0; i < GetSystemMetrics(SM_CXFRAME) - 2; ++i) {
      FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
      InflateRect(&r, -1, -1);
    }
  } else if ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    InflateRect(&r, -1, -1);
  } else if (w->style & WS_BORDER) {
    FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (w->exStyle & WS_EX_STATICEDGE) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  if ((w->style & WS_CAPTION) == WS_CAPTION) {
    int h = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    RECT cap{r.left, r.top, r.right, r.top + h - 1};
    Fill(hdc, cap, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    LOGFONTA lf{};
    GetObjectA(afx::DefaultGuiFont(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    HFONT bold = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(hdc, bold);
    SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    SetBkMode(hdc, TRANSPARENT);
    RECT text{cap.left + 5, cap.top, cap.right - 26, cap.bottom};
    DrawTextA(hdc, w->text.c_str(), static_cast<int>(w->text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(hdc, old);
    DeleteObject(bold);
    if (w->style & WS_SYSMENU) {
      RECT close{cap.right - 2 - (h - 5) - 4, cap.top + 2, cap.right - 2, cap.bottom - 2};
      DrawFrameControl(hdc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    }
    r.top += h;
  }
  if (!(w->style & WS_CHILD) && w->id != 0) {
    RECT bar{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYMENU)};
    PaintMenuBar(hwnd, hdc, bar);
    r.top = bar.bottom;
  }
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (w->style & WS_VSCROLL) {
    GetScrollInfo(hwnd, SB_VERT, &si);
    PaintScrollBar(hdc, RECT{r.right - sb, r.top, r.right, r.bottom - ((w->style & WS_HSCROLL) ? sb : 0)}, true, si,
                   !(w->style & WS_DISABLED));
  }
  if (w->style & WS_HSCROLL) {
    GetScrollInfo(hwnd, SB_HORZ, &si);
    PaintScrollBar(hdc, RECT{r.left, r.bottom - sb, r.right - ((w->style & WS_VSCROLL) ? sb : 0), r.bottom}, false, si,
                   !(w->style & WS_DISABLED));
    if (w->style & WS_VSCROLL) Fill(hdc, RECT{r.right - sb, r.bottom - sb, r.right, r.bottom}, COLOR_3DFACE);
  }
}

void PaintButton(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  const UINT type = w->style & BS_TYPEMASK;
  const UINT state = ButtonPaintState(hwnd);
  const bool enabled = !(w->style & WS_DISABLED);
  const bool pushed = (state & BST_PUSHED) != 0;
  const bool focused = (state & BST_FOCUS) != 0;
  RECT r = ClientRectOf(hwnd);
  if (type == BS_OWNERDRAW) {
    UINT s = (pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
    OwnerDraw(hwnd, hdc, ODT_BUTTON, 0, s, r, 0);
    return;
  }
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORBTN, hdc);
  UINT imageType = IMAGE_BITMAP;
  HANDLE image = ButtonImage(hwnd, &imageType);
  std::string text = w->text;
  const bool pushLike = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX ||
                        ((w->style & BS_PUSHLIKE) && type != BS_GROUPBOX);
  if (pushLike) {
    const bool down = pushed || ((w->style & BS_PUSHLIKE) && (state & 3) != 0);
    RECT face = r;
    if (type == BS_DEFPUSHBUTTON) {
      FrameRect(hdc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&face, -1, -1);
    }
    DrawFrameControl(hdc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
    RECT content = face;
    InflateRect(&content, -3, -3);
    if (down) OffsetRect(&content, 1, 1);
    if (image != nullptr && imageType == IMAGE_BITMAP && (w->style & BS_BITMAP)) {
      SIZE s = BitmapSize(static_cast<HBITMAP>(image));
      DrawBitmapAt(hdc, static_cast<HBITMAP>(image), content.left + (content.right - content.left - s.cx) / 2,
                   content.top + (content.bottom - content.top - s.cy) / 2);
    } else if (image != nullptr && (w->style & BS_ICON)) {
      DrawIconEx(hdc, content.left + (content.right - content.left - 16) / 2,
                 content.top + (content.bottom - content.top - 16) / 2, static_cast<HICON>(image), 16, 16, 0, nullptr,
                 DI_NORMAL);
    } else {
      SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
      UINT format = DT_CENTER | DT_VCENTER | ((w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
      DrawLabel(hdc, text, content, format, enabled);
    }
    if (focused) {
      RECT f = face;
      InflateRect(&f, -3, -3);
      DrawFocusRect(hdc, &f);
    }
  } else if (type == BS_GROUPBOX) {
    TEXTMETRICA tm;
    GetTextMetricsA(hdc, &tm);
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    if (!text.empty()) {
      SIZE s;
      std::string shown = StripMnemonic(text);
      GetTextExtentPoint32A(hdc, shown.c_str(), static_cast<int>(shown.size()), &s);
      RECT label{r.left + 6, r.top, r.left + 6 + s.cx + 4, r.top + tm.tmHeight};
      FillRect(hdc, &label, bg);
      label.left += 2;
      DrawLabel(hdc, text, label, DT_LEFT | DT_TOP | DT_SINGLELINE, enabled);
    }
  } else {
    FillRect(hdc, &r, bg);
    const int box = 13;
    const bool right = (w->style & BS_LEFTTEXT) != 0;
    RECT b{right ? r.right - box : r.left, r.top + (r.bottom - r.top - box) / 2, 0, 0};
    b.right = b.left + box;
    b.bottom = b.top + box;
    UINT s = (enabled ? 0 : DFCS_INACTIVE) | (pushed ? DFCS_PUSHED : 0);
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
      s |= DFCS_BUTTONRADIO | ((state & 3) == BST_CHECKED ? DFCS_CHECKED : 0);
    } else {
      s |= DFCS_BUTTONCHECK;
      if ((state & 3) == BST_CHECKED) s |= DFCS_CHECKED;
      if ((state & 3) == BST_INDETERMINATE) s |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    }
    DrawFrameControl(hdc, &b, DFC_BUTTON, s);
    RECT label = right ? RECT{r.left, r.top, b.left - 4, r.bottom} : RECT{b.right + 4, r.top, r.right, r.bottom};
    UINT format = DT_VCENTER | ((w->style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    DrawLabel(hdc, text, label, format, enabled);
    if (focused && !text.empty()) {
      RECT calc = label;
      std::string shown = StripMnemonic(text);
      DrawTextA(hdc, shown.c_str(), static_cast<int>(shown.size()), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      int h = calc.bottom - calc.top;
      RECT f{label.left - 1, label.top + (label.bottom - label.top - h) / 2 - 1, calc.right + 1, 0};
      f.bottom = f.top + h + 2;
      DrawFocusRect(hdc, &f);
    }
  }
  SelectObject(hdc, oldFont);
}

void PaintStatic(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  const UINT type = w->style & SS_TYPEMASK;
  const bool enabled = !(w->style & WS_DISABLED);
  RECT r = ClientRectOf(hwnd);
  if (type == SS_OWNERDRAW) {
    OwnerDraw(hwnd, hdc, ODT_STATIC, 0, enabled ? 0 : ODS_DISABLED, r, 0);
    return;
  }
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORSTATIC, hdc);
  UINT imageType = IMAGE_BITMAP;
  HANDLE image = StaticImage(hwnd, &imageType);
  switch (type) {
    case SS_ICON:
      if (image != nullptr) DrawIcon(hdc, 0, 0, static_cast<HICON>(image));
      break;
    case SS_BITMAP:
      if (image != nullptr) {
        SIZE s = BitmapSize(static_cast<HBITMAP>(image));
        int x = 0, y = 0;
        if (w->style & SS_CENTERIMAGE) {
          FillRect(hdc, &r, bg);
          x = (r.right - s.cx) / 2;
          y = (r.bottom - s.cy) / 2;
        }
        DrawBitmapAt(hdc, static_cast<HBITMAP>(image), x, y);
      }
      break;
    case SS_BLACKRECT: Fill(hdc, r, COLOR_WINDOWFRAME); break;
    case SS_GRAYRECT: Fill(hdc, r, COLOR_3DSHADOW); break;
    case SS_WHITERECT: Fill(hdc, r, COLOR_WINDOW); break;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: {
      RECT line{r.left, r.top, r.right, r.top + 2};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
      break;
    }
    case SS_ETCHEDVERT: {
      RECT line{r.left, r.top, r.left + 2, r.bottom};
      DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
      break;
    }
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); break;
    default: {
      FillRect(hdc, &r, bg);
      UINT format = 0;
      if (type == SS_CENTER) format |= DT_CENTER;
      if (type == SS_RIGHT) format |= DT_RIGHT;
      if (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP || (w->style & SS_CENTERIMAGE)) format |= DT_SINGLELINE;
      else format |= DT_WORDBREAK;
      if (w->style & SS_CENTERIMAGE) format |= DT_VCENTER;
      if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
      UINT ellipsis = w->style & SS_ELLIPSISMASK;
      if (ellipsis == SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
      if (ellipsis == SS_PATHELLIPSIS) format |= DT_PATH_ELLIPSIS;
      if (ellipsis == SS_WORDELLIPSIS) format |= DT_WORD_ELLIPSIS;
      DrawLabel(hdc, w->text, r, format, enabled);
      break;
    }
  }
  if (w->style & SS_SUNKEN) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT);
  SelectObject(hdc, oldFont);
}

void PaintEdit(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  const bool enabled = !(w->style & WS_DISABLED);
  const bool readOnly = (w->style & ES_READONLY) != 0;
  RECT r = ClientRectOf(hwnd);
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, readOnly || !enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, hdc);
  FillRect(hdc, &r, bg);
  size_t selStart = 0, selEnd = 0;
  bool focused = false;
  char password = 0;
  EditPaintState(hwnd, &selStart, &selEnd, &focused, &password);
  std::string text = w->text;
  if (password != 0) text.assign(text.size(), password);
  TEXTMETRICA tm;
  GetTextMetricsA(hdc, &tm);
  const bool showSelection = focused || (w->style & ES_NOHIDESEL);
  COLORREF textColor = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  SetBkMode(hdc, TRANSPARENT);
  std::vector<std::pair<size_t, std::string>> lines;  // start offset and text
  if (w->style & ES_MULTILINE) {
    size_t start = 0;
    for (;;) {
      size_t end = text.find("\r\n", start);
      lines.emplace_back(start, text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 2;
    }
  } else {
    lines.emplace_back(0, text);
  }
  int y = (w->style & ES_MULTILINE) ? 1 : (r.bottom - tm.tmHeight) / 2;
  for (const auto& [start, line] : lines) {
    SIZE s;
    GetTextExtentPoint32A(hdc, line.c_str(), static_cast<int>(line.size()), &s);
    int x = 2;
    if (w->style & ES_CENTER) x = (r.right - s.cx) / 2;
    else if (w->style & ES_RIGHT) x = r.right - 2 - s.cx;
    SetTextColor(hdc, textColor);
    TextOutA(hdc, x, y, line.c_str(), static_cast<int>(line.size()));
    // The selected part, drawn again on the highlight.
    size_t a = std::max(selStart, start), b = std::min(selEnd, start + line.size());
    if (showSelection && b > a) {
      SIZE before, sel;
      GetTextExtentPoint32A(hdc, line.c_str(), static_cast<int>(a - start), &before);
      GetTextExtentPoint32A(hdc, line.c_str() + (a - start), static_cast<int>(b - a), &sel);
      RECT hl{x + before.cx, y, x + before.cx + sel.cx, y + tm.tmHeight};
      Fill(hdc, hl, COLOR_HIGHLIGHT);
      SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(hdc, hl.left, y, line.c_str() + (a - start), static_cast<int>(b - a));
    }
    y += tm.tmHeight;
  }
  SelectObject(hdc, oldFont);
}

void PaintListBox(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  RECT r = ClientRectOf(hwnd);
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, WM_CTLCOLORLISTBOX, hdc);
  FillRect(hdc, &r, bg);
  std::vector<std::pair<std::string, bool>> rows;
  int top = 0, itemHeight = 13, caret = 0;
  bool focused = false;
  ListBoxPaintState(hwnd, &rows, &top, &itemHeight, &caret, &focused);
  const bool ownerDraw = (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  const bool enabled = !(w->style & WS_DISABLED);
  COLORREF textColor = GetTextColor(hdc);
  SetBkMode(hdc, TRANSPARENT);
  for (int i = top, y = 0; i < static_cast<int>(rows.size()) && y < r.bottom; ++i, y += itemHeight) {
    RECT row{0, y, r.right, y + itemHeight};
    const bool selected = rows[static_cast<size_t>(i)].second;
    if (ownerDraw) {
      UINT state = (selected ? ODS_SELECTED : 0) | (focused && i == caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      OwnerDraw(hwnd, hdc, ODT_LISTBOX, static_cast<UINT>(i), state, row,
                static_cast<ULONG_PTR>(SendMessageA(hwnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
      continue;
    }
    if (selected) Fill(hdc, row, COLOR_HIGHLIGHT);
    SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    RECT text{row.left + 2, row.top, row.right - 2, row.bottom};
    const std::string& t = rows[static_cast<size_t>(i)].first;
    DrawTextA(hdc, t.c_str(), static_cast<int>(t.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (focused && i == caret) DrawFocusRect(hdc, &row);
  }
  SelectObject(hdc, oldFont);
}

void PaintComboBox(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (!ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused)) return;
  const bool enabled = !(w->style & WS_DISABLED);
  const bool list = (w->style & 3) == CBS_DROPDOWNLIST;
  RECT r = ClientRectOf(hwnd);
  RECT field{0, 0, r.right, std::min<LONG>(r.bottom, fieldHeight)};
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  HBRUSH bg = ControlColors(hwnd, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC, hdc);
  FillRect(hdc, &field, bg);
  RECT inner = field;
  DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if ((w->style & 3) != CBS_SIMPLE) {
    RECT button{inner.right - GetSystemMetrics(SM_CXVSCROLL), inner.top, inner.right, inner.bottom};
    DrawFrameControl(hdc, &button, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (dropped ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
    inner.right = button.left;
  }
  if (list) {
    RECT text{inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    const bool ownerDraw = (w->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
    if (ownerDraw) {
      UINT state = ODS_COMBOBOXEDIT | (focused && !dropped ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
      OwnerDraw(hwnd, hdc, ODT_COMBOBOX, static_cast<UINT>(cursel), state, text,
                static_cast<ULONG_PTR>(SendMessageA(hwnd, CB_GETITEMDATA, static_cast<WPARAM>(cursel), 0)));
    } else {
      if (focused && !dropped) Fill(hdc, text, COLOR_HIGHLIGHT);
      SetBkMode(hdc, TRANSPARENT);
      SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                                 : focused && !dropped ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
      if (cursel >= 0 && cursel < static_cast<int>(texts.size())) {
        RECT t = text;
        t.left += 2;
        const std::string& s = texts[static_cast<size_t>(cursel)];
        DrawTextA(hdc, s.c_str(), static_cast<int>(s.size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      }
      if (focused && !dropped) DrawFocusRect(hdc, &text);
    }
  }
  SelectObject(hdc, oldFont);
}

void PaintComboDropList(HWND hwnd, HDC hdc) {
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (!ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused) || !dropped) return;
  RECT c = ClientRectOf(hwnd);
  int width = std::max<int>(c.right, static_cast<int>(SendMessageA(hwnd, CB_GETDROPPEDWIDTH, 0, 0)));
  RECT list{0, fieldHeight, width, fieldHeight + std::max(1, static_cast<int>(texts.size())) * itemHeight + 2};
  HGDIOBJ oldFont = SelectWindowFont(hwnd, hdc);
  Fill(hdc, list, COLOR_WINDOW);
  FrameRect(hdc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
  SetBkMode(hdc, TRANSPARENT);
  for (size_t i = 0; i < texts.size(); ++i) {
    RECT row{1, fieldHeight + 1 + static_cast<int>(i) * itemHeight, width - 1,
             fieldHeight + 1 + static_cast<int>(i + 1) * itemHeight};
    const bool h = static_cast<int>(i) == hot;
    if (h) Fill(hdc, row, COLOR_HIGHLIGHT);
    SetTextColor(hdc, GetSysColor(h ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    RECT t{row.left + 2, row.top, row.right, row.bottom};
    DrawTextA(hdc, texts[i].c_str(), static_cast<int>(texts[i].size()), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
}

void PaintScrollBarControl(HWND hwnd, HDC hdc) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, SB_CTL, &si);
  PaintScrollBar(hdc, ClientRectOf(hwnd), (w->style & SBS_VERT) != 0, si, !(w->style & WS_DISABLED));
}

}  // namespace afx::detail
