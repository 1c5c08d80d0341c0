#include "CapabilityRecord.h"

#include <algorithm>


namespace {

using Kind = CapabilitySource::Kind;
constexpr CapabilityPage D0 = CapabilityPage::D0;
constexpr CapabilityPage F1 = CapabilityPage::F1;
constexpr CapabilityPage D4 = CapabilityPage::D4;

constexpr CapabilitySource Bit(CapabilityPage page, BYTE offset, BYTE bit) { return {Kind::Field, page, offset, bit, 1, 0}; }
constexpr CapabilitySource Bits(CapabilityPage page, BYTE offset, BYTE shift, BYTE mask) {
  return {Kind::Field, page, offset, shift, mask, 0};
}
constexpr CapabilitySource Octet(CapabilityPage page, BYTE offset) { return Bits(page, offset, 0, 0xFF); }
constexpr CapabilitySource AllOf(CapabilityPage page, BYTE offset, BYTE mask) {
  return {Kind::AllOf, page, offset, 0, mask, 0};
}
constexpr CapabilitySource BigEndian16(CapabilityPage page, BYTE offset) {
  return {Kind::BigEndian16, page, offset, 0, 0, 0};
}
constexpr CapabilitySource Constant(DWORD value) { return {Kind::Constant, CapabilityPage::None, 0, 0, 0, value}; }
constexpr CapabilitySource Special(Kind kind, CapabilityPage page) { return {kind, page, 0, 0, 0, 0}; }
constexpr CapabilitySource Heading() { return {}; }

constexpr PrintForm kBool = PrintForm::Boolean;
constexpr PrintForm kByte = PrintForm::Byte;
constexpr PrintForm kWord = PrintForm::Word;
constexpr PrintForm kNumber = PrintForm::Number;
constexpr PrintForm kHex = PrintForm::Hex;
constexpr PrintForm kSection = PrintForm::Section;

constexpr CapabilityReportRow kReportRows[] = {
    {9, kBool, "JPEG Grayscale", Bit(D0, 17, 5)},
    {10, kBool, "JPEG YUV", Constant(192)},
    {6, kHex, "Color Dropout Color Flags", Bits(D0, 21, 0, 0xE0)},
    {14, kBool, "Color Deskew", Bit(D0, 16, 0)},
    {19, kBool, "Color Background Saturation", Bit(D0, 26, 6)},
    {17, kBool, "Color Crop", Bit(D0, 16, 1)},
    {20, kBool, "Color Rotation", Bit(D0, 12, 4)},
    {29, kBool, "Color Suppression", Bit(D0, 26, 4)},
    {18, kBool, "Auto Color Detect", Bit(D0, 26, 7)},
    {86, kBool, "Dual Window ACD", AllOf(D0, 26, 0x81)},
    {25, kBool, "Forced format rescan", Bit(D0, 26, 5)},
    {70, kBool, "Toggle Color Mode", Bit(D0, 26, 3)},
    {85, kBool, "Alert Toggle Patch", Bit(D0, 27, 1)},
    {21, kBool, "0 degree rotation", Bit(D0, 12, 3)},
    {22, kBool, "90 degree rotation", Bit(D0, 12, 2)},
    {23, kBool, "180 degree rotation", Bit(D0, 12, 1)},
    {24, kBool, "270 degree rotation", Bit(D0, 12, 0)},
    {1, kBool, "Auto Crop Width", Bit(D0, 5, 1)},
    {2, kBool, "Auto Crop Length", Constant(1)},
    {26, kBool, "Auto Orientation", Bit(D0, 12, 7)},
    {27, kBool, "Assisted Auto Orientation", Bit(D0, 12, 6)},
    {28, kBool, "Advanced Clarity", Bit(D0, 6, 2)},
    {36, kBool, "Moire Removal", Bit(D0, 13, 1)},
    {37, kBool, "Staple Detection", Bit(D0, 6, 7)},
    {38, kBool, "Dust Detection", Bit(D0, 6, 5)},
    {39, kBool, "Verify Count", Bit(D0, 6, 6)},
    {44, kBool, "Reduce Bleedthrough", Bit(D0, 13, 0)},
    {65, kBool, "ICC Camera Data", Bit(D0, 18, 0)},
    {66, kBool, "SRGB Camera Contol", Bit(D0, 22, 0)},
    {67, kBool, "Camera Gamma Control", Bit(D0, 22, 1)},
    {71, kByte, "Max Set Window Rev", Octet(D0, 11)},
    {78, kBool, "Dark Background Photo Crop", Bit(D0, 14, 3)},
    {89, kBool, "Front Camera Calibration", Bit(D0, 14, 7)},
    {90, kBool, "Back Camera Calibration", Bit(D0, 14, 6)},
    {11, kSection, "Endorser Capabilities", Heading()},
    {11, kHex, "Endorser Flags (2=Front 4=back)", Special(Kind::EndorserFlags, D4)},
    {12, kNumber, "Max String", Special(Kind::MaxString, D4)},
    {45, kBool, "Endorser: Front Pre-scan", Bit(D4, 4, 7)},
    {46, kBool, "Endorser: Front Post scan", Bit(D4, 4, 6)},
    {47, kBool, "Endorser: Back Pre-scan", Bit(D4, 4, 5)},
    {48, kBool, "Endorser: Back Post scan", Bit(D4, 4, 4)},
    {75, kBool, "Counter: Reset on Patch", Bit(D4, 10, 3)},
    {76, kBool, "Counter: Print on Patch Sheets Control", Bit(D4, 4, 2)},
    {77, kBool, "Counter: Increment on Patch", Bit(D4, 10, 2)},
    {57, kBool, "Horizontal Offset", Bit(D4, 66, 7)},
    {69, kByte, "Endorser: Max Fonts", Octet(D4, 7)},
    {72, kByte, "Endorser: Max Spacing", Octet(D4, 8)},
    {3, kSection, "Scanner Capabilites", Heading()},
    {13, kBool, "Duplex scanner", AllOf(F1, 4, 0xC0)},
    {30, kBool, "Host Buffer Management", Bit(F1, 5, 0)},
    {35, kBool, "Multiple Speeds", Special(Kind::MultipleSpeeds, F1)},
    {3, kBool, "Page Detection", Constant(1)},
    {4, kWord, "Polar Rotation", Constant(0)},
    {5, kWord, "Picking Rectangle", Constant(0)},
    {32, kBool, "Trap Resolve", Bit(F1, 5, 3)},
    {74, kBool, "Error Recovery", Bit(F1, 10, 0)},
    {15, kBool, "Clear Error", Bit(F1, 11, 0)},
    {31, kBool, "Rescan", Bit(F1, 5, 1)},
    {34, kBool, "Date & Time", Bit(F1, 5, 4)},
    {58, kBool, "Negate Image", Bit(F1, 28, 0)},
    {59, kBool, "High Skew Fault Detect", Bit(F1, 39, 7)},
    {60, kBool, "High Skew Scan Mode", Bit(F1, 39, 6)},
    {64, kBool, "Very Long Document", Bit(F1, 9, 2)},
    {73, kNumber, "Max Feed Length", Special(Kind::MaxFeedLength, F1)},
    {79, kBool, "Start of Job Control", Bit(F1, 5, 5)},
    {81, kBool, "ADF Controls", Bit(F1, 28, 4)},
    {82, kNumber, "Maximum elevator sheets", BigEndian16(F1, 32)},
    {83, kNumber, "Maximum ADF timeout", Octet(F1, 31)},
    {84, kNumber, "Maximum Energy Star timeout", BigEndian16(F1, 34)},
    {88, kBool, "Sleep Mode", Bit(F1, 5, 2)},
    {91, kBool, "QLT Test Pattern", Bit(F1, 4, 1)},
    {92, kBool, "Front End Test Pattern", Bit(F1, 4, 2)},
    {93, kBool, "Camera Test Pattern", Bit(F1, 4, 3)},
    {94, kBool, "Cached Rescan", Constant(0)},
    {87, kSection, "Multifeed Capabilities", Heading()},
    {42, kBool, "Multifeed available", Bit(F1, 10, 7)},
    {33, kBool, "Multifeed trapmode", Bit(F1, 9, 7)},
    {87, kNumber, "Multifeed sensors", Bits(F1, 10, 4, 0x07)},
    {40, kBool, "Multifeed by length", Bit(F1, 10, 3)},
    {41, kBool, "Multifeed by zones", Bit(F1, 10, 2)},
    {43, kBool, "Multifeed using minimum", Bit(F1, 10, 1)},
    {68, kBool, "Multifeed disable", Bit(F1, 28, 2)},
    {80, kBool, "Multifeed Sensor Sensitivity", Bit(F1, 28, 3)},
    {61, kBool, "Ignore Holes", Bit(F1, 28, 1)},
    {62, kByte, "Minimum Ignore Hole Size 1/10 inches", Octet(F1, 29)},
    {63, kByte, "Maximum Ignore Hole Size", Octet(F1, 30)},
};
static_assert(std::size(kReportRows) == 86);

constexpr size_t PageSize(CapabilityPage page) {
  switch (page) {
    case CapabilityPage::D0:
      return CapabilityRecord::kPageD0Size;
    case CapabilityPage::F1:
      return CapabilityRecord::kPageF1Size;
    case CapabilityPage::D4:
      return CapabilityRecord::kPageD4Size;
    default:
      return 0;
  }
}

// Every byte a row reads lies on its page.
constexpr bool RowsStayOnTheirPages() {
  for (const CapabilityReportRow& row : kReportRows) {
    const CapabilitySource& s = row.source;
    size_t last = s.offset;
    if (s.kind == Kind::BigEndian16) last = s.offset + 1u;
    if ((s.kind == Kind::Field || s.kind == Kind::AllOf || s.kind == Kind::BigEndian16) && last >= PageSize(s.page))
      return false;
  }
  return true;
}
static_assert(RowsStayOnTheirPages());

template <size_t N>
void CopyPage(std::array<BYTE, N>& to, std::span<const BYTE> from) {
  to.fill(0);
  std::copy_n(from.begin(), std::min(from.size(), N), to.begin());
}

}  // namespace

