// The edit control, single-line and multi-line. Typed characters arrive as WM_CHAR; every change
// by the user, EM_REPLACESEL, paste, cut or clear sends EN_UPDATE then EN_CHANGE; WM_SETTEXT
// replaces the text without regard to the limit and notifies only a single-line edit.
// Lines of a multi-line edit are its hard line breaks ("\r\n") and, unless it scrolls
// horizontally, the breaks of word wrapping at its formatting rectangle's width.
#include <algorithm>
#include <cstring>

#include "../gdi/gdi_internal.h"
#include "../render/painters.h"
#include "internal.h"

namespace afx::detail {
namespace {

class Edit : public Control {
 public:
  size_t anchor = 0;
  size_t caret = 0;
  size_t limit = 30000;
  bool modified = false;
  bool canUndo = false;
  std::string undoText;
  size_t undoCaret = 0;
  char passwordChar = 0;
  WORD marginLeft = 0;
  WORD marginRight = 0;

  size_t SelStart() const { return std::min(anchor, caret); }
  size_t SelEnd() const { return std::max(anchor, caret); }
};

bool Multiline(const Window& w) { return (w.style & ES_MULTILINE) != 0; }

void Changed(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, FALSE);
  NotifyCommand(hwnd, EN_UPDATE);
  if (IsWindow(hwnd)) NotifyCommand(hwnd, EN_CHANGE);
}

void Clamp(Window& w, Edit* e) {
  e->anchor = std::min(e->anchor, w.text.size());
  e->caret = std::min(e->caret, w.text.size());
}

// Replaces the selection; respects the limit when asked. Returns false when nothing could change.
bool ReplaceSelection(HWND hwnd, Window& w, Edit* e, std::string insert, bool limited, bool notify) {
  Clamp(w, e);
  if (!Multiline(w)) {
    size_t cut = insert.find_first_of("\r\n");
    if (cut != std::string::npos) insert.resize(cut);
  }
  size_t start = e->SelStart(), end = e->SelEnd();
  size_t rest = w.text.size() - (end - start);
  bool truncated = false;
  if (limited && rest + insert.size() > e->limit) {
    size_t room = e->limit > rest ? e->limit - rest : 0;
    insert.resize(room);
    truncated = true;
  }
  if (insert.empty() && start == end) {
    if (truncated) NotifyCommand(hwnd, EN_MAXTEXT);
    return false;
  }
  e->undoText = w.text;
  e->undoCaret = e->caret;
  e->canUndo = true;
  w.text.replace(start, end - start, insert);
  e->anchor = e->caret = start + insert.size();
  e->modified = true;
  if (truncated) NotifyCommand(hwnd, EN_MAXTEXT);
  if (notify && IsWindow(hwnd)) Changed(hwnd);
  return true;
}

// A line of the text: where it starts and how many characters it shows (its break not counted).
struct Line {
  size_t start;
  size_t length;
};

// The width of the text in the edit's font.
int TextWidth(HDC dc, const std::string& text, size_t start, size_t length) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, text.data() + start, static_cast<int>(length), &size);
  return size.cx;
}

// Breaks one hard line at the width: after the last space that still fits, else after the last
// character that fits (at least one per line). Spaces at a break stay at the end of its line.
void WrapLine(HDC dc, const std::string& text, size_t start, size_t length, int width, std::vector<Line>* out) {
  const size_t end = start + length;
  while (end - start > 0 && TextWidth(dc, text, start, end - start) > width) {
    size_t fit = 1;
    while (start + fit < end && TextWidth(dc, text, start, fit + 1) <= width) ++fit;
    size_t cut = fit;
    for (size_t i = fit; i > 0; --i)
      if (text[start + i - 1] == ' ' || (i < end - start && text[start + i] == ' ')) {
        cut = i;
        break;
      }
    while (start + cut < end && text[start + cut] == ' ') ++cut;
    out->push_back(Line{start, cut});
    start += cut;
  }
  out->push_back(Line{start, end - start});
}

