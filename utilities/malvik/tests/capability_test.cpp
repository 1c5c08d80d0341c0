#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CapabilityRecord.h"
#include "CapabilityReport.h"
#include "SenseError.h"
#include "UtilityFiles.h"
#include "python_reader.h"
#include "win32/files.h"
#include "win32/root.h"

namespace fs = std::filesystem;

namespace {

enum class Page { D0, F1, D4 };

// Three pages, all zero until set.
struct Pages {
  BYTE d0[CapabilityRecord::kPageD0Size] = {};
  BYTE f1[CapabilityRecord::kPageF1Size] = {};
  BYTE d4[CapabilityRecord::kPageD4Size] = {};
  BYTE* page(Page p) { return p == Page::D0 ? d0 : p == Page::F1 ? f1 : d4; }
  void set(Page p, size_t offset, std::initializer_list<BYTE> bytes) {
    for (BYTE b : bytes) page(p)[offset++] = b;
  }
  // Decoded in the order of the start-up flow.
  CapabilityRecord decode() const {
    CapabilityRecord record;
    record.DecodePageD0(d0);
    record.DecodePageF1(f1);
    record.DecodePageD4(d4);
    return record;
  }
};

// What a writer puts into a stream, as text.
template <class Write>
std::string Written(Write write) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* file = open_memstream(&text, &size);
  write(file);
  std::fclose(file);
  std::string result(text, size);
  std::free(text);
  return result;
}

std::string ReportOf(const CapabilityRecord& record) {
  return Written([&](std::FILE* f) { record.WriteCapabilityReport(f); });
}

// The value field of each " ,<label>,<value>" line of a report, by label.
std::map<std::string, std::string> ValuesByLabel(const std::string& report) {
  std::map<std::string, std::string> values;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" ,", 0) != 0) continue;
    size_t comma = line.rfind(',');
    values[line.substr(2, comma - 2)] = line.substr(comma + 1);
  }
  return values;
}

bool IsConstantTrue(int id) { return id == 10 || id == 2 || id == 3; }

