#include "LoadResString.h"

#include <cstring>

#include "afx/afxapp.h"
#include "win32/modules.h"

namespace {

std::string LoadFrom(HINSTANCE module, UINT id) {
  char text[1024] = {};
  int length = LoadStringA(module, id, text, sizeof text);
  if (length <= 0) return {};
  return std::string(text, static_cast<size_t>(length));
}

}  // namespace

std::string LoadResString(UINT id) { return LoadFrom(AfxGetResourceHandle(), id); }

std::string FormatConversions(const std::string& format) {
  std::string conversions;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++i;
    if (i < format.size() && format[i] == '%') continue;
    // Flags, width, precision and length up to the conversion character.
    while (i < format.size() && std::strchr("-+ #0123456789.*hlLqjzt", format[i]) != nullptr) {
      if (format[i] == '*' || std::strchr("hlLqjzt", format[i]) != nullptr) conversions += format[i];
      ++i;
    }
    conversions += i < format.size() ? format[i] : '!';
    conversions += ' ';
  }
  return conversions;
}

std::string LoadFormatString(UINT id) {
  std::string text = LoadResString(id);
  if (AfxGetResourceHandle() == AfxGetInstanceHandle()) return text;
  std::string own = LoadFrom(AfxGetInstanceHandle(), id);
  return FormatConversions(text) == FormatConversions(own) ? text : own;
}
