// Small readers and writers of registry values for the service.
#pragma once

#include <string>

#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/types.h"

namespace sti::detail {

// A REG_SZ or REG_EXPAND_SZ value as text; false when absent or of another type.
bool ReadText(HKEY key, const char16_t* name, std::u16string* text);
// A REG_DWORD value; false when absent or of another type.
bool ReadDword(HKEY key, const char16_t* name, DWORD* value);
LONG WriteText(HKEY key, const char16_t* name, const std::u16string& text);
LONG WriteDword(HKEY key, const char16_t* name, DWORD value);

}  // namespace sti::detail
