// The tool's messages: slots mapped to string ids of the language group that the screen font's
// character set and the user's language choose.
#pragma once

#include <string>

#include "win32/types.h"

class CMessageTable {
 public:
  enum Slot {
    kInstruction = 0,
    kUnsupportedSystem = 1,
    kRebootText = 2,
    kShutdownNow = 3,
    kShutdownLater = 4,
    kCancel = 9,
    kFinish = 10,
    kNotAdministrator = 12,
  };
  static constexpr UINT kDefaultBase = 4;

  // From the character set of the screen's default text font and the user's default language.
  void Init();
  void Init(int charset, LANGID language);

  UINT Base() const { return m_Base; }
  // The string id of a slot in the chosen group (0 for a slot that does not exist).
  UINT StringId(int slot) const;
  static UINT StringId(UINT base, int slot);
  // The slot's text; "%1" in it replaced by the value of the key in [General] of "Delvins.INI".
  // A group that lacks the text gives the text of group 4.
  std::string GetText(int slot, const char* key = nullptr) const;

 private:
  UINT m_Base = kDefaultBase;
};

CMessageTable& MessageTable();