// The flag rows that come from one bit of one page: id, label, page, byte, bit.
struct FlagBit {
  int id;
  const char* label;
  Page page;
  size_t offset;
  int bit;
};
const FlagBit kFlagBits[] = {
    {9, "JPEG Grayscale", Page::D0, 17, 5},
    {14, "Color Deskew", Page::D0, 16, 0},
    {19, "Color Background Saturation", Page::D0, 26, 6},
    {17, "Color Crop", Page::D0, 16, 1},
    {20, "Color Rotation", Page::D0, 12, 4},
    {29, "Color Suppression", Page::D0, 26, 4},
    {18, "Auto Color Detect", Page::D0, 26, 7},
    {25, "Forced format rescan", Page::D0, 26, 5},
    {70, "Toggle Color Mode", Page::D0, 26, 3},
    {85, "Alert Toggle Patch", Page::D0, 27, 1},
    {21, "0 degree rotation", Page::D0, 12, 3},
    {22, "90 degree rotation", Page::D0, 12, 2},
    {23, "180 degree rotation", Page::D0, 12, 1},
    {24, "270 degree rotation", Page::D0, 12, 0},
    {1, "Auto Crop Width", Page::D0, 5, 1},
    {26, "Auto Orientation", Page::D0, 12, 7},
    {27, "Assisted Auto Orientation", Page::D0, 12, 6},
    {28, "Advanced Clarity", Page::D0, 6, 2},
    {36, "Moire Removal", Page::D0, 13, 1},
    {37, "Staple Detection", Page::D0, 6, 7},
    {38, "Dust Detection", Page::D0, 6, 5},
    {39, "Verify Count", Page::D0, 6, 6},
    {44, "Reduce Bleedthrough", Page::D0, 13, 0},
    {65, "ICC Camera Data", Page::D0, 18, 0},
    {66, "SRGB Camera Contol", Page::D0, 22, 0},
    {67, "Camera Gamma Control", Page::D0, 22, 1},
    {78, "Dark Background Photo Crop", Page::D0, 14, 3},
    {89, "Front Camera Calibration", Page::D0, 14, 7},
    {90, "Back Camera Calibration", Page::D0, 14, 6},
    {45, "Endorser: Front Pre-scan", Page::D4, 4, 7},
    {46, "Endorser: Front Post scan", Page::D4, 4, 6},
    {47, "Endorser: Back Pre-scan", Page::D4, 4, 5},
    {48, "Endorser: Back Post scan", Page::D4, 4, 4},
    {75, "Counter: Reset on Patch", Page::D4, 10, 3},
    {76, "Counter: Print on Patch Sheets Control", Page::D4, 4, 2},
    {77, "Counter: Increment on Patch", Page::D4, 10, 2},
    {57, "Horizontal Offset", Page::D4, 66, 7},
    {30, "Host Buffer Management", Page::F1, 5, 0},
    {32, "Trap Resolve", Page::F1, 5, 3},
    {74, "Error Recovery", Page::F1, 10, 0},
    {15, "Clear Error", Page::F1, 11, 0},
    {31, "Rescan", Page::F1, 5, 1},
    {34, "Date & Time", Page::F1, 5, 4},
    {58, "Negate Image", Page::F1, 28, 0},
    {59, "High Skew Fault Detect", Page::F1, 39, 7},
    {60, "High Skew Scan Mode", Page::F1, 39, 6},
    {64, "Very Long Document", Page::F1, 9, 2},
    {79, "Start of Job Control", Page::F1, 5, 5},
    {81, "ADF Controls", Page::F1, 28, 4},
    {88, "Sleep Mode", Page::F1, 5, 2},
    {91, "QLT Test Pattern", Page::F1, 4, 1},
    {92, "Front End Test Pattern", Page::F1, 4, 2},
    {93, "Camera Test Pattern", Page::F1, 4, 3},
    {42, "Multifeed available", Page::F1, 10, 7},
    {33, "Multifeed trapmode", Page::F1, 9, 7},
    {40, "Multifeed by length", Page::F1, 10, 3},
    {41, "Multifeed by zones", Page::F1, 10, 2},
    {43, "Multifeed using minimum", Page::F1, 10, 1},
    {68, "Multifeed disable", Page::F1, 28, 2},
    {80, "Multifeed Sensor Sensitivity", Page::F1, 28, 3},
    {61, "Ignore Holes", Page::F1, 28, 1},
};

