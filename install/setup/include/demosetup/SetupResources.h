// The installer's resources: dialog 102, its icon 128 and the string table of its texts.
#pragma once

#include "win32/modules.h"

enum : unsigned {
  IDD_SETUP = 102,
  IDI_SETUP = 128,
};

// Text ids of the string table (and of the language sections of "Setup.INI").
enum : unsigned {
  IDS_OK = 1,
  IDS_CANCEL = 2,
  IDS_TITLE = 128,
  IDS_CANNOT_CREATE_FOLDER = 805,
  IDS_CANNOT_DELETE_FILE = 806,
  IDS_CANNOT_DELETE_FOLDER = 807,
  IDS_CANNOT_COPY_FILE = 810,
  IDS_NEWER_INSTALLED = 812,
  IDS_COMPLETE = 813,
  IDS_INSTALL_FAILED = 814,
  IDS_UPDATING_REGISTRY = 815,
  IDS_UPDATING_SHORTCUTS = 816,
  IDS_CANNOT_CREATE_SHORTCUT = 817,
  IDS_SHORTCUT_NAME = 818,
  IDS_SHORTCUT_DESCRIPTION = 819,
  IDS_REMOVER_NAME = 820,
  IDS_REMOVER_DESCRIPTION = 821,
  IDS_INSTALL_LINE = 1002,
  IDS_INSTALLED_LINE = 1003,
  IDS_NO_RUNTIME = 1009,
  IDS_DEMO_RUNNING = 1010,
};

// Controls of dialog 102.
enum : int {
  IDC_FOLDER = 1000,
  IDC_INSTALL_LINE = 1002,
  IDC_STATUS = 1003,
};

const win32::ModuleResources& SetupResources();