// The lines of the text: its hard line breaks ("\r\n"); a multi-line edit that does not scroll
// horizontally (neither ES_AUTOHSCROLL nor WS_HSCROLL) also breaks each line at the width of its
// formatting rectangle, measured in its font, as Windows' edit control wraps words.
std::vector<Line> Lines(HWND hwnd, const Window& w, const std::string& text) {
  std::vector<Line> lines;
  const bool wraps = (w.style & ES_MULTILINE) && !(w.style & (ES_AUTOHSCROLL | WS_HSCROLL));
  RECT format{0, 0, 0, 0};
  if (wraps) SendMessageA(hwnd, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const int width = format.right - format.left;
  HDC dc = wraps && width > 0 ? GetDC(nullptr) : nullptr;
  HGDIOBJ old = dc != nullptr && w.font != nullptr ? SelectObject(dc, w.font) : nullptr;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    const size_t length = (end == std::string::npos ? text.size() : end) - start;
    if (dc != nullptr) WrapLine(dc, text, start, length, width, &lines);
    else lines.push_back(Line{start, length});
    if (end == std::string::npos) break;
    start = end + 2;
  }
  if (old != nullptr) SelectObject(dc, old);
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  return lines;
}

size_t LineOf(const std::vector<Line>& lines, size_t index) {
  size_t line = 0;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].start <= index) line = i;
  return line;
}

void MoveCaret(Window& w, Edit* e, size_t to, bool extend) {
  e->caret = std::min(to, w.text.size());
  if (!extend) e->anchor = e->caret;
}

size_t Left(const std::string& t, size_t at) {
  if (at == 0) return 0;
  if (at >= 2 && t[at - 1] == '\n' && t[at - 2] == '\r') return at - 2;
  return at - 1;
}

size_t Right(const std::string& t, size_t at) {
  if (at >= t.size()) return t.size();
  if (t[at] == '\r' && at + 1 < t.size() && t[at + 1] == '\n') return at + 2;
  return at + 1;
}

