// Dorpel: removes the scan demo that Setup installed, started from the install folder as
// "Dorpel.exe"; the batch it leaves behind deletes the remover and the folder once it has ended.
#include "afx/afxwin.h"
#include "dorpel/dorpel_app.h"
#include "dorpel/resources.h"
#include "win32/modules.h"

PELMO_PROGRAM_VERSION(
    "PELMOVER 1\n"
    "Language 0409\n"
    "CodePage 04B0\n"
    "FileVersion 2.0.1.0\n"
    "ProductVersion 2.0.1.0\n"
    "String FileDescription=Orvit Scan Demo Uninstall\n"
    "String ProductName=Orvit Scan Demo\n");

int main() {
  static CDorpelApp app;
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &DorpelResources());
  char commandLine[] = "";
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
}