std::span<const CapabilityReportRow> CapabilityReportRows() { return kReportRows; }

void CapabilityRecord::Clear() {
  m_PageF1.fill(0);
  m_PageD0.fill(0);
  m_PageD4.fill(0);
  Derive();
}

void CapabilityRecord::DecodePageD0(std::span<const BYTE> page) {
  CopyPage(m_PageD0, page);
  Derive();
}

void CapabilityRecord::DecodePageF1(std::span<const BYTE> page) {
  CopyPage(m_PageF1, page);
  Derive();
}

void CapabilityRecord::DecodePageD4(std::span<const BYTE> page) {
  CopyPage(m_PageD4, page);
  Derive();
}

const BYTE* CapabilityRecord::Page(CapabilityPage page) const {
  switch (page) {
    case CapabilityPage::D0:
      return m_PageD0.data();
    case CapabilityPage::F1:
      return m_PageF1.data();
    case CapabilityPage::D4:
      return m_PageD4.data();
    default:
      return nullptr;
  }
}

DWORD CapabilityRecord::Evaluate(const CapabilitySource& source) const {
  const BYTE* page = Page(source.page);
  switch (source.kind) {
    case Kind::Constant:
      return source.value;
    case Kind::Field:
      return (page[source.offset] >> source.shift) & source.mask;
    case Kind::AllOf:
      return (page[source.offset] & source.mask) == source.mask ? 1 : 0;
    case Kind::BigEndian16:
      return static_cast<DWORD>(page[source.offset]) << 8 | page[source.offset + 1];
    case Kind::EndorserFlags: {
      const BYTE flags = m_PageD4[4];
      return (flags & 0xC0 ? 2u : 0u) + (flags & 0x30 ? 4u : 0u);
    }
    case Kind::MaxString: {
      // Byte 84 counts the pairs from byte 86 (0 counts as 1); pairs that would lie beyond the
      // page are not examined.
      constexpr size_t kFirstPair = 86;
      const size_t count = m_PageD4[84] ? m_PageD4[84] : 1;
      for (size_t pair = 0; pair < count && kFirstPair + 2 * pair + 1 < kPageD4Size; ++pair)
        if (m_PageD4[kFirstPair + 2 * pair] == 1) return m_PageD4[kFirstPair + 2 * pair + 1];
      return 0;
    }
    case Kind::MultipleSpeeds:
      return (m_PageF1[39] & 0x0F) > 1 ? 1 : 0;
    case Kind::MaxFeedLength: {
      const DWORD length = static_cast<DWORD>(m_PageF1[16]) << 24 | static_cast<DWORD>(m_PageF1[17]) << 16 |
                           static_cast<DWORD>(m_PageF1[18]) << 8 | m_PageF1[19];
      return length / 1200;
    }
    case Kind::None:
      break;
  }
  return 0;
}

