// The remover's resources: dialog 102, its string table, icon 130 and its version.
#pragma once

#include "win32/modules.h"

enum : unsigned {
  IDD_DORPEL = 102,
  IDI_DORPEL = 130,
};

enum : int {
  IDC_FOLDER_TEXT = 1000,
  IDC_STATUS_LINE = 1001,
};

// The string table's texts.
enum : unsigned {
  IDS_TITLE = 130,
  IDS_CANNOT_DELETE_FILE = 806,
  IDS_CANNOT_DELETE_FOLDER = 807,
  IDS_COMPLETE = 830,
  IDS_FAILED = 831,
  IDS_NO_PROGRAM_FOLDER = 832,
  IDS_REMOVING_REGISTRY = 833,
  IDS_REMOVING_SHORTCUTS = 834,
  IDS_REMOVING_FILES = 835,
};

// The template's own text of static 1000, which the install folder fills in.
constexpr const char* kFolderTextFormat = "Uninstall Orvit Scan Demo from\r\n%s";

const win32::ModuleResources& DorpelResources();
