// A textual picture of window trees, for test failures and debugging.
#include <cstdio>

#include "afx/sim.h"
#include "internal.h"
#include "win32/system.h"

namespace afx::detail {
namespace {

// The text in double quotes, as UTF-8: window texts are bytes of the system's code page.
std::string Quote(const std::string& text) {
  const std::string s = win32::AnsiToUtf8(text);
  std::string out = "\"";
  for (char c : s) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

void DumpOne(std::string& out, HWND hwnd, int depth) {
  auto w = GetQuiet(hwnd);
  if (!w) return;
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += w->cls->name;
  if (w->style & WS_CHILD) {
    out += " #";
    out += std::to_string(static_cast<int>(w->id));
  }
  out += ' ';
  out += Quote(w->text);
  char rect[96];
  std::snprintf(rect, sizeof rect, " (%d,%d %dx%d)", static_cast<int>(w->rect.left), static_cast<int>(w->rect.top),
                static_cast<int>(w->rect.right - w->rect.left), static_cast<int>(w->rect.bottom - w->rect.top));
  out += rect;
  if (!(w->style & WS_VISIBLE)) out += " hidden";
  if (w->style & WS_DISABLED) out += " disabled";
  if (GetFocus() == hwnd) out += " focus";
  if (GetActiveWindow() == hwnd) out += " active";
  if (EqualNoCase(w->cls->name, WC_BUTTONA)) {
    UINT type = w->style & BS_TYPEMASK;
    UINT state = ButtonPaintState(hwnd);
    if (type == BS_DEFPUSHBUTTON) out += " default";
    if ((state & 3) == BST_CHECKED) out += " checked";
    if ((state & 3) == BST_INDETERMINATE) out += " indeterminate";
  }
  std::vector<std::string> texts;
  int cursel, hot, fieldHeight, itemHeight;
  bool dropped, focused;
  if (ComboPaintState(hwnd, &texts, &cursel, &hot, &dropped, &fieldHeight, &itemHeight, &focused)) {
    out += " items[";
    for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + Quote(texts[i]);
    out += "] sel=" + std::to_string(cursel);
    if (dropped) out += " dropped";
  }
  std::vector<std::pair<std::string, bool>> rows;
  int top, caret;
  if (ListBoxPaintState(hwnd, &rows, &top, &itemHeight, &caret, &focused)) {
    out += " items[";
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? ", " : "") + std::string(rows[i].second ? "*" : "") + Quote(rows[i].first);
    out += "]";
  }
  out += "\n";
  // A tree's items, one a line below it, indented by their level.
  std::vector<TreeRow> tree;
  if (TreeRows(hwnd, &tree))
    for (const TreeRow& row : tree) {
      out.append(static_cast<size_t>(depth + 1 + row.level) * 2, ' ');
      out += "item " + Quote(row.text);
      if (const UINT image = (row.state & TVIS_STATEIMAGEMASK) >> 12) out += " box=" + std::to_string(image);
      if (row.state & TVIS_EXPANDED) out += " expanded";
      if (row.selected) out += " selected";
      out += "\n";
    }
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    children = w->children;
  }
  for (HWND c : children) DumpOne(out, c, depth + 1);
}

}  // namespace
}  // namespace afx::detail

namespace afx::sim {

std::string Dump(HWND root) {
  std::string out;
  if (root != nullptr) {
    afx::detail::DumpOne(out, root, 0);
    return out;
  }
  for (HWND h : TopLevelWindows()) afx::detail::DumpOne(out, h, 0);
  return out;
}

}  // namespace afx::sim
