#include "CapabilityReport.h"

#include <iterator>

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

namespace {

void WriteDeviceLine(std::FILE* report, const char* label, const char* text) {
  std::fprintf(report, " ,%s,%s\n", label, CsvField(text ? text : "").c_str());
}

}  // namespace

void WriteReportScanner(std::FILE* report, const char* vendor, const char* product, const char* firmwareVersion) {
  if (!report) return;
  std::fputs("Scanner Capabilities, ,\n", report);
  std::fputs("-----------------------------, , \n", report);
  WriteDeviceLine(report, "Make:", vendor);
  WriteDeviceLine(report, "Model:", product);
  WriteDeviceLine(report, "Firmware Version:", firmwareVersion);
}

void WriteReportVersion(std::FILE* report, BYTE qualifier, const char* version) {
  static const char* const kLabels[] = {"Boot Version:", "CPLD Version:", "FPGA-Image Version:", "FPGA-H/W Version:"};
  if (!report || !version || !*version || qualifier < 1 || qualifier > std::size(kLabels)) return;
  WriteDeviceLine(report, kLabels[qualifier - 1], version);
}
