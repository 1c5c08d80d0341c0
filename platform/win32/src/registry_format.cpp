// The text form of a hive: one file per hive, readable and diffable like a .reg file.
//
//   Pelmo4700 Registry Hive 1
//   ; comment lines start with ';', blank lines are ignored
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product]
//   @=sz:"the default value"
//   "Name"=sz:"text with \"quotes\", a back\\slash and a tab\x0009"
//   "Path"=expand_sz:"%SystemRoot%\\System32"
//   "List"=multi_sz:"one","two"
//   "Count"=dword:0000002a
//   "Big"=qword:000000012a05f200
//   "Blob"=hex:01,02,ff
//   "Other"=hex(5):00,00,00,2a
//
// The first line names the format. A section names a key by its path from the hive's root; its
// values follow, one per line, in the order they were first written; sub-keys come after their
// parent, in the order of their upper-case names. Key and value names keep the case they were
// first written in. Names and strings are quoted; inside quotes \" is a quote, \\ a backslash,
// and \xHHHH one UTF-16 code unit (for every character that is not printable); everything else
// is UTF-8. A component of a section's path is written plain unless it starts with a quote or
// holds a character that is not printable, then quoted; a plain component runs to the next
// backslash, the last one to the line's final ']'. @ is the default (unnamed) value. A name the
// registry functions could not have made (a key name holding a backslash, a name holding a NUL
// or longer than the longest name they take) makes the hive corrupt.
//
// Values keep their exact type and bytes: sz/expand_sz hold a string and its terminating NUL,
// multi_sz the strings each with its NUL and the final NUL, dword and qword their little-endian
// 4 or 8 bytes. Data without such a form (a string without its NUL, an odd size, a dword of 3
// bytes, REG_NONE, a type number this system does not know) is written as hex(type):bytes, the
// type in hex; REG_BINARY as hex:bytes. Long hex data continues on the next line after ",\".
#include <cstdio>

#include "registry_internal.h"
#include "root_internal.h"
#include "win32/registry.h"
#include "win32/system.h"

namespace win32::detail {

namespace {

constexpr std::string_view kHeader = "Pelmo4700 Registry Hive 1";
constexpr std::string_view kComment =
    "; The registry's hive. Keys in [brackets], values as \"name\"=type:data (@ is the default value).";
constexpr size_t kHexPerLine = 24;

bool Printable(char16_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
  if (c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE || c == 0xFFFF) return false;
  return true;
}
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string Escape(char16_t c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\x%04x", static_cast<unsigned>(c));
  return buffer;
}

std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\\') {
      out += "\\\\";
    } else if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      out += WideToUtf8(text.substr(i, 2));
      ++i;
    } else if (IsHigh(c) || IsLow(c) || !Printable(c)) {
      out += Escape(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);  // its own UTF-8 form; the hive is written out at every change
    } else {
      out += WideToUtf8(text.substr(i, 1));
    }
  }
  out += '"';
  return out;
}

bool PlainComponent(std::u16string_view name) {
  if (name.empty() || name[0] == u'"') return false;
  for (char16_t c : name)
    if (!Printable(c) || IsHigh(c) || IsLow(c)) return false;
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a number of exactly `digits` hex digits.
bool ParseHex(std::string_view text, size_t digits, uint64_t* value) {
  if (text.size() != digits) return false;
  *value = 0;
  for (char c : text) {
    int d = HexDigit(c);
    if (d < 0) return false;
    *value = (*value << 4) | static_cast<uint64_t>(d);
  }
  return true;
}

bool ValidUtf8(std::string_view text) { return WideToUtf8(Utf8ToWide(text)) == text; }

// Reads a quoted string at text[*pos] (a quote) and moves past its closing quote.
bool ParseQuoted(std::string_view text, size_t* pos, std::u16string* out) {
  if (*pos >= text.size() || text[*pos] != '"') return false;
  size_t i = *pos + 1;
  std::string raw;
  auto flush = [&] {
    if (!ValidUtf8(raw)) return false;
    *out += Utf8ToWide(raw);
    raw.clear();
    return true;
  };
  out->clear();
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return flush();
    }
    if (c != '\\') {
      raw += c;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    char e = text[i + 1];
    if (e == '"' || e == '\\') {
      raw += e;
      i += 2;
    } else if (e == 'x') {
      uint64_t unit = 0;
      if (!ParseHex(text.substr(i + 2, std::min<size_t>(4, text.size() - (i + 2))), 4, &unit) || !flush()) return false;
      *out += static_cast<char16_t>(unit);
      i += 6;
    } else {
      return false;
    }
  }
  return false;
}

