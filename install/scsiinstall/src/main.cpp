// XJQScsiInstall: installs the SCSI host adapter drivers as "Delvins.INI" beside it describes.
#include <string>

#include "afx/afxwin.h"
#include "scsiinstall/install_app.h"
#include "scsiinstall/resources.h"

int main(int argc, char** argv) {
  static CInstallApp app;
  win32::RegisterModuleResources(GetModuleHandleA(nullptr), &ScsiInstallResources());
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return AfxWinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOWNORMAL);
}