// Every row of the report with what it prints when all three pages are zero ("SECTION": a
// section heading).
const std::pair<const char*, const char*> kAllZeroRows[] = {
    {"JPEG Grayscale", "False"},
    {"JPEG YUV", "True"},
    {"Color Dropout Color Flags", "0x0"},
    {"Color Deskew", "False"},
    {"Color Background Saturation", "False"},
    {"Color Crop", "False"},
    {"Color Rotation", "False"},
    {"Color Suppression", "False"},
    {"Auto Color Detect", "False"},
    {"Dual Window ACD", "False"},
    {"Forced format rescan", "False"},
    {"Toggle Color Mode", "False"},
    {"Alert Toggle Patch", "False"},
    {"0 degree rotation", "False"},
    {"90 degree rotation", "False"},
    {"180 degree rotation", "False"},
    {"270 degree rotation", "False"},
    {"Auto Crop Width", "False"},
    {"Auto Crop Length", "True"},
    {"Auto Orientation", "False"},
    {"Assisted Auto Orientation", "False"},
    {"Advanced Clarity", "False"},
    {"Moire Removal", "False"},
    {"Staple Detection", "False"},
    {"Dust Detection", "False"},
    {"Verify Count", "False"},
    {"Reduce Bleedthrough", "False"},
    {"ICC Camera Data", "False"},
    {"SRGB Camera Contol", "False"},
    {"Camera Gamma Control", "False"},
    {"Max Set Window Rev", "0"},
    {"Dark Background Photo Crop", "False"},
    {"Front Camera Calibration", "False"},
    {"Back Camera Calibration", "False"},
    {"Endorser Capabilities", "SECTION"},
    {"Endorser Flags (2=Front 4=back)", "0x0"},
    {"Max String", "0"},
    {"Endorser: Front Pre-scan", "False"},
    {"Endorser: Front Post scan", "False"},
    {"Endorser: Back Pre-scan", "False"},
    {"Endorser: Back Post scan", "False"},
    {"Counter: Reset on Patch", "False"},
    {"Counter: Print on Patch Sheets Control", "False"},
    {"Counter: Increment on Patch", "False"},
    {"Horizontal Offset", "False"},
    {"Endorser: Max Fonts", "0"},
    {"Endorser: Max Spacing", "0"},
    {"Scanner Capabilites", "SECTION"},
    {"Duplex scanner", "False"},
    {"Host Buffer Management", "False"},
    {"Multiple Speeds", "False"},
    {"Page Detection", "True"},
    {"Polar Rotation", "0"},
    {"Picking Rectangle", "0"},
    {"Trap Resolve", "False"},
    {"Error Recovery", "False"},
    {"Clear Error", "False"},
    {"Rescan", "False"},
    {"Date & Time", "False"},
    {"Negate Image", "False"},
    {"High Skew Fault Detect", "False"},
    {"High Skew Scan Mode", "False"},
    {"Very Long Document", "False"},
    {"Max Feed Length", "0"},
    {"Start of Job Control", "False"},
    {"ADF Controls", "False"},
    {"Maximum elevator sheets", "0"},
    {"Maximum ADF timeout", "0"},
    {"Maximum Energy Star timeout", "0"},
    {"Sleep Mode", "False"},
    {"QLT Test Pattern", "False"},
    {"Front End Test Pattern", "False"},
    {"Camera Test Pattern", "False"},
    {"Cached Rescan", "False"},
    {"Multifeed Capabilities", "SECTION"},
    {"Multifeed available", "False"},
    {"Multifeed trapmode", "False"},
    {"Multifeed sensors", "0"},
    {"Multifeed by length", "False"},
    {"Multifeed by zones", "False"},
    {"Multifeed using minimum", "False"},
    {"Multifeed disable", "False"},
    {"Multifeed Sensor Sensitivity", "False"},
    {"Ignore Holes", "False"},
    {"Minimum Ignore Hole Size 1/10 inches", "0"},
    {"Maximum Ignore Hole Size", "0"},
};

const std::string kSectionDashes(42, '-');

TEST(CapabilityRecord, EachFlagBitTurnsOnItsCapabilityAlone) {
  const auto rows = CapabilityReportRows();
  for (const FlagBit& flag : kFlagBits) {
    Pages pages;
    pages.page(flag.page)[flag.offset] = static_cast<BYTE>(1u << flag.bit);
    const CapabilityRecord record = pages.decode();
    const auto report = ValuesByLabel(ReportOf(record));
    for (const CapabilityReportRow& row : rows) {
      if (row.form != PrintForm::Boolean) continue;
      const bool on = row.id == flag.id || IsConstantTrue(row.id);
      EXPECT_EQ(record.QueryCapability(row.id) != 0, on) << flag.label << ": capability " << row.id;
      ASSERT_EQ(report.count(row.label), 1u) << row.label;
      EXPECT_EQ(report.at(row.label), on ? "True" : "False") << flag.label << ": row " << row.label;
    }
    EXPECT_EQ(record.QueryCapability(flag.id), 1u) << flag.label;
  }
  // Every flag row of the report is covered: by a single bit above, by the derived flags below,
  // or as a constant.
  std::set<int> covered = {86, 13, 35, 10, 2, 3, 94};
  for (const FlagBit& flag : kFlagBits) covered.insert(flag.id);
  for (const CapabilityReportRow& row : rows) {
    if (row.form == PrintForm::Boolean) {
      EXPECT_TRUE(covered.count(row.id)) << row.label;
    }
  }
}

