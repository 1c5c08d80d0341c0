// What the scanner can do, as its three vendor capability pages (INQUIRY pages D0, F1 and D4)
// tell it: the calibration tool's main dialog holds one record, fills it from the pages once at
// start-up and asks it for capabilities by number. The same table of capabilities gives the rows
// of the capability report "scannerCaps.csv".
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <span>

#include "win32/types.h"

// How a report row prints its value.
enum class PrintForm : BYTE {
  Boolean = 0,  // True or False
  Byte = 1,     // the low 8 bits in decimal
  Word = 2,     // the low 16 bits in decimal
  Number = 3,   // the value in decimal
  Hex = 4,      // the value in hexadecimal
  Section = 5,  // a section heading: the label and a line of dashes, no value
};

enum class CapabilityPage : BYTE { D0, F1, D4, None };

// Where a capability's value comes from.
struct CapabilitySource {
  enum class Kind : BYTE {
    None,            // section rows
    Constant,        // `value`
    Field,           // (page[offset] >> shift) & mask
    AllOf,           // 1 when every bit of mask is set in page[offset]
    BigEndian16,     // page[offset], page[offset + 1]
    EndorserFlags,   // D4 byte 4: 2 when bit 7 or 6 is set, plus 4 when bit 5 or 4 is set
    MaxString,       // D4: second byte of the first pair whose first byte is 1
    MultipleSpeeds,  // F1 byte 39: 1 when its low four bits exceed 1
    MaxFeedLength,   // F1 bytes 16-19, big-endian, in 1/1200 inch, as whole inches
  };
  Kind kind = Kind::None;
  CapabilityPage page = CapabilityPage::None;
  BYTE offset = 0;
  BYTE shift = 0;
  BYTE mask = 0;
  DWORD value = 0;
};

struct CapabilityReportRow {
  int id;
  PrintForm form;
  const char* label;
  CapabilitySource source;
};

// The rows of the capability report, in report order (three of them section headings).
std::span<const CapabilityReportRow> CapabilityReportRows();

class CapabilityRecord {
 public:
  static constexpr size_t kPageD0Size = 64;
  static constexpr size_t kPageF1Size = 56;
  static constexpr size_t kPageD4Size = 255;

  CapabilityRecord() { Clear(); }

  // All pages zero: every capability clear but the ones that are always set.
  void Clear();

  // Copy a page into the record (a shorter page is taken as zero beyond its end, bytes beyond
  // the page's size are not used) and derive the values again.
  void DecodePageD0(std::span<const BYTE> page);
  void DecodePageF1(std::span<const BYTE> page);
  void DecodePageD4(std::span<const BYTE> page);

  // The value of a capability by its number; 0 for a number the table does not know.
  DWORD QueryCapability(int id) const;

  // The image processing summary, from D0 bytes 15 and 16.
  DWORD BitsPerSample() const { return m_BitsPerSample; }
  DWORD ColorModes() const { return m_ColorModes; }
  DWORD SamplesPerPixel() const { return m_SamplesPerPixel; }

  // Writes the image processing part of the report (its heading, the summary and one line per
  // report row); nothing without a file.
  void WriteCapabilityReport(std::FILE* report) const;

  const std::array<BYTE, kPageD0Size>& PageD0() const { return m_PageD0; }
  const std::array<BYTE, kPageF1Size>& PageF1() const { return m_PageF1; }
  const std::array<BYTE, kPageD4Size>& PageD4() const { return m_PageD4; }

 private:
  static constexpr int kHighestId = 94;

  void Derive();
  DWORD Evaluate(const CapabilitySource& source) const;
  const BYTE* Page(CapabilityPage page) const;

  std::array<BYTE, kPageF1Size> m_PageF1{};
  std::array<BYTE, kPageD0Size> m_PageD0{};
  std::array<BYTE, kPageD4Size> m_PageD4{};
  std::array<DWORD, kHighestId + 1> m_Values{};
  DWORD m_BitsPerSample = 0;
  DWORD m_ColorModes = 0;
  DWORD m_SamplesPerPixel = 0;
};
