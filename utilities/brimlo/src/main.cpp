// brimlo: the firmware flash tool. It works in the system root ($PELMO_SYSTEM_ROOT), where the
// device set-up registered the scanner and the firmware-update component.
#include <string>

#include "brimlo.h"
#include "brimloDlg.h"

CbrimloApp theApp;

int main(int argc, char** argv) {
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &BrimloResources());
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