// Flags and numbers made from more than one bit, and the numbers of the report.
TEST(CapabilityRecord, DerivedValues) {
  struct Case {
    const char* name;
    Page page;
    size_t offset;
    std::vector<BYTE> bytes;
    int id;
    DWORD value;
    const char* printed;  // in the report
    size_t extraOffset = 0;  // more bytes on the same page
    std::vector<BYTE> extra = {};
  };
  const Case cases[] = {
      {"dual window ACD: bit 7 only", Page::D0, 26, {0x80}, 86, 0, "False"},
      {"dual window ACD: bit 0 only", Page::D0, 26, {0x01}, 86, 0, "False"},
      {"dual window ACD: both", Page::D0, 26, {0x81}, 86, 1, "True"},
      {"duplex: bit 6 only", Page::F1, 4, {0x40}, 13, 0, "False"},
      {"duplex: bit 7 only", Page::F1, 4, {0x80}, 13, 0, "False"},
      {"duplex: both", Page::F1, 4, {0xC0}, 13, 1, "True"},
      {"test patterns: QLT", Page::F1, 4, {0x0E}, 91, 1, "True"},
      {"test patterns: front end", Page::F1, 4, {0x0E}, 92, 1, "True"},
      {"test patterns: camera", Page::F1, 4, {0x0E}, 93, 1, "True"},
      {"multiple speeds 0x01", Page::F1, 39, {0x01}, 35, 0, "False"},
      {"multiple speeds 0x02", Page::F1, 39, {0x02}, 35, 1, "True"},
      {"multiple speeds 0x10", Page::F1, 39, {0x10}, 35, 0, "False"},
      {"multiple speeds 0xCF", Page::F1, 39, {0xCF}, 35, 1, "True"},
      {"max feed length 04 B0", Page::F1, 16, {0x00, 0x00, 0x04, 0xB0}, 73, 1, "1"},
      {"max feed length 04 AF", Page::F1, 16, {0x00, 0x00, 0x04, 0xAF}, 73, 0, "0"},
      {"max feed length 01 00 00", Page::F1, 16, {0x00, 0x01, 0x00, 0x00}, 73, 54, "54"},
      {"max feed length all ones", Page::F1, 16, {0xFF, 0xFF, 0xFF, 0xFF}, 73, 3579139, "3579139"},
      {"max string: count 2", Page::D4, 84, {2, 0, 0x02, 0x11, 0x01, 0x22}, 12, 34, "34"},
      {"max string: count 0 is 1", Page::D4, 84, {0, 0, 0x01, 0x05}, 12, 5, "5"},
      {"max string: count 0 stops after one", Page::D4, 84, {0, 0, 0x02, 0x11, 0x01, 0x22}, 12, 0, "0"},
      {"max string: count 1 stops after one", Page::D4, 84, {1, 0, 0x02, 0x11, 0x01, 0x22}, 12, 0, "0"},
      {"max string: first match wins", Page::D4, 84, {3, 0, 0x01, 0x07, 0x01, 0x22}, 12, 7, "7"},
      {"max string: none", Page::D4, 84, {2, 0, 0x02, 0x11, 0x03, 0x22}, 12, 0, "0"},
      {"max string: last pair on the page", Page::D4, 84, {255}, 12, 0x77, "119", 252, {0x01, 0x77}},
      {"max string: pair past the page", Page::D4, 84, {255}, 12, 0, "0", 254, {0x01}},
      {"multifeed sensors 0x70", Page::F1, 10, {0x70}, 87, 7, "7"},
      {"multifeed sensors 0x10", Page::F1, 10, {0x10}, 87, 1, "1"},
      {"multifeed sensors 0x8F", Page::F1, 10, {0x8F}, 87, 0, "0"},
      {"elevator sheets", Page::F1, 32, {0x01, 0x02}, 82, 258, "258"},
      {"ADF timeout", Page::F1, 31, {0xC8}, 83, 200, "200"},
      {"energy star timeout", Page::F1, 34, {0xFF, 0xFF}, 84, 65535, "65535"},
      {"max set window rev", Page::D0, 11, {0xAB}, 71, 171, "171"},
      {"dropout flags 0xFF", Page::D0, 21, {0xFF}, 6, 0xE0, "0xE0"},
      {"dropout flags 0x1F", Page::D0, 21, {0x1F}, 6, 0, "0x0"},
      {"endorser flags 0x80", Page::D4, 4, {0x80}, 11, 2, "0x2"},
      {"endorser flags 0x40", Page::D4, 4, {0x40}, 11, 2, "0x2"},
      {"endorser flags 0x20", Page::D4, 4, {0x20}, 11, 4, "0x4"},
      {"endorser flags 0x10", Page::D4, 4, {0x10}, 11, 4, "0x4"},
      {"endorser flags 0x50", Page::D4, 4, {0x50}, 11, 6, "0x6"},
      {"endorser flags 0x0F", Page::D4, 4, {0x0F}, 11, 0, "0x0"},
      {"endorser max fonts", Page::D4, 7, {0xFE}, 69, 254, "254"},
      {"endorser max spacing", Page::D4, 8, {0x03}, 72, 3, "3"},
      {"minimum hole size", Page::F1, 29, {0x05}, 62, 5, "5"},
      {"maximum hole size", Page::F1, 30, {0xC8}, 63, 200, "200"},
  };
  for (const Case& c : cases) {
    Pages pages;
    for (size_t i = 0; i < c.bytes.size(); ++i) pages.page(c.page)[c.offset + i] = c.bytes[i];
    for (size_t i = 0; i < c.extra.size(); ++i) pages.page(c.page)[c.extraOffset + i] = c.extra[i];
    const CapabilityRecord record = pages.decode();
    EXPECT_EQ(record.QueryCapability(c.id), c.value) << c.name;
    std::string label;
    for (const CapabilityReportRow& row : CapabilityReportRows())
      if (row.id == c.id && row.form != PrintForm::Section) label = row.label;
    EXPECT_EQ(ValuesByLabel(ReportOf(record))[label], c.printed) << c.name;
  }
}

