// Private profile files: INI-style files of sections ("[name]") and entries ("key=value"), read
// and written as the program's own files. A file name without a folder lies in the Windows
// folder. Section and key names compare without regard to case; texts are bytes.
#pragma once

#include "win32/types.h"

// The value of the key in the section (blanks around it and one pair of enclosing quotes
// removed), else the default. A null key lists the section's keys, a null section the file's
// sections, each ended by a NUL and the list by another. The result is the number of characters
// copied without the final NUL: size - 1 for a value cut short, size - 2 for a cut list.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
// The value's leading decimal number (optional sign); the default when the key is missing or empty.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// Sets the key's value (its line keeps its place and the key its spelling), adding the key at the
// end of the section and the section at the end of the file when they are missing, and making the
// file when it is missing. A null value removes the key, a null key the whole section; a null
// section writes nothing (there is no cache to flush). Each call writes the file at once, whole,
// through a temporary file renamed over it.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// Every line of the section that holds anything (blanks around it removed), each ended by a
// NUL, the list by another; size - 2 when the buffer could not hold them all.
DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName);
// Replaces the section's lines with the entries (each ended by a NUL, the list by another),
// adding the section at the end when the file lacks it and making the file when it is missing;
// null entries remove the section. The file is replaced whole (a temporary file renamed over
// it), so a failed write leaves it as it was.
BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName);
