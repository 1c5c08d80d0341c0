// The settings dialog's tests: its page tree read back and clicked as a user would, and the
// source's capabilities read through DS_Entry.
#pragma once

#include <string>
#include <vector>

#include "ui_fixture.h"

namespace quenta_ui_test {

class SettingsSession : public SourceSession {
 protected:
  HWND Tree() const;
  // Every item in pre-order, one line each: two blanks per level, the text, the item data in hex
  // and the state image index.
  std::vector<std::string> TreeLines() const;
  // The first item (pre-order) of that text, or null.
  HTREEITEM Item(const std::string& text) const;
  DWORD ItemData(HTREEITEM item) const;
  int ItemImage(HTREEITEM item) const;
  std::string SelectedText() const;
  // A click on the item's label or on its check box; the item is made visible first.
  void ClickLabel(const std::string& text);
  void ClickBox(const std::string& text);
  // The page shown right of the tree (its template id), 0 when none is.
  UINT ShownPage() const;

  // One capability's current value through DS_Entry, as an integer (0 when it fails).
  int CurrentValue(TW_UINT16 capability);
};

}  // namespace quenta_ui_test