TEST(CapabilityRecord, ImageProcessingSummary) {
  struct Case {
    BYTE b, c;  // D0 bytes 15 and 16
    DWORD bitsPerSample, colorModes, samplesPerPixel;
  };
  const Case cases[] = {
      {0x00, 0x00, 0, 0, 0}, {0x08, 0x00, 4, 2, 1}, {0xC0, 0x00, 1, 3, 1}, {0x40, 0x00, 0, 2, 1},
      {0x80, 0x00, 1, 1, 1}, {0x07, 0x00, 0, 0, 0}, {0x00, 0x40, 0, 4, 2}, {0x00, 0x3F, 0, 0, 0},
      {0xFF, 0xC0, 5, 7, 3},
  };
  for (const Case& c : cases) {
    Pages pages;
    pages.set(Page::D0, 15, {c.b, c.c});
    const CapabilityRecord record = pages.decode();
    EXPECT_EQ(record.BitsPerSample(), c.bitsPerSample) << int(c.b) << " " << int(c.c);
    EXPECT_EQ(record.ColorModes(), c.colorModes) << int(c.b) << " " << int(c.c);
    EXPECT_EQ(record.SamplesPerPixel(), c.samplesPerPixel) << int(c.b) << " " << int(c.c);
    auto values = ValuesByLabel(ReportOf(record));
    char expected[3][16];
    std::snprintf(expected[0], 16, "0x%x", unsigned(c.bitsPerSample));
    std::snprintf(expected[1], 16, "0x%x", unsigned(c.colorModes));
    std::snprintf(expected[2], 16, "0x%x", unsigned(c.samplesPerPixel));
    EXPECT_EQ(values["Bits per sample:"], expected[0]);
    EXPECT_EQ(values["Color Modes:"], expected[1]);
    EXPECT_EQ(values["Samples per pixel:"], expected[2]);
  }
}