void CopySelection(const Window& w, Edit* e) {
  if (e->passwordChar != 0 || (w.style & ES_PASSWORD)) return;
  size_t s = std::min(e->SelStart(), w.text.size()), end = std::min(e->SelEnd(), w.text.size());
  if (s == end) return;
  SetClipboardText(w.text.substr(s, end - s));
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(hwnd);
  if (!w) return 0;
  if (message == WM_NCCREATE) {
    auto e = std::make_unique<Edit>();
    if (w->style & ES_PASSWORD) e->passwordChar = '*';
    w->control = std::move(e);
  }
  auto* e = dynamic_cast<Edit*>(w->control.get());
  if (e == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  Clamp(*w, e);
  const bool readOnly = (w->style & ES_READONLY) != 0;
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multiline(*w)) {
        code |= DLGC_WANTALLKEYS;
        auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m != nullptr && m->message == WM_KEYDOWN &&
            ((m->wParam == VK_RETURN && !(w->style & ES_WANTRETURN)) || m->wParam == VK_ESCAPE ||
             m->wParam == VK_TAB))
          code &= ~DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_SETTEXT:
      w->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      e->anchor = e->caret = 0;
      e->modified = false;
      e->canUndo = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (!Multiline(*w)) {
        NotifyCommand(hwnd, EN_UPDATE);
        if (IsWindow(hwnd)) NotifyCommand(hwnd, EN_CHANGE);
      }
      return TRUE;
    case WM_CHAR: {
      auto c = static_cast<unsigned char>(wParam);
      switch (c) {
        case 0x01:  // Ctrl+A
          e->anchor = 0;
          e->caret = w->text.size();
          return 0;
        case 0x03: SendMessageA(hwnd, WM_COPY, 0, 0); return 0;
        case 0x16: SendMessageA(hwnd, WM_PASTE, 0, 0); return 0;
        case 0x18: SendMessageA(hwnd, WM_CUT, 0, 0); return 0;
        case 0x1A: SendMessageA(hwnd, WM_UNDO, 0, 0); return 0;
        default: break;
      }
      if (readOnly) {
        MessageBeep(0);
        return 0;
      }
      if (c == 8) {
        if (e->SelStart() == e->SelEnd()) {
          if (e->caret == 0) return 0;
          e->anchor = Left(w->text, e->caret);
        }
        ReplaceSelection(hwnd, *w, e, "", false, true);
        return 0;
      }
      std::string insert;
      if (c == '\r' || c == '\n') {
        if (!Multiline(*w)) {
          MessageBeep(0);
          return 0;
        }
        insert = "\r\n";
      } else if (c == '\t') {
        if (!Multiline(*w)) return 0;
        insert = "\t";
      } else if (c < 0x20 || c == 0x7F) {
        return 0;
      } else {
        char ch = static_cast<char>(c);
        if ((w->style & ES_NUMBER) && !(c >= '0' && c <= '9')) {
          MessageBeep(0);
          return 0;
        }
        if (w->style & ES_UPPERCASE) ch = ToUpperAnsi(ch);
        if (w->style & ES_LOWERCASE) {
          char lower[2] = {ch, 0};
          CharLowerA(lower);
          ch = lower[0];
        }
        insert.assign(1, ch);
      }
      if (!ReplaceSelection(hwnd, *w, e, insert, true, true)) MessageBeep(0);
      return 0;
    }
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      const std::string& t = w->text;
      switch (wParam) {
        case VK_DELETE:
          if (readOnly) return 0;
          if (shift) {
            SendMessageA(hwnd, WM_CUT, 0, 0);
            return 0;
          }
          if (e->SelStart() == e->SelEnd()) {
            if (e->caret >= t.size()) return 0;
            e->anchor = e->caret;
            e->caret = Right(t, e->caret);
          }
          ReplaceSelection(hwnd, *w, e, "", false, true);
          return 0;
        case VK_INSERT:
          if (ctrl) SendMessageA(hwnd, WM_COPY, 0, 0);
          else if (shift) SendMessageA(hwnd, WM_PASTE, 0, 0);
          return 0;
        case VK_LEFT: MoveCaret(*w, e, Left(t, e->caret), shift); return 0;
        case VK_RIGHT: MoveCaret(*w, e, Right(t, e->caret), shift); return 0;
        case VK_HOME:
        case VK_END:
        case VK_UP:
        case VK_DOWN: {
          auto lines = Lines(hwnd, *w, t);
          size_t line = LineOf(lines, e->caret);
          size_t column = e->caret - lines[line].start;
          if (ctrl && wParam == VK_HOME) {
            MoveCaret(*w, e, 0, shift);
          } else if (ctrl && wParam == VK_END) {
            MoveCaret(*w, e, t.size(), shift);
          } else if (wParam == VK_HOME) {
            MoveCaret(*w, e, lines[line].start, shift);
          } else if (wParam == VK_END) {
            MoveCaret(*w, e, lines[line].start + lines[line].length, shift);
          } else if (Multiline(*w)) {
            size_t target = wParam == VK_UP ? (line == 0 ? 0 : line - 1) : std::min(line + 1, lines.size() - 1);
            MoveCaret(*w, e, lines[target].start + std::min(column, lines[target].length), shift);
          }
          return 0;
        }
        default:
          return 0;
      }
    }
    case EM_GETSEL: {
      auto s = static_cast<DWORD>(e->SelStart()), end = static_cast<DWORD>(e->SelEnd());
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = s;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELRESULT(static_cast<WORD>(std::min<DWORD>(s, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      auto start = static_cast<INT_PTR>(static_cast<int>(wParam));
      auto end = static_cast<INT_PTR>(static_cast<int>(lParam));
      const auto size = static_cast<INT_PTR>(w->text.size());
      if (start < 0) {
        e->anchor = e->caret;  // no selection
        return 0;
      }
      if (end < 0) end = size;
      start = std::min(start, size);
      end = std::min(end, size);
      if (start > end) std::swap(start, end);
      e->anchor = static_cast<size_t>(start);
      e->caret = static_cast<size_t>(end);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      std::string text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      if (!wParam) e->canUndo = false;
      ReplaceSelection(hwnd, *w, e, text, true, true);
      if (!wParam) e->canUndo = false;
      return 0;
    }
    case EM_LIMITTEXT:
      e->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<size_t>(wParam);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e->limit);
    case EM_GETLINECOUNT:
      return Multiline(*w) ? static_cast<LRESULT>(Lines(hwnd, *w, w->text).size()) : 1;
    case EM_LINEINDEX: {
      if (!Multiline(*w)) return static_cast<int>(wParam) <= 0 ? 0 : -1;
      auto lines = Lines(hwnd, *w, w->text);
      auto line = static_cast<INT_PTR>(static_cast<int>(wParam));
      if (line < 0) line = static_cast<INT_PTR>(LineOf(lines, e->caret));
      if (static_cast<size_t>(line) >= lines.size()) return -1;
      return static_cast<LRESULT>(lines[static_cast<size_t>(line)].start);
    }
    case EM_LINELENGTH: {
      auto index = static_cast<INT_PTR>(static_cast<int>(wParam));
      size_t at = index < 0 ? e->caret : std::min(static_cast<size_t>(index), w->text.size());
      if (!Multiline(*w)) return static_cast<LRESULT>(w->text.size());
      auto lines = Lines(hwnd, *w, w->text);
      return static_cast<LRESULT>(lines[LineOf(lines, at)].length);
    }
    case EM_LINEFROMCHAR: {
      if (!Multiline(*w)) return 0;
      auto lines = Lines(hwnd, *w, w->text);
      auto index = static_cast<INT_PTR>(static_cast<int>(wParam));
      size_t at = index < 0 ? e->caret : std::min(static_cast<size_t>(index), w->text.size());
      return static_cast<LRESULT>(LineOf(lines, at));
    }
    case EM_GETLINE: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr) return 0;
      WORD room;
      std::memcpy(&room, buffer, sizeof room);
      std::string line;
      if (Multiline(*w)) {
        auto lines = Lines(hwnd, *w, w->text);
        if (wParam >= lines.size()) return 0;
        line = w->text.substr(lines[wParam].start, lines[wParam].length);
      } else {
        line = w->text;
      }
      size_t n = std::min<size_t>(line.size(), room);
      std::memcpy(buffer, line.data(), n);
      return static_cast<LRESULT>(n);
    }
    case EM_GETMODIFY:
      return e->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      e->modified = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      if (wParam) w->style |= ES_READONLY;
      else w->style &= ~static_cast<DWORD>(ES_READONLY);
      InvalidateRect(hwnd, nullptr, FALSE);
      return TRUE;
    case EM_CANUNDO:
      return e->canUndo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO: {
      if (!e->canUndo || readOnly) return FALSE;
      std::string current = w->text;
      size_t caret = e->caret;
      w->text = e->undoText;
      e->anchor = e->caret = std::min(e->undoCaret, w->text.size());
      e->undoText = current;
      e->undoCaret = caret;
      e->modified = true;
      Changed(hwnd);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      e->canUndo = false;
      e->undoText.clear();
      return 0;
    case EM_SETPASSWORDCHAR:
      e->passwordChar = static_cast<char>(wParam);
      if (wParam) w->style |= ES_PASSWORD;
      else w->style &= ~static_cast<DWORD>(ES_PASSWORD);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(e->passwordChar);
    case EM_SETMARGINS:
      if (wParam & EC_LEFTMARGIN) e->marginLeft = LOWORD(lParam) == EC_USEFONTINFO ? 2 : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) e->marginRight = HIWORD(lParam) == EC_USEFONTINFO ? 2 : HIWORD(lParam);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(e->marginLeft, e->marginRight);
    case EM_GETRECT:
      if (lParam != 0) {
        RECT r = ClientRectOf(hwnd);
        r.left += e->marginLeft;
        r.right -= e->marginRight;
        *reinterpret_cast<RECT*>(lParam) = r;
      }
      return 0;
    case EM_SCROLLCARET:
    case EM_SETTABSTOPS:
    case EM_LINESCROLL:
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      return 0;
    case WM_COPY:
      CopySelection(*w, e);
      return 0;
    case WM_CUT:
      if (readOnly) return 0;
      CopySelection(*w, e);
      if (e->SelStart() != e->SelEnd()) ReplaceSelection(hwnd, *w, e, "", false, true);
      return 0;
    case WM_CLEAR:
      if (readOnly || e->SelStart() == e->SelEnd()) return 0;
      ReplaceSelection(hwnd, *w, e, "", false, true);
      return 0;
    case WM_PASTE: {
      if (readOnly || !IsClipboardFormatAvailable(CF_TEXT)) return 0;
      std::string text = ClipboardText();
      if (w->style & ES_NUMBER) {
        for (char c : text) {
          if (c < '0' || c > '9') {
            MessageBeep(0);
            return 0;
          }
        }
      }
      ReplaceSelection(hwnd, *w, e, text, true, true);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (GetFocus() != hwnd) SetFocus(hwnd);
      e->anchor = e->caret = w->text.size();
      return 0;
    case WM_LBUTTONDBLCLK:
      e->anchor = 0;
      e->caret = w->text.size();
      return 0;
    default: {
      static const ControlTraits traits{.paint = PaintEdit,
                                        .keepsFont = true,
                                        .tracksFocus = true,
                                        .focusRepaint = Repaint::Invalidate,
                                        .focusCommands = {EN_SETFOCUS, EN_KILLFOCUS},
                                        .enableRepaint = Repaint::Invalidate};
      return DefControlProc(hwnd, message, wParam, lParam, traits);
    }
  }
}

// What the painter shows: the selection and the focus.
bool EditPaintState(HWND hwnd, size_t* selStart, size_t* selEnd, bool* focused, char* passwordChar) {
  auto* e = ControlOf<Edit>(hwnd);
  if (e == nullptr) return false;
  *selStart = e->SelStart();
  *selEnd = e->SelEnd();
  *focused = e->focused;
  *passwordChar = e->passwordChar;
  return true;
}

// The painter, reading the model above.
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

}  // namespace afx::detail
