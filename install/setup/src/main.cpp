// Setup: installs the scan demo from the installation medium whose folder is the current one.
// Setup [/S] [/N] [/P folder]
#include "afx/afxwin.h"
#include "demosetup/SetupApp.h"
#include "demosetup/SetupResources.h"

PELMO_PROGRAM_VERSION(
    "PELMOVER 1\n"
    "Language 0409\n"
    "CodePage 04B0\n"
    "FileVersion 2.0.1.0\n"
    "ProductVersion 2.0.1.0\n"
    "String ProductName=Orvit Scan Demo Setup\n");

int main() {
  static CSetupApp app;
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &SetupResources());
  // The dialog reads the switches from the command line as Windows shows it.
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
}