TEST(CapabilityRecord, PagesOfOtherSizes) {
  CapabilityRecord record;
  EXPECT_EQ(record.QueryCapability(10), 192u);  // before any page
  EXPECT_EQ(record.QueryCapability(2), 1u);
  EXPECT_EQ(record.QueryCapability(3), 1u);
  EXPECT_EQ(record.QueryCapability(0), 0u);
  EXPECT_EQ(record.QueryCapability(-1), 0u);
  EXPECT_EQ(record.QueryCapability(1000), 0u);

  const BYTE shortF1[] = {0, 0, 0, 0, 0xC0, 0x10};  // duplex, date and time; the rest taken as zero
  record.DecodePageF1(std::span<const BYTE>(shortF1));
  EXPECT_EQ(record.QueryCapability(13), 1u);
  EXPECT_EQ(record.QueryCapability(34), 1u);
  EXPECT_EQ(record.PageF1()[6], 0);

  std::vector<BYTE> longF1(1000, 0xFF);  // only the page's 56 bytes are kept
  record.DecodePageF1(longF1);
  EXPECT_EQ(record.QueryCapability(35), 1u);
  record.DecodePageF1({});
  EXPECT_EQ(record.QueryCapability(13), 0u);
  EXPECT_EQ(record.QueryCapability(35), 0u);

  // Decoding a page leaves the others as they were.
  BYTE d0[CapabilityRecord::kPageD0Size] = {};
  d0[14] = 0xC0;
  record.DecodePageD0(d0);
  record.DecodePageD4({});
  EXPECT_EQ(record.QueryCapability(89), 1u);
  EXPECT_EQ(record.QueryCapability(90), 1u);
}

TEST(SenseError, Texts) {
  struct Case {
    BYTE key, asc, ascq;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {0x03, 0xD0, 0x03, 4, "No Paper"},
      {0x03, 0x80, 0x03, 4, "Document chute empty of paper"},
      {0x04, 0xD0, 0x0E, 62, "Hardware Error: CPU"},
      {0x04, 0xD0, 0x0F, 62, "Hardware Error: RAM"},
      {0x04, 0xD0, 0x10, 62, "Hardware Error: ROM"},
      {0x06, 0x00, 0x00, 33, "Scanner Power Restored"},
      {0x00, 0x00, 0x00, 0, "NO SENSE"},
      {0x0B, 0x47, 0x00, 36, "SCSI parity error"},
      {0x04, 0x80, 0x11, 20, "Blown Fuse: Endorser "},
      {0x03, 0xD0, 0x10, 54, "Wait for operator (panel key"},
      {0x83, 0xD0, 0x03, 127, "Uknown sense code"},  // a flag bit in the key byte
      {0xFF, 0xFF, 0xFF, 127, "Uknown sense code"},
      {0x04, 0xD0, 0x14, 127, "Uknown sense code"},
      {0x03, 0x00, 0x03, 127, "Uknown sense code"},
  };
  SenseError sense;
  for (const Case& c : cases) {
    EXPECT_STREQ(sense.GetText(c.key, c.asc, c.ascq), c.text) << int(c.key) << " " << int(c.asc) << " " << int(c.ascq);
    EXPECT_EQ(SenseError::Find(c.key, c.asc, c.ascq).code, c.code) << c.text;
  }
  const auto rows = SenseError::Rows();
  ASSERT_EQ(rows.size(), 78u);
  EXPECT_EQ(rows.back().code, SenseError::kUnknownCode);
  // No two rows share their three bytes, so every row can be reached.
  std::set<std::tuple<int, int, int>> seen;
  for (const SenseRow& row : rows) {
    EXPECT_TRUE(seen.insert({row.key, row.asc, row.ascq}).second) << row.text;
    EXPECT_EQ(&SenseError::Find(row.key, row.asc, row.ascq), &row) << row.text;
  }
}

