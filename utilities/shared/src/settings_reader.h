// The reader of the settings file, on an open stream.
#pragma once

#include <cstddef>
#include <cstdio>

namespace utilities::detail {

// Reads the stream as a settings file and returns the value stored for the key, or nullptr. The
// value is left in the buffer (of `size` characters, at least 12), which holds whole lines: a
// line longer than size - 2 characters is passed over and never cut into a value.
const char* ReadSettingsValue(std::FILE* file, const char* key, char* buffer, size_t size);

}  // namespace utilities::detail
