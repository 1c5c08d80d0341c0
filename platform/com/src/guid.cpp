#include "com/guid.h"

#include <cstring>

#include "com/combase.h"
#include "win32/errors.h"

namespace com {

std::string FormatGuidA(REFGUID g) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "{";
  auto put = [&](uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) out += hex[(v >> (4 * i)) & 0xF];
  };
  put(g.Data1, 8);
  out += '-';
  put(g.Data2, 4);
  out += '-';
  put(g.Data3, 4);
  out += '-';
  put(g.Data4[0], 2);
  put(g.Data4[1], 2);
  out += '-';
  for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
  out += '}';
  return out;
}

std::u16string FormatGuid(REFGUID guid) {
  std::string narrow = FormatGuidA(guid);
  return std::u16string(narrow.begin(), narrow.end());
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

size_t GuidHash::operator()(const GUID& g) const {
  uint64_t words[2];
  std::memcpy(words, &g, sizeof words);
  return std::hash<uint64_t>()(words[0] * 0x9E3779B97F4A7C15ull ^ words[1]);
}

}  // namespace com

namespace {

HRESULT FromString(LPCOLESTR text, GUID* guid, HRESULT malformed) {
  if (!guid) return E_INVALIDARG;
  if (!text) {
    // A null text is the null GUID, as the system's own parser treats it.
    *guid = GUID{};
    return S_OK;
  }
  size_t n = 0;
  while (n < 39 && text[n]) ++n;
  if (!com::ParseGuid(std::u16string_view(text, n), guid)) return malformed;
  return S_OK;
}

HRESULT ToTaskString(REFGUID guid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(guid, *text, 39);
  return S_OK;
}

}  // namespace

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int size) {
  if (!buffer || size < 39) return 0;
  std::u16string s = com::FormatGuid(guid);
  std::memcpy(buffer, s.c_str(), 39 * sizeof(OLECHAR));
  return 39;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return ToTaskString(clsid, text); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return ToTaskString(iid, text); }
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) { return FromString(text, clsid, CO_E_CLASSSTRING); }
HRESULT IIDFromString(LPCOLESTR text, LPIID iid) { return FromString(text, iid, E_INVALIDARG); }
