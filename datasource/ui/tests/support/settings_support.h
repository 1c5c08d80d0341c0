// The settings dialog's tests: its page tree read back and clicked as a user would, and the
// source's capabilities read through DS_Entry.
#pragma once

#include <filesystem>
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

  // One capability's current value through DS_Entry, as an integer (-1 when it fails).
  int CurrentValue(TW_UINT16 capability);
  // Sets one value (TWON_ONEVALUE) through DS_Entry.
  TW_UINT16 SetValue(TW_UINT16 capability, TW_UINT16 type, TW_UINT32 value);
  // Sets an enumeration of the values (current the first) through DS_Entry.
  TW_UINT16 SetList(TW_UINT16 capability, TW_UINT16 type, const std::vector<TW_UINT32>& values);
  // The current value of a window's switch (0x8827, 0x8828 chooses the window by its id), and of
  // a printer's CAP_PRINTERENABLED (CAP_PRINTER chooses it).
  int WindowEnabled(TW_UINT8 windowId);
  // The frame of the emulated scanner's letter sheets (8.5 x 11 inches), which it scans whole.
  TW_UINT16 UseLetterFrame();
  // A simplex scanner with `sheets` letter sheets, file transfers into BMP files, the settings
  // dialog shown and the notices cleared.
  void StartBmpScan(uint32_t sheets);
  // The progress dialog of the running scan (its caption names the maker), or null.
  static HWND ProgressDialog();
  // One page into page<n>.bmp of the root (`file` receives its path); the transfer's result.
  TW_UINT16 TransferPage(int n, std::filesystem::path* file);
  // MSG_ENDXFER: the pending count after it.
  TW_UINT16 EndTransfer();
  int PrinterEnabled(TW_UINT16 printer);
};

}  // namespace quenta_ui_test