class CapabilityReport : public ::testing::Test {
 protected:
  win32::ScopedSystemRoot root;
  fs::path Save(const std::string& name, const std::string& text) {
    fs::path path = root.path() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Every record has three fields, and every section heading is followed by its line of dashes.
  static void CheckShape(const utilities::test::CsvFile& records, const std::string& name) {
    for (size_t i = 0; i < records.size(); ++i) {
      ASSERT_EQ(records[i].size(), 3u) << name << " record " << i;
      const bool heading = records[i][0] != " " && records[i][0].find_first_not_of('-') != std::string::npos;
      if (heading && i > 0 && records[i][0] != "Scanner Capabilities" &&
          records[i][0] != "Image Processing Capabilities") {
        ASSERT_LT(i + 1, records.size()) << name;
        EXPECT_EQ(records[i + 1][0], kSectionDashes) << name << " after " << records[i][0];
      }
    }
  }
};

TEST_F(CapabilityReport, AllZeroPages) {
  const std::string scanner =
      Written([](std::FILE* f) { WriteReportScanner(f, "ORVIT", "TX-400Q QLT", "1.23"); });
  EXPECT_EQ(scanner,
            "Scanner Capabilities, ,\n-----------------------------, , \n ,Make:,ORVIT\n ,Model:,TX-400Q QLT\n"
            " ,Firmware Version:,1.23\n");
  const std::string report = ReportOf(Pages().decode());
  const std::string start =
      "Image Processing Capabilities, , \n------------------------------------, , \n"
      " ,Bits per sample:,0x0\n ,Color Modes:,0x0\n ,Samples per pixel:,0x0\n"
      " ,JPEG Grayscale,False\n ,JPEG YUV,True\n ,Color Dropout Color Flags,0x0\n";
  EXPECT_EQ(report.substr(0, start.size()), start);

  auto files = utilities::test::ReadCsvWithPython({Save("zero.csv", scanner + report)});
  ASSERT_TRUE(files);
  const auto& records = files->front();
  CheckShape(records, "zero.csv");
  // Five scanner records, five image processing records, then the rows (a heading takes two).
  ASSERT_EQ(records.size(), 5u + 5u + 86u + 3u);
  size_t at = 10;
  for (const auto& [label, value] : kAllZeroRows) {
    if (std::string(value) == "SECTION") {
      EXPECT_EQ(records[at], (std::vector<std::string>{label, " ", " "}));
      EXPECT_EQ(records[at + 1], (std::vector<std::string>{kSectionDashes, " ", " "}));
      at += 2;
    } else {
      EXPECT_EQ(records[at], (std::vector<std::string>{" ", label, value}));
      ++at;
    }
  }
}

TEST_F(CapabilityReport, DeviceStringsAreQuotedOnlyWhenTheyNeedIt) {
  EXPECT_EQ(CsvField("ORVIT"), "ORVIT");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvField("Acme, Inc"), "\"Acme, Inc\"");
  EXPECT_EQ(CsvField("Scan \"Pro\""), "\"Scan \"\"Pro\"\"\"");
  EXPECT_EQ(CsvField("1.0\n2"), "\"1.0\n2\"");
  EXPECT_EQ(CsvField("a\rb"), "\"a\rb\"");

