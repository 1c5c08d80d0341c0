// What a data source needs of the data source manager: the manager's module and entry point for
// the call-backs (MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK) when the application handed over
// no entry points with DAT_ENTRYPOINT.
#pragma once

#include "twain/twain.h"

namespace twain {

constexpr const char* kManagerModuleName = "TWAIN_32.DLL";
constexpr const char* kManagerEntryName = "DSM_Entry";

// The manager module, found only among the stand-in modules registered in-process and in the
// platform's module folders: never through the current directory or a library search path.
// Null when there is none. The caller frees it with FreeLibrary.
HMODULE LoadManagerModule();

}  // namespace twain
