// What the image store's sources share: paths that must fit, and the rules for numbered names and
// extensions.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "afx/windows.h"

namespace imagestore {

// The longest name in a document folder: "\00000000.INI".
constexpr size_t kNumberedName = 13;

// Formats a path of at most 259 characters; false (and an empty path) when it would not fit.
inline bool FormatPath(char (&path)[MAX_PATH], const char* format, ...) __attribute__((format(printf, 2, 3)));
inline bool FormatPath(char (&path)[MAX_PATH], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(path, MAX_PATH, format, args);
  va_end(args);
  if (n < 0 || n >= MAX_PATH) {
    path[0] = 0;
    return false;
  }
  return true;
}

// An extension the store keeps: three letters or digits (it becomes part of a path, and opening
// a document finds only three-character extensions).
inline bool IsImageExtension(const char* extension) {
  if (extension == nullptr || std::strlen(extension) != 3) return false;
  for (int i = 0; i < 3; ++i) {
    const char c = extension[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// A name of eight digits, a dot and three characters: its number (0 .. 99999999) and extension;
// false for any other name.
inline bool SplitNumberedName(const char* name, int* number, const char** extension) {
  if (std::strlen(name) != 12 || name[8] != '.') return false;
  *number = 0;
  for (int i = 0; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    *number = *number * 10 + (name[i] - '0');
  }
  *extension = name + 9;
  return true;
}

inline bool IsResultExtension(const char* e) {
  return (e[0] | 0x20) == 'i' && (e[1] | 0x20) == 'n' && (e[2] | 0x20) == 'i';
}

// A numbered result file name ("INI" in any case): its number, or 0.
inline int ResultNumber(const char* name) {
  int number = 0;
  const char* extension = nullptr;
  return SplitNumberedName(name, &number, &extension) && IsResultExtension(extension) ? number : 0;
}

// A numbered image name (any other extension) numbered 1 .. `highest`: its number, or 0.
inline int ImageNumber(const char* name, int highest) {
  int number = 0;
  const char* extension = nullptr;
  if (!SplitNumberedName(name, &number, &extension) || IsResultExtension(extension)) return 0;
  return number >= 1 && number <= highest ? number : 0;
}

}  // namespace imagestore