  Pages pages;
  pages.set(Page::F1, 4, {0xCE, 0x1F});
  pages.set(Page::F1, 39, {0x02});
  pages.set(Page::D0, 14, {0xC0});
  const std::string text = Written([&](std::FILE* f) {
    WriteReportScanner(f, "Acme, Inc", "Scan \"Pro\" 7", "1.0\n2");
    WriteReportVersion(f, 1, "B,1");
    WriteReportVersion(f, 2, "");       // not read: no line
    WriteReportVersion(f, 3, nullptr);  // not read: no line
    WriteReportVersion(f, 4, "H 2");
    pages.decode().WriteCapabilityReport(f);
  });
  EXPECT_NE(text.find(" ,Make:,\"Acme, Inc\"\n ,Model:,\"Scan \"\"Pro\"\" 7\"\n ,Firmware Version:,\"1.0\n2\"\n"
                      " ,Boot Version:,\"B,1\"\n ,FPGA-H/W Version:,H 2\nImage Processing"),
            std::string::npos)
      << text;
  const std::string plain = Written([&](std::FILE* f) {
    WriteReportScanner(f, "ORVIT", "m3300X", nullptr);
    for (BYTE q = 0; q <= 5; ++q) WriteReportVersion(f, q, "V1");
  });
  EXPECT_EQ(plain,
            "Scanner Capabilities, ,\n-----------------------------, , \n ,Make:,ORVIT\n ,Model:,m3300X\n"
            " ,Firmware Version:,\n ,Boot Version:,V1\n ,CPLD Version:,V1\n ,FPGA-Image Version:,V1\n"
            " ,FPGA-H/W Version:,V1\n");

  auto files = utilities::test::ReadCsvWithPython({Save("quoted.csv", text), Save("plain.csv", plain)});
  ASSERT_TRUE(files);
  const auto& records = (*files)[0];
  CheckShape(records, "quoted.csv");
  CheckShape((*files)[1], "plain.csv");
  ASSERT_GE(records.size(), 7u);
  EXPECT_EQ(records[2], (std::vector<std::string>{" ", "Make:", "Acme, Inc"}));
  EXPECT_EQ(records[3], (std::vector<std::string>{" ", "Model:", "Scan \"Pro\" 7"}));
  EXPECT_EQ(records[4], (std::vector<std::string>{" ", "Firmware Version:", "1.0\n2"}));
  EXPECT_EQ(records[5], (std::vector<std::string>{" ", "Boot Version:", "B,1"}));
  EXPECT_EQ(records[6], (std::vector<std::string>{" ", "FPGA-H/W Version:", "H 2"}));
  std::map<std::string, std::string> values;
  for (const auto& record : records) values[record[1]] = record[2];
  EXPECT_EQ(values["Duplex scanner"], "True");
  EXPECT_EQ(values["Multiple Speeds"], "True");
  EXPECT_EQ(values["Front Camera Calibration"], "True");
  EXPECT_EQ(values["Camera Test Pattern"], "True");
  EXPECT_EQ(values["Sleep Mode"], "True");  // F1 5.2 from 0x1F
}

TEST_F(CapabilityReport, WrittenWholeIntoTheCurrentDirectory) {
  fs::create_directories(root.path() / "drives" / "c" / "run");
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\run"));
  const fs::path file = root.path() / "drives" / "c" / "run" / "scannerCaps.csv";
  std::ofstream(file) << "the last run's report\n";
  {  // A start-up that stops half-way keeps the last report.
    CFileReplacement report(kCapabilityReportName);
    WriteReportScanner(report.file(), "ORVIT", "m3500X", "2.0");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
  std::ifstream old(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the last run's report\n");
  {
    CFileReplacement report(kCapabilityReportName);
    WriteReportScanner(report.file(), "ORVIT", "m3500X", "2.0");
    Pages().decode().WriteCapabilityReport(report.file());
    EXPECT_TRUE(report.Commit());
  }
  auto files = utilities::test::ReadCsvWithPython({file});
  ASSERT_TRUE(files);
  CheckShape(files->front(), "scannerCaps.csv");
  EXPECT_EQ(files->front().size(), 5u + 5u + 86u + 3u);
  EXPECT_EQ(files->front()[3], (std::vector<std::string>{" ", "Model:", "m3500X"}));

  // Without a file nothing is written and nothing breaks.
  WriteReportScanner(nullptr, "a", "b", "c");
  WriteReportVersion(nullptr, 1, "v");
  Pages().decode().WriteCapabilityReport(nullptr);
}

}  // namespace
