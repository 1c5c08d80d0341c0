// Starting programs and shutting the system down. Neither ever acts on the host's own session:
// ShellExecute starts the named program directly (no shell, no file associations), and a shutdown
// is only recorded in the system root.
#pragma once

#include "afx/shellapi.h"
#include "win32/types.h"

#define EWX_LOGOFF 0x00000000u
#define EWX_SHUTDOWN 0x00000001u
#define EWX_REBOOT 0x00000002u
#define EWX_FORCE 0x00000004u
#define EWX_POWEROFF 0x00000008u
#define SHTDN_REASON_MAJOR_OTHER 0x00000000u

// Records the request (setup::RecordedShutdowns). On an NT-family system a shutdown, restart or
// power-off needs SeShutdownPrivilege enabled in the process token (ERROR_PRIVILEGE_NOT_HELD).
BOOL ExitWindowsEx(UINT flags, DWORD reason);

// ShellExecuteA is the window layer's (afx/shellapi.h), which records each request; this layer
// installs the starter behind it when it is loaded: the verb is null, "open" or "runas"; the file
// a program (mapped as paths are); the parameters are split at blanks outside double quotes; the
// folder becomes the program's working folder. The result is above 32 on success, else an
// SE_ERR_ code (SE_ERR_NOASSOC for a file that is no program).