std::u16string Units(const std::vector<BYTE>& data) {
  std::u16string units(data.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  return units;
}

void AppendUnits(std::vector<BYTE>* data, std::u16string_view units) {
  for (char16_t c : units) {
    data->push_back(static_cast<BYTE>(c & 0xFF));
    data->push_back(static_cast<BYTE>(c >> 8));
  }
}

std::string HexForm(DWORD type, const std::vector<BYTE>& data, bool wrap) {
  char buffer[32];
  if (type == REG_BINARY) {
    std::snprintf(buffer, sizeof buffer, "hex:");
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(type));
  }
  std::string out = buffer;
  for (size_t i = 0; i < data.size(); ++i) {
    if (i > 0) out += (wrap && i % kHexPerLine == 0) ? ",\\\n  " : ",";
    std::snprintf(buffer, sizeof buffer, "%02x", data[i]);
    out += buffer;
  }
  return out;
}

// The readable form of a value's data, or empty when its type has none.
std::string TextForm(DWORD type, const std::vector<BYTE>& data) {
  char buffer[32];
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::u16string units = Units(data);
      if (units.empty()) return {};
      return (type == REG_SZ ? "sz:" : "expand_sz:") + Quote(std::u16string_view(units).substr(0, units.size() - 1));
    }
    case REG_MULTI_SZ: {
      std::u16string units = Units(data);
      if (units.empty()) return {};
      units.pop_back();  // the list's final NUL; each string keeps its own
      std::string out = "multi_sz:";
      size_t start = 0;
      while (start < units.size()) {
        size_t end = units.find(u'\0', start);
        if (end == std::u16string::npos) return {};
        if (start > 0) out += ",";
        out += Quote(std::u16string_view(units).substr(start, end - start));
        start = end + 1;
      }
      return out;
    }
    case REG_DWORD: {
      if (data.size() != 4) return {};
      uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
      std::snprintf(buffer, sizeof buffer, "dword:%08x", v);
      return buffer;
    }
    case REG_QWORD: {
      if (data.size() != 8) return {};
      uint64_t v = 0;
      for (int i = 7; i >= 0; --i) v = (v << 8) | data[i];
      std::snprintf(buffer, sizeof buffer, "qword:%016llx", static_cast<unsigned long long>(v));
      return buffer;
    }
    default:
      return {};
  }
}

