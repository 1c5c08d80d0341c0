#include "DataSource/CorvaneWindow.h"

namespace Corvane {

namespace {
LONG DefaultWindowId(HWND window) { return window != nullptr ? 1 : 0; }
WindowIdLookup g_WindowIdLookup = DefaultWindowId;
}  // namespace

void SetWindowIdLookup(WindowIdLookup lookup) { g_WindowIdLookup = lookup != nullptr ? lookup : DefaultWindowId; }
LONG GetWindowId(HWND window) { return g_WindowIdLookup(window); }

}  // namespace Corvane
