#include "settings_reader.h"

#include <cstring>

namespace utilities::detail {

namespace {

enum class Line { Whole, TooLong, End };

// Reads one line into the buffer without its line end ("\n", or "\r\n" as a text-mode read on
// Windows sees it). The buffer takes a line of size - 2 characters, room that would hold its
// newline and NUL; a longer line is read to its end and the buffer keeps its start.
Line ReadLine(std::FILE* file, char* buffer, size_t size) {
  const size_t room = size - 2;
  size_t length = 0;
  bool fits = true;
  int c = std::fgetc(file);
  if (c == EOF) return Line::End;
  for (; c != EOF && c != '\n'; c = std::fgetc(file)) {
    if (length < room) {
      buffer[length++] = static_cast<char>(c);
    } else {
      fits = false;
    }
  }
  if (fits && c == '\n' && length > 0 && buffer[length - 1] == '\r') --length;
  buffer[length] = '\0';
  return fits ? Line::Whole : Line::TooLong;
}

// Splits the line at every '=' as strtok does (runs of delimiters count as one, leading and
// trailing ones make no piece) and returns the second piece when there are exactly two.
const char* SecondOfTwoPieces(char* line) {
  char* pieces[3] = {};
  int count = 0;
  for (char* p = line; *p && count < 3;) {
    if (*p == '=') {
      ++p;
      continue;
    }
    pieces[count++] = p;
    while (*p && *p != '=') ++p;
    if (*p) *p++ = '\0';
  }
  return count == 2 ? pieces[1] : nullptr;
}

}  // namespace

const char* ReadSettingsValue(std::FILE* file, const char* key, char* buffer, size_t size) {
  static constexpr char kHeader[] = "[Settings]";
  constexpr size_t kHeaderLength = sizeof kHeader - 1;
  if (!file || !key || !buffer || size <= kHeaderLength + 1) return nullptr;
  // Only the start of the first line is compared, so "[Settings]" followed by blanks passes.
  if (ReadLine(file, buffer, size) == Line::End || std::strncmp(buffer, kHeader, kHeaderLength) != 0) return nullptr;
  const size_t keyLength = std::strlen(key);
  const char* value = nullptr;
  for (Line line; !value && (line = ReadLine(file, buffer, size)) != Line::End;) {
    if (line == Line::TooLong || std::strncmp(buffer, key, keyLength) != 0) continue;
    value = SecondOfTwoPieces(buffer);
  }
  if (value && std::strcmp(value, "(null)") == 0) return nullptr;
  return value;
}

}  // namespace utilities::detail
