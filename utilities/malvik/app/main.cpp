// malvik, the calibration and diagnostics tool of the scanner's QLT module: a dialog program.
// It works in the system root $PELMO_SYSTEM_ROOT; without a display its user's part comes from
// the script $PELMO_UI_SCRIPT names, and it ends when the script is used up.
#include "afx/afxwin.h"
#include "vanticApp.h"
#include "vanticDlg.h"

namespace {
CvanticApp theApp;
}  // namespace

int main() {
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &MalvikResources());
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
}
