// The class library's module and thread state. Every module (program or shared library) links
// its own copy of the class library, so this state is the module's own.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "afx/afxwin.h"

namespace afx::mfc {

struct ModuleState {
  std::recursive_mutex m;
  CWinApp* app = nullptr;
  HINSTANCE instance = nullptr;
  HINSTANCE resource = nullptr;
  bool resourceSet = false;
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
  std::map<std::pair<HGDIOBJ, int>, std::unique_ptr<CGdiObject>> temporaryGdi;  // by handle and kind
};
ModuleState& Module();

struct ThreadData {
  std::vector<MSG> current;     // the messages being handled, innermost last (for Default)
  HWND lockout = nullptr;       // a window whose control notifications UpdateData holds back
  MSG msgCur{};                 // the message of the pump when there is no thread object
};
ThreadData& Thread();

// Drops the temporary wrappers (idle time).
void FreeTemporaryObjects();
// Makes sure that the module hears of windows that are gone and pumps the class library's way.
void EnsureModuleHooks();
// A temporary object of the common control class for the window class, or null (commctrl.cpp).
std::unique_ptr<CWnd> MakeCommonControlTemporary(const CString& className);
// The built-in texts of the class library, used when the string table has none.
const char* BuiltinText(UINT id);
// The module is a shared library: destroying its main window does not end the thread's loop.
void MarkDllContext();
CString LoadText(UINT id);

}  // namespace afx::mfc
