// Starting programs as processes of the same system root, beside the shell's starter (shell.h).
//
// CreateProcessA starts a program file as a host process, never through a shell: the program is
// the application name, else the first word of the command line (in double quotes when it holds
// blanks); its path is mapped as paths are, and the rest of the command line is split into the
// program's arguments at blanks outside double quotes. A batch file (".BAT" or ".CMD") runs under
// the batch runner of this layer (batch.h), which takes the batch file's path as its argument.
// The process runs in the same system root (its $PELMO_SYSTEM_ROOT is the caller's root) and in
// the given current folder, else in the caller's current folder; it outlives its starter.
//
// CREATE_SUSPENDED holds the process before its program starts until ResumeThread of its thread
// handle; a held process whose thread handle is closed without being resumed ends without
// running. IDLE_PRIORITY_CLASS and THREAD_PRIORITY_IDLE give the process the host's lowest
// priority (nice 19), BELOW_NORMAL_PRIORITY_CLASS nice 10; a raise that the host refuses fails
// with ERROR_PRIVILEGE_NOT_HELD. The window show state is not used (no process here has a
// console). The process handle is signalled when the process has ended.
//
// Failures: a missing program ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND for a missing folder),
// a folder or a file that is not executable ERROR_BAD_EXE_FORMAT, an empty command
// ERROR_INVALID_PARAMETER, a missing batch runner ERROR_FILE_NOT_FOUND.
#pragma once

#include <string>

#include "afx/afxapp.h"
#include "win32/types.h"

#define DEBUG_PROCESS 0x00000001u
#define DETACHED_PROCESS 0x00000008u
#define CREATE_NEW_CONSOLE 0x00000010u
#define NORMAL_PRIORITY_CLASS 0x00000020u
#define IDLE_PRIORITY_CLASS 0x00000040u
#define HIGH_PRIORITY_CLASS 0x00000080u
#define REALTIME_PRIORITY_CLASS 0x00000100u
#define CREATE_NEW_PROCESS_GROUP 0x00000200u
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000u
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000u
#define CREATE_NO_WINDOW 0x08000000u
#define STARTF_USESHOWWINDOW 0x00000001u
#define STILL_ACTIVE 259u
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
// The previous suspend count (1 for a held process, which then starts; 0 when it runs already),
// or (DWORD)-1 with ERROR_INVALID_HANDLE for a handle that is no thread of CreateProcessA.
DWORD ResumeThread(HANDLE thread);
// The main thread of a process of CreateProcessA: its priority relative to its class.
BOOL SetThreadPriority(HANDLE thread, int priority);
// THREAD_PRIORITY_ERROR_RETURN for a handle that is no such thread.
int GetThreadPriority(HANDLE thread);
// STILL_ACTIVE while the process runs, else its exit code.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

namespace setup {

// The host's nice value of a process's main thread, for tests (-100 when unreadable).
int HostNiceOf(DWORD processId);
// The batch runner program that runs ".BAT" files: PelmoBatch in the programs folder beside this
// layer's library (bin/ beside lib/ in the build and in an installation).
std::string BatchRunnerPath();

}  // namespace setup