void CapabilityRecord::Derive() {
  m_Values.fill(0);
  for (const CapabilityReportRow& row : kReportRows)
    if (row.form != PrintForm::Section && row.id >= 0 && row.id <= kHighestId) m_Values[row.id] = Evaluate(row.source);
  const BYTE b = m_PageD0[15];
  const BYTE c = m_PageD0[16];
  m_BitsPerSample = static_cast<DWORD>((b >> 6) | (b & 8)) >> 1;
  m_ColorModes = static_cast<DWORD>(b >> 7) | (b & 0x78 ? 2u : 0u) | (c & 0xC0 ? 4u : 0u);
  m_SamplesPerPixel = (b & 0xF8 ? 1u : 0u) | (c & 0xC0 ? 2u : 0u);
}

DWORD CapabilityRecord::QueryCapability(int id) const {
  return id >= 0 && id <= kHighestId ? m_Values[id] : 0;
}

void CapabilityRecord::WriteCapabilityReport(std::FILE* report) const {
  if (!report) return;
  std::fputs("Image Processing Capabilities, , \n", report);
  std::fputs("------------------------------------, , \n", report);
  std::fprintf(report, " ,Bits per sample:,0x%x\n", static_cast<unsigned>(m_BitsPerSample));
  std::fprintf(report, " ,Color Modes:,0x%x\n", static_cast<unsigned>(m_ColorModes));
  std::fprintf(report, " ,Samples per pixel:,0x%x\n", static_cast<unsigned>(m_SamplesPerPixel));
  for (const CapabilityReportRow& row : kReportRows) {
    if (row.form == PrintForm::Section) {
      std::fprintf(report, "%s, , \n", row.label);
      std::fputs("------------------------------------------, , \n", report);
      continue;
    }
    const DWORD value = QueryCapability(row.id);
    switch (row.form) {
      case PrintForm::Boolean:
        std::fprintf(report, " ,%s,%s\n", row.label, value ? "True" : "False");
        break;
      case PrintForm::Byte:
        std::fprintf(report, " ,%s,%d\n", row.label, static_cast<int>(value & 0xFF));
        break;
      case PrintForm::Word:
        std::fprintf(report, " ,%s,%d\n", row.label, static_cast<int>(value & 0xFFFF));
        break;
      case PrintForm::Number:
        std::fprintf(report, " ,%s,%d\n", row.label, static_cast<int>(value));
        break;
      case PrintForm::Hex:
        std::fprintf(report, " ,%s,0x%X\n", row.label, static_cast<unsigned>(value));
        break;
      case PrintForm::Section:
        break;
    }
  }
}
