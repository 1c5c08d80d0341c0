// What the tests of the settings dialog's option pages share: capabilities read and written
// through DS_Entry as an application does, and the page window of a control.
#pragma once

#include <string>
#include <vector>

#include "settings_support.h"

namespace quenta_ui_test {

class PageSession : public SettingsSession {
 protected:
  // MSG_SET of one value; the return code.
  TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value);
  TW_UINT16 SetFix32(TW_UINT16 cap, float value);
  TW_UINT16 SetString(TW_UINT16 cap, const std::string& text);
  // MSG_GETCURRENT: the one value (integer kinds), a TW_FIX32 as a float, a TWTY_STR255 text, and
  // the items of an array (of 8-bit items).
  TW_UINT32 CurrentOne(TW_UINT16 cap);
  float CurrentFix32(TW_UINT16 cap);
  std::string CurrentString(TW_UINT16 cap);
  std::vector<int> CurrentArray(TW_UINT16 cap);

  // The page (a child dialog of the settings dialog) that holds a control of the text.
  HWND PageWith(const char* text) const;
  // The page that a click on the tree item's label shows (found by a text of its own); null,
  // with a failure, when it is not shown.
  HWND SelectPage(const std::string& treeItem, const char* pageText);
  static HWND Control(HWND page, int id) { return GetDlgItem(page, id); }
};

}  // namespace quenta_ui_test