bool ParseHexBytes(std::string_view text, std::vector<BYTE>* data) {
  if (text.empty()) return true;
  size_t i = 0;
  for (;;) {
    uint64_t byte = 0;
    if (i + 2 > text.size() || !ParseHex(text.substr(i, 2), 2, &byte)) return false;
    data->push_back(static_cast<BYTE>(byte));
    i += 2;
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

// Reads "type:data" (continuations already joined).
bool ParseData(std::string_view text, DWORD* type, std::vector<BYTE>* data) {
  data->clear();
  auto startsWith = [&](std::string_view prefix) {
    if (text.substr(0, prefix.size()) != prefix) return false;
    text.remove_prefix(prefix.size());
    return true;
  };
  auto quotedList = [&](bool many, std::vector<std::u16string>* items) {
    size_t pos = 0;
    while (pos < text.size()) {
      if (!items->empty()) {
        if (!many || text[pos] != ',') return false;
        ++pos;
      }
      std::u16string item;
      if (!ParseQuoted(text, &pos, &item)) return false;
      items->push_back(std::move(item));
    }
    return true;
  };
  uint64_t number = 0;
  const bool sz = startsWith("sz:");
  if (sz || startsWith("expand_sz:")) {
    *type = sz ? REG_SZ : REG_EXPAND_SZ;
    std::vector<std::u16string> items;
    if (!quotedList(false, &items) || items.size() != 1) return false;
    AppendUnits(data, items[0]);
    AppendUnits(data, std::u16string(1, u'\0'));
    return true;
  }
  if (startsWith("multi_sz:")) {
    *type = REG_MULTI_SZ;
    std::vector<std::u16string> items;
    if (!quotedList(true, &items)) return false;
    for (const std::u16string& item : items) {
      AppendUnits(data, item);
      AppendUnits(data, std::u16string(1, u'\0'));
    }
    AppendUnits(data, std::u16string(1, u'\0'));
    return true;
  }
  if (startsWith("dword:")) {
    *type = REG_DWORD;
    if (!ParseHex(text, 8, &number)) return false;
    for (int i = 0; i < 4; ++i) data->push_back(static_cast<BYTE>(number >> (8 * i)));
    return true;
  }
  if (startsWith("qword:")) {
    *type = REG_QWORD;
    if (!ParseHex(text, 16, &number)) return false;
    for (int i = 0; i < 8; ++i) data->push_back(static_cast<BYTE>(number >> (8 * i)));
    return true;
  }
  if (startsWith("hex:")) {
    *type = REG_BINARY;
    return ParseHexBytes(text, data);
  }
  if (startsWith("hex(")) {
    size_t close = text.find("):");
    if (close == std::string_view::npos || close == 0 || close > 8) return false;
    uint64_t t = 0;
    if (!ParseHex(text.substr(0, close), close, &t)) return false;
    *type = static_cast<DWORD>(t);
    return ParseHexBytes(text.substr(close + 2), data);
  }
  return false;
}

// The written form of a value's data: the readable form when it reads back to the same bytes,
// else hex.
std::string FormatData(DWORD type, const std::vector<BYTE>& data) {
  std::string text = TextForm(type, data);
  if (!text.empty()) {
    DWORD backType = 0;
    std::vector<BYTE> back;
    if (ParseData(text, &backType, &back) && backType == type && back == data) return text;
  }
  return HexForm(type, data, true);
}

void FormatKey(std::string& out, const std::string& path, const RegKey& key) {
  out += "\n[" + path + "]\n";
  for (const RegValue& value : key.values) {
    out += value.name.empty() ? std::string("@") : Quote(value.name);
    out += '=';
    out += FormatData(value.type, value.data);
    out += '\n';
  }
  for (const auto& [folded, child] : key.children) {
    std::string name = PlainComponent(child->name) ? WideToUtf8(child->name) : Quote(child->name);
    FormatKey(out, path + "\\" + name, *child);
  }
}

bool ParseSection(Hive hive, std::string_view line, RegKey* root, RegKey** current) {
  if (line.size() < 2 || line.back() != ']') return false;
  std::string_view content = line.substr(1, line.size() - 2);
  std::vector<std::u16string> parts;
  size_t pos = 0;
  while (pos <= content.size()) {
    std::u16string part;
    if (pos < content.size() && content[pos] == '"') {
      if (!ParseQuoted(content, &pos, &part)) return false;
    } else {
      size_t end = content.find('\\', pos);
      if (end == std::string_view::npos) end = content.size();
      std::string_view raw = content.substr(pos, end - pos);
      if (!ValidUtf8(raw)) return false;
      part = Utf8ToWide(raw);
      pos = end;
    }
    if (part.empty()) return false;
    parts.push_back(std::move(part));
    if (parts.size() > kMaxKeyDepth + 1) return false;  // deeper than the registry functions go
    if (pos == content.size()) break;
    if (content[pos] != '\\') return false;
    ++pos;
  }
  if (parts.empty() || Fold(parts[0]) != Fold(Utf8ToWide(HiveRootName(hive)))) return false;
  RegKey* key = root;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (!ValidKeyName(parts[i])) return false;
    key = key->MakeChild(parts[i]);
  }
  *current = key;
  return true;
}

bool ParseValue(std::string_view line, RegKey* key) {
  std::u16string name;
  size_t pos = 0;
  if (line[0] == '@') {
    pos = 1;
  } else if (!ParseQuoted(line, &pos, &name) || name.empty() || !ValidValueName(name)) {
    return false;
  }
  if (pos >= line.size() || line[pos] != '=') return false;
  RegValue value;
  value.name = std::move(name);
  if (!ParseData(line.substr(pos + 1), &value.type, &value.data)) return false;
  if (key->Value(value.name)) return false;  // one value written twice: not a file we wrote
  key->values.push_back(std::move(value));
  return true;
}

}  // namespace

std::string FormatHive(Hive hive, const RegKey& root) {
  std::string out;
  out += kHeader;
  out += "\n";
  out += kComment;
  out += "\n";
  FormatKey(out, HiveRootName(hive), root);
  return out;
}

bool ParseHive(Hive hive, std::string_view text, RegKey* root, size_t* badLine) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  *badLine = 1;
  if (lines.empty() || lines[0] != kHeader) return false;
  RegKey* current = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    *badLine = i + 1;
    std::string_view line = lines[i];
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      if (!ParseSection(hive, line, root, &current)) return false;
      continue;
    }
    if (!current || (line[0] != '@' && line[0] != '"')) return false;
    // Hex data may go on over lines ending in a backslash.
    std::string joined(line);
    while (!joined.empty() && joined.back() == '\\' && i + 1 < lines.size()) {
      joined.pop_back();
      std::string_view next = lines[++i];
      next.remove_prefix(std::min(next.find_first_not_of(' '), next.size()));
      joined += next;
    }
    if (!ParseValue(joined, current)) return false;
  }
  *badLine = 0;
  return true;
}

}  // namespace win32::detail
