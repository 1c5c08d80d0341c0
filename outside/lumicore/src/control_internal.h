// What the five controls share inside the module: the script, texts, the record of calls, and the
// failure that a member turns into DISP_E_EXCEPTION.
#pragma once

#include <string>
#include <vector>

#include "Lumicore.h"
#include "afx/winuser.h"

namespace lumicore {

// A member that fails with the control's error number.
struct Failure {
  int code;
};

// The script's values (see Lumicore.h); the script is read afresh at each call, so a test may
// change it between calls.
std::string ScriptText(const std::string& section, const std::string& key, const std::string& fallback = "");
int ScriptInt(const std::string& section, const std::string& key, int fallback);
// Whether the scanner control scans through the TWAIN data source manager: always without a
// script, and with one whose [Scan] section says Twain=1; otherwise it plays the script's pages.
bool ScannerIsTwain();
// The text of an error number; empty for 0 and for a number without one.
std::string ErrorText(int code);

// Texts between the controls' 8-bit strings and BSTRs.
std::string Narrow(const std::u16string& text);
std::u16string Wide(const std::string& text);

void RecordCall(const RecordedCall& call);
void RecordPrint(const std::string& path);

// Whether the info object holds a File Import source that this name names (the scanner control
// opens only those): the source's own name or its description, which a program gives its File
// Import control as the scanner name.
bool SourceRegistered(const std::u16string& name);

// The controls' dialogs. A settings page shows one check box per setting and answers true (the
// new states taken) for OK; a choice shows the items in a list and answers true (the selected
// item taken, when one is selected) for OK.
struct SettingCheck {
  std::string text;
  bool on = false;
};
bool ShowSettingsPage(HWND owner, const char16_t* caption, std::vector<SettingCheck>* checks);
bool ShowChoice(HWND owner, const char16_t* caption, const std::vector<std::string>& items, std::string* chosen);

}  // namespace lumicore
