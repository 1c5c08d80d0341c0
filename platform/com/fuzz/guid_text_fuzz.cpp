// The GUID text parser on any text: it never crashes, and a text it accepts formats back to the
// same GUID (the upper-case form of the text).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/guid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  GUID guid{};
  HRESULT hr = CLSIDFromString(text.c_str(), &guid);
  if (hr != S_OK && hr != CO_E_CLASSSTRING) std::abort();
  if (hr == S_OK && !text.empty()) {
    GUID again{};
    if (CLSIDFromString(com::FormatGuid(guid).c_str(), &again) != S_OK || !(again == guid)) std::abort();
  }
  return 0;
}
