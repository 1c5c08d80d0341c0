// The version section of a program file: finding a named section in an ELF file without trusting
// any of its offsets, and parsing the version text the section holds.
#include <cstring>
#include <string>

#include "win32/modules.h"
#include "win32/system.h"

namespace win32 {
namespace {

// The parts of the ELF64 file header and section header that the search reads.
constexpr size_t kHeaderSize = 64;
constexpr size_t kSectionOffsetField = 0x28;  // e_shoff, 8 bytes
constexpr size_t kSectionEntrySizeField = 0x3A;  // e_shentsize, 2 bytes
constexpr size_t kSectionCountField = 0x3C;  // e_shnum, 2 bytes
constexpr size_t kNamesIndexField = 0x3E;  // e_shstrndx, 2 bytes
constexpr size_t kSectionHeaderSize = 64;
constexpr size_t kNameField = 0x00;    // sh_name, 4 bytes
constexpr size_t kOffsetField = 0x18;  // sh_offset, 8 bytes
constexpr size_t kSizeField = 0x20;    // sh_size, 8 bytes
constexpr size_t kMaxNamesSize = 1 << 20;

template <class T>
T Field(const unsigned char* bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes + at, sizeof value);
  return value;
}

bool Within(uint64_t offset, uint64_t size, uint64_t fileSize) { return offset <= fileSize && size <= fileSize - offset; }

bool ReadAt(const std::function<bool(uint64_t, void*, size_t)>& read, uint64_t fileSize, uint64_t offset, size_t size,
            void* out) {
  return Within(offset, size, fileSize) && read(offset, out, size);
}

bool ParseHex16(std::string_view text, WORD* value) {
  if (text.empty() || text.size() > 4) return false;
  WORD v = 0;
  for (char c : text) {
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    v = static_cast<WORD>(v * 16 + digit);
  }
  *value = v;
  return true;
}

// "a.b.c.d", each a decimal number below 65536, into the most and least significant words.
bool ParseFourPart(std::string_view text, DWORD* ms, DWORD* ls) {
  DWORD parts[4] = {};
  int count = 0;
  size_t at = 0;
  bool ended = false;
  while (count < 4 && !ended) {
    size_t end = text.find('.', at);
    std::string_view part = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (part.empty() || part.size() > 5) return false;
    DWORD v = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + static_cast<DWORD>(c - '0');
    }
    if (v > 0xFFFF) return false;
    parts[count++] = v;
    ended = end == std::string_view::npos;
    at = end + 1;
  }
  if (count != 4 || !ended) return false;
  *ms = parts[0] << 16 | parts[1];
  *ls = parts[2] << 16 | parts[3];
  return true;
}

}  // namespace

bool ReadElfSection(const std::function<bool(uint64_t, void*, size_t)>& read, uint64_t fileSize, const char* name,
                    size_t maxSize, std::string* bytes) {
  unsigned char header[kHeaderSize];
  if (!ReadAt(read, fileSize, 0, sizeof header, header)) return false;
  // ELF, 64-bit, little-endian: the kind of program this machine runs.
  if (std::memcmp(header, "\x7f" "ELF", 4) != 0 || header[4] != 2 || header[5] != 1) return false;
  const uint64_t table = Field<uint64_t>(header, kSectionOffsetField);
  const uint16_t entrySize = Field<uint16_t>(header, kSectionEntrySizeField);
  const uint16_t count = Field<uint16_t>(header, kSectionCountField);
  const uint16_t namesIndex = Field<uint16_t>(header, kNamesIndexField);
  if (entrySize != kSectionHeaderSize || namesIndex >= count) return false;
  if (!Within(table, uint64_t{count} * kSectionHeaderSize, fileSize)) return false;
  auto section = [&](uint16_t index, unsigned char (&out)[kSectionHeaderSize]) {
    return ReadAt(read, fileSize, table + uint64_t{index} * kSectionHeaderSize, kSectionHeaderSize, out);
  };
  unsigned char names[kSectionHeaderSize];
  if (!section(namesIndex, names)) return false;
  const uint64_t namesOffset = Field<uint64_t>(names, kOffsetField);
  const uint64_t namesSize = Field<uint64_t>(names, kSizeField);
  if (namesSize == 0 || namesSize > kMaxNamesSize || !Within(namesOffset, namesSize, fileSize)) return false;
  std::string nameTable(static_cast<size_t>(namesSize), '\0');
  if (!read(namesOffset, nameTable.data(), nameTable.size())) return false;
  const size_t nameLength = std::strlen(name);
  for (uint16_t i = 0; i < count; ++i) {
    unsigned char entry[kSectionHeaderSize];
    if (!section(i, entry)) return false;
    const uint32_t at = Field<uint32_t>(entry, kNameField);
    if (at >= nameTable.size() || nameTable.size() - at <= nameLength) continue;
    if (nameTable.compare(at, nameLength, name) != 0 || nameTable[at + nameLength] != '\0') continue;
    const uint64_t offset = Field<uint64_t>(entry, kOffsetField);
    const uint64_t size = Field<uint64_t>(entry, kSizeField);
    if (size > maxSize || !Within(offset, size, fileSize)) return false;
    bytes->assign(static_cast<size_t>(size), '\0');
    return size == 0 || read(offset, bytes->data(), bytes->size());
  }
  return false;
}

bool ParseVersionText(std::string_view text, VersionInfo* version) {
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  VersionInfo v{};
  bool first = true;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return false;
    const std::string_view field = line.substr(0, blank), value = line.substr(blank + 1);
    if (first) {
      if (field != "PELMOVER" || value != "1") return false;
      first = false;
      continue;
    }
    bool ok = false;
    if (field == "Language") {
      ok = ParseHex16(value, &v.language);
    } else if (field == "CodePage") {
      ok = ParseHex16(value, &v.codePage);
    } else if (field == "FileVersion") {
      ok = ParseFourPart(value, &v.fileVersionMS, &v.fileVersionLS);
    } else if (field == "ProductVersion") {
      ok = ParseFourPart(value, &v.productVersionMS, &v.productVersionLS);
    } else if (field == "String") {
      const size_t equals = value.find('=');
      ok = equals != std::string_view::npos && equals > 0;
      if (ok) v.strings.emplace_back(Utf8ToWide(value.substr(0, equals)), Utf8ToWide(value.substr(equals + 1)));
    }
    if (!ok || std::memchr(line.data(), '\0', line.size()) != nullptr) return false;
  }
  if (first) return false;
  *version = std::move(v);
  return true;
}

}  // namespace win32
