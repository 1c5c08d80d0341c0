// The class library's module and thread state. Every module (program or shared library) links
// its own copy of the class library, so this state is the module's own.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "afx/afxwin.h"

namespace afx::mfc {

struct ThreadData;

struct ModuleState {
  std::recursive_mutex m;
  // Each thread's data (see Thread), kept here rather than in thread-local storage with a
  // destructor, which would pin a shared library until the thread ends.
  std::map<std::thread::id, std::unique_ptr<ThreadData>> threads;
  CWinApp* app = nullptr;
  HINSTANCE instance = nullptr;
  HINSTANCE resource = nullptr;
  bool resourceSet = false;
  std::unordered_map<HWND, CWnd*> permanent;
  std::unordered_map<HWND, std::unique_ptr<CWnd>> temporary;
  std::map<std::pair<HGDIOBJ, int>, std::unique_ptr<CGdiObject>> temporaryGdi;  // by handle and kind
  // Temporary device contexts, menus and image lists, by handle and kind; `detach` lets go of the
  // handle before the wrapper is deleted.
  struct Temporary {
    std::unique_ptr<CObject> object;
    void (*detach)(CObject*) = nullptr;
  };
  std::map<std::pair<const void*, int>, Temporary> temporaryObjects;
  std::unordered_map<HMENU, CMenu*> permanentMenus;
};
ModuleState& Module();
// Lets go of the control that `wnd` hosted (CreateControl), when it hosted one; its window is gone.
void ReleaseControl(const CWnd* wnd);

// The temporary wrapper of a handle: an object of type T whose member Field holds the handle,
// made on first use and deleted at idle time without touching the handle.
template <class T, class H, H T::*Field>
T* TemporaryObject(H handle, int kind) {
  if (handle == nullptr) return nullptr;
  ModuleState& m = Module();
  std::lock_guard<std::recursive_mutex> g(m.m);
  auto& e = m.temporaryObjects[{static_cast<const void*>(handle), kind}];
  if (!e.object) {
    auto o = std::make_unique<T>();
    o.get()->*Field = handle;
    e.object = std::move(o);
    e.detach = [](CObject* p) { static_cast<T*>(p)->*Field = nullptr; };
  }
  return static_cast<T*>(e.object.get());
}

struct ThreadData {
  std::vector<MSG> current;     // the messages being handled, innermost last (for Default)
  HWND lockout = nullptr;       // a window whose control notifications UpdateData holds back
  MSG msgCur{};                 // the message of the pump when there is no thread object
  // The tool tip of EnableToolTips, and the tool it shows.
  HWND toolTip = nullptr;
  HWND toolOwner = nullptr;
  INT_PTR lastHit = -1;
  TOOLINFO lastInfo{};
  POINT idlePoint{-1, -1};  // where the last mouse move that ended an idle time was
};
ThreadData& Thread();

// Drops the temporary wrappers (idle time).
void FreeTemporaryObjects();
// Makes sure that the module hears of windows that are gone and pumps the class library's way.
void EnsureModuleHooks();
void ReleaseModuleHooks();
// A temporary object of the common control class for the window class, or null (commctrl.cpp).
std::unique_ptr<CWnd> MakeCommonControlTemporary(const CString& className);
// The built-in texts of the class library, used when the string table has none.
const char* BuiltinText(UINT id);
// The module is a shared library: destroying its main window does not end the thread's loop.
void MarkDllContext();
bool InDllContext();
CString LoadText(UINT id);

}  // namespace afx::mfc
