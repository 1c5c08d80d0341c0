// The system's message texts: FormatMessage for the Windows error numbers the system uses.
#pragma once

#include <cstdarg>

#include "win32/types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu
#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

// With FORMAT_MESSAGE_FROM_SYSTEM: the system's text of an error number, ended by "\r\n" as on
// Windows (inserts are not expanded). With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument
// points to an LPSTR that receives a LocalAlloc'ed copy, which the caller frees with LocalFree.
// An unknown number gives 0 and ERROR_MR_MID_NOT_FOUND; other sources are not offered
// (ERROR_INVALID_PARAMETER). The result is the length without the NUL.
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                     va_list* arguments);
