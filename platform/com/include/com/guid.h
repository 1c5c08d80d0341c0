// GUIDs: the registry form "{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}" both ways, at compile time
// for the constants the code names and at run time for texts read from the registry.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "win32/errors.h"
#include "win32/types.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPCLSID = CLSID*;
using LPIID = IID*;

#define CO_E_CLASSSTRING MAKE_HRESULT_VALUE(0x800401F3u)

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// The registry text of a GUID with its braces, upper-case hex, as StringFromGUID2 writes it. The
// result counts the terminating NUL (39), or is 0 when the buffer holds fewer than 39 characters.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size);
// The same text in a new CoTaskMemAlloc block that the caller frees with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Parses the braced registry form (hex digits in either case); CO_E_CLASSSTRING (CLSIDFromString)
// or E_INVALIDARG (IIDFromString) for anything else.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);

namespace com {

namespace detail {
constexpr int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}
// Reads `count` hex digits at `at`; false when one is not a hex digit.
template <class Char>
constexpr bool ReadHex(std::basic_string_view<Char> text, size_t at, int count, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) {
    int d = HexValue(static_cast<char16_t>(text[at + i]));
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  *value = v;
  return true;
}
}  // namespace detail

// Parses exactly "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters).
template <class Char>
constexpr bool ParseGuid(std::basic_string_view<Char> text, GUID* guid) {
  if (text.size() != 38 || text[0] != Char('{') || text[37] != Char('}') || text[9] != Char('-') ||
      text[14] != Char('-') || text[19] != Char('-') || text[24] != Char('-'))
    return false;
  GUID g{};
  uint32_t v = 0;
  if (!detail::ReadHex(text, 1, 8, &v)) return false;
  g.Data1 = v;
  if (!detail::ReadHex(text, 10, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!detail::ReadHex(text, 15, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  const size_t bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!detail::ReadHex(text, bytes[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *guid = g;
  return true;
}
constexpr bool ParseGuid(std::string_view text, GUID* guid) { return ParseGuid<char>(text, guid); }
constexpr bool ParseGuid(std::u16string_view text, GUID* guid) { return ParseGuid<char16_t>(text, guid); }

// A GUID constant from its registry text; a malformed text does not compile.
consteval GUID Guid(const char (&text)[39]) {
  GUID g{};
  if (!ParseGuid(std::string_view(text, 38), &g)) throw "malformed GUID text";
  return g;
}

// "{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}"
std::u16string FormatGuid(REFGUID guid);
std::string FormatGuidA(REFGUID guid);

// Ordering and hashing, for maps keyed by GUIDs.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const;
};
struct GuidHash {
  size_t operator()(const GUID& g) const;
};

}  // namespace com
