// What the language manager's sources share: the file and folder names, the commands that carry
// shortcuts, one case-insensitive comparison, and reading text files of the current directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "afx/windows.h"

namespace wynlng {

constexpr int kLineSize = 4096;  // lines of up to 4095 characters
constexpr int kCompleteLines = 317;
constexpr UINT kMenuTextId = 129;

// The 30 commands whose texts carry a shortcut, by row: rows 0-9 Alt+letter, 10-15 Ctrl+letter,
// 16-29 the letter alone.
constexpr UINT kShortcutCommands[30] = {150, 151, 152, 153, 154, 155, 156, 157, 158, 164, 251, 268, 312, 320, 321,
                                        331, 204, 207, 214, 215, 216, 229, 236, 250, 263, 264, 265, 266, 269, 270};
// The shortcut kind of a row: 0 the letter alone, 1 Ctrl, 2 Alt.
constexpr int ShortcutKind(int row) { return row < 10 ? 2 : row < 16 ? 1 : 0; }
int ShortcutRow(UINT id);

// Without regard to case (ASCII letters folded).
int CompareNoCase(const char* a, const char* b);

// Opens a text file named by a Windows path for reading, or null.
std::FILE* OpenText(const char* path);
// The next line without its line end; false at the end. Lines longer than the buffer come in pieces.
bool ReadLine(std::FILE* file, char (&line)[kLineSize]);

// The conversions of a printf-style format ("%s", "%lu", "%*d" ...): what the arguments must be.
std::vector<std::string> Conversions(const char* format);

// Copies at most size - 1 characters and the end; the length copied.
int CopyText(LPSTR buffer, int size, const char* text);

}  // namespace wynlng
