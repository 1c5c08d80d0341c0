// The program's resources: dialogs 302 and 342, the string table of group 4, the button and
// label bitmaps, the hand cursor and the icon, all drawn by the program itself.
#pragma once

#include "win32/modules.h"

enum : unsigned {
  IDD_INSTALL = 302,
  IDD_REBOOT = 342,
  IDI_INSTALL = 128,
  IDC_BUTTON_HAND = 358,
  IDB_DELVIX_LABEL_FOCUS = 359,
  IDB_DELVIX_LABEL = 360,
  IDB_DRIVERS_LABEL_FOCUS = 361,
  IDB_DRIVERS_LABEL = 362,
};

enum : int {
  IDC_DRIVERS_LABEL = 1000,
  IDC_DRIVERS = 1001,
  IDC_DELVIX = 1002,
  IDC_DELVIX_LABEL = 1003,
  IDC_PROGRESS = 1005,
  IDC_PERCENT = 1006,
  IDC_SHUTDOWN_NOW = 1010,
  IDC_SHUTDOWN_LATER = 1011,
  IDC_REBOOT_TEXT = 1012,
  IDC_INSTRUCTION = 1014,
};

const win32::ModuleResources& ScsiInstallResources();
