// Values in the manager's memory blocks (containers, bitmaps) as a TWAIN application reads and
// writes them: at any byte position, whatever its alignment.
#pragma once

#include <cstdint>
#include <cstring>

namespace twain {

template <class T>
void PutAt(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

template <class T>
T GetAt(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace twain
