// ZYXDemo [-v]: the scan demonstration program. It works in the system root ($PELMO_SYSTEM_ROOT),
// where `devsetup --toolkit` registered the imaging toolkit's controls and info object, and finds
// its languages, help files and images below its current directory; -v shows the stored images
// without a scanner.
#include <string>

#include "ZYXDemo.h"
#include "ZYXResources.h"

PELMO_PROGRAM_VERSION(ZYXDEMO_VERSION_TEXT);

CZYXDemoApp theApp;

int main(int argc, char** argv) {
  RegisterScanDemoResources();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWNORMAL);
}
