// The few window services the protocol core needs: the data source's modeless dialog, the
// wrapper of the application's parent window, and the window identifier lookup. The user
// interface toolkit of the device class supplies the real windows.
#pragma once

#include "twain/twain.h"

namespace Corvane {

// The data source's dialog as the protocol core sees it.
class CTWAINUIWindow {
 public:
  virtual ~CTWAINUIWindow() = default;
  virtual void ShowWindow(bool show) = 0;
  virtual void DestroyWindow() = 0;
  // Offers an application's window message (the MSG that TW_EVENT.pEvent points to): the walk
  // starts at the window the message is addressed to and goes up through its parents to the
  // dialog, each of which may consume it; the dialog consumes dialog-navigation input. True when
  // the message was consumed.
  virtual bool PreTranslateMessage(void* message) = 0;
};

// The application's parent window while the source is enabled.
class CTWAINParentWindow {
 public:
  bool Attach(HWND window) {
    m_hWnd = window;
    return window != nullptr;
  }
  HWND Detach() {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    return window;
  }
  HWND GetSafeHwnd() const { return m_hWnd; }

 private:
  HWND m_hWnd = nullptr;
};

// The window identifier of a window (GetWindowLongA with GWL_ID). Until a window layer installs
// its own lookup, every non-null handle counts as a window with an identifier.
using WindowIdLookup = LONG (*)(HWND window);
void SetWindowIdLookup(WindowIdLookup lookup);
LONG GetWindowId(HWND window);

}  // namespace Corvane
