// Text helpers of the window manager: copying out, case-blind comparison, mnemonics.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace afx::detail {

// Text helpers.
int CopyText(const std::string& text, char* buffer, size_t size);
bool EqualNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);
std::string StripMnemonic(std::string_view text);
// The name of a resource given by its number: "#" and the number in decimal.
std::string NumberedName(const void* id);
char MnemonicOf(std::string_view text);
char ToUpperAnsi(char c);

}  // namespace afx::detail
