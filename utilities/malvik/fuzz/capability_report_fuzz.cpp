// The page decoders and the report writer on any pages and device strings: nothing reads outside
// the pages, every capability of the table answers, and the report parses as CSV records of
// exactly three fields whose device fields come back as they were given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CapabilityRecord.h"
#include "CapabilityReport.h"
#include "SenseError.h"

namespace {

// An RFC 4180 reader (quoted fields with doubled quotes; records end at a line feed outside
// quotes). Returns false for text that is not well formed.
bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>* records) {
  std::vector<std::string> record(1);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"' && record.back().empty()) {
      for (++i;; ++i) {
        if (i >= text.size()) return false;
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            record.back() += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        record.back() += text[i];
      }
      if (i < text.size() && text[i] != ',' && text[i] != '\n') return false;
      continue;
    }
    if (text[i] == ',') {
      record.emplace_back();
    } else if (text[i] == '\n') {
      records->push_back(std::move(record));
      record.assign(1, std::string());
    } else if (text[i] == '"' || text[i] == '\r') {
      return false;  // a quote or a carriage return inside an unquoted field
    } else {
      record.back() += text[i];
    }
    ++i;
  }
  return record.size() == 1 && record.front().empty();  // the text ends with a line feed
}

// The next part of the input, up to a NUL byte or its end.
std::string Take(std::string_view& input) {
  size_t end = input.find('\0');
  std::string part(input.substr(0, end));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto page = [&](size_t length) {
    std::span<const uint8_t> part = bytes.first(std::min(length, bytes.size()));
    bytes = bytes.subspan(part.size());
    return part;
  };
  CapabilityRecord record;
  record.DecodePageD0(page(CapabilityRecord::kPageD0Size));
  record.DecodePageF1(page(CapabilityRecord::kPageF1Size));
  record.DecodePageD4(page(CapabilityRecord::kPageD4Size));
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const std::string vendor = Take(rest), product = Take(rest), firmware = Take(rest), boot = Take(rest);

  for (int id = -2; id < 100; ++id) record.QueryCapability(id);
  if (record.QueryCapability(10) != 192 || record.QueryCapability(2) != 1 || record.QueryCapability(3) != 1) std::abort();
  if (record.BitsPerSample() > 5 || record.ColorModes() > 7 || record.SamplesPerPixel() > 3) std::abort();
  if (!bytes.empty()) SenseError().GetText(bytes[0], bytes.size() > 1 ? bytes[1] : 0, bytes.size() > 2 ? bytes[2] : 0);

  char* text = nullptr;
  size_t length = 0;
  std::FILE* file = open_memstream(&text, &length);
  if (!file) return 0;
  WriteReportScanner(file, vendor.c_str(), product.c_str(), firmware.c_str());
  WriteReportVersion(file, 1, boot.c_str());
  record.WriteCapabilityReport(file);
  std::fclose(file);
  std::vector<std::vector<std::string>> records;
  const bool parsed = ParseCsv(std::string_view(text, length), &records);
  std::free(text);
  if (!parsed) std::abort();
  const size_t versions = boot.empty() ? 0 : 1;
  if (records.size() != 5 + versions + 5 + 86 + 3) std::abort();
  for (const auto& r : records)
    if (r.size() != 3) std::abort();
  if (records[2][2] != vendor || records[3][2] != product || records[4][2] != firmware) std::abort();
  if (versions && records[5][2] != boot) std::abort();
  return 0;
}
