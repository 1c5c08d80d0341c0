// Dorpel: removes the scan demo that Setup installed, started from the install folder as
// "Dorpel.exe"; the batch it leaves behind deletes the remover and the folder once it has ended.
#include "afx/afxwin.h"
#include "dorpel/dorpel_app.h"
#include "dorpel/resources.h"

int main() {
  static CDorpelApp app;
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &DorpelResources());
  char commandLine[] = "";
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWNORMAL);
}
