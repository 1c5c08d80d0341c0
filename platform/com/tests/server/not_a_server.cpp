// A module with an export, but not the one an in-process server needs.
#include "win32/types.h"

extern "C" PELMO_EXPORT int NotAServer() { return 1; }
