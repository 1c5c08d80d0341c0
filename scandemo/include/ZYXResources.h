// The scan demo's resources as tables: the string table, the "Please wait ..." dialog, the flag
// bitmaps of English, the command bitmaps and the drop-down menus. The program registers them for
// its own module (RegisterScanDemoResources) before anything asks for a text.
#pragma once

#include <vector>

#include "win32/modules.h"

// The program file's version block as the version section's text: the program carries it in its
// file (PELMO_PROGRAM_VERSION, read by the installer without running it) and registers the same
// block for its loaded module (the About box).
#define ZYXDEMO_VERSION_TEXT                   \
  "PELMOVER 1\n"                               \
  "Language 0409\n"                            \
  "CodePage 04B0\n"                            \
  "FileVersion 1.0.0.0\n"                      \
  "ProductVersion 1.0.0.0\n"                   \
  "String CompanyName=Orvit\n"                 \
  "String FileDescription=Orvit Scan Demo\n"   \
  "String FileVersion=1, 0, 0, 0\n"            \
  "String InternalName=ZYXDemo\n"              \
  "String OriginalFilename=ZYXDemo.exe\n"      \
  "String ProductName=Orvit Scan Demo\n"       \
  "String ProductVersion=1, 0, 0, 0\n"

// Dialog 21, "Please wait ...": one centred text, control 2550, whose language text is 2550.
constexpr int IDD_PLEASE_WAIT = 21;
constexpr int IDC_PLEASE_WAIT_TEXT = 2550;
// The program's title (window title, message box title) and the name of English in the language menu.
constexpr UINT IDS_TITLE = 128;
constexpr UINT IDS_ENGLISH = 129;
// English's flag bitmaps: 16-colour and 256-colour, small and large.
constexpr int IDB_FLAG_16SMALL = 3400;
constexpr int IDB_FLAG_256SMALL = 3401;
constexpr int IDB_FLAG_16LARGE = 3402;
constexpr int IDB_FLAG_256LARGE = 3403;
// A command's bitmap strip: command id * 10 + icon size * 2 (0 small, 1 large) + colour depth
// (0 16 colours, 1 256 colours); four square pictures (normal, selected, marked, disabled) one
// pixel apart.
constexpr int CommandBitmapId(UINT command, int iconSize, int depth) {
  return static_cast<int>(command) * 10 + iconSize * 2 + depth;
}
// The pictures' sizes: commands small 16 and large 24 pixels square; flags 16 x 11 small, 24 x 16 large.
constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 24;

const std::vector<win32::StringEntry>& ScanDemoStrings();
const win32::ModuleResources& ScanDemoResources();
// Registers the resources for the program's own module (GetModuleHandle(nullptr)).
void RegisterScanDemoResources();
