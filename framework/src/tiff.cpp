// The TIFF writer: typed tag values, directory entries, directories, pages and the file with its
// header. Image data goes to the file as it arrives; a page's directory follows its data; the
// directories are written a second time, linked, when the file is closed.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "DataSource/CorvaneTIFF.h"
#include "transfer_internal.h"
#include "win32/files.h"

namespace Corvane {

namespace {
// Small writes (headers, entries, values) are gathered; page data goes straight through.
constexpr size_t kGather = 64 * 1024;
}  // namespace

// ---- stream ----------------------------------------------------------------------------------------

CTIFFStream::CTIFFStream() = default;

CTIFFStream::~CTIFFStream() {
  if (IsOpen()) Close(false);
}

void CTIFFStream::Open(const std::string& path) {
  if (IsOpen()) Close(false);
  m_failed = false;
  m_gathered.clear();
  m_file = std::make_unique<transfer::ReplacementFile>();
  if (!m_file->Open(path)) {
    m_file.reset();
    m_failed = true;
    return;
  }
  m_handle = m_file->Handle();
}

void CTIFFStream::Flush() {
  if (!m_failed && !m_gathered.empty() && !transfer::WriteWhole(m_handle, m_gathered.data(), m_gathered.size())) m_failed = true;
  m_gathered.clear();
}

void CTIFFStream::Write(const void* data, size_t n) {
  if (!IsOpen() || m_failed || n == 0) return;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  if (m_gathered.size() + n <= kGather) {
    m_gathered.insert(m_gathered.end(), bytes, bytes + n);
    return;
  }
  Flush();
  if (!m_failed && !transfer::WriteWhole(m_handle, bytes, n)) m_failed = true;
}

void CTIFFStream::Seek(uint32_t position) {
  if (!IsOpen() || m_failed) return;
  Flush();
  LONG high = 0;
  if (!m_failed && SetFilePointer(m_handle, static_cast<LONG>(position), &high, FILE_BEGIN) != position) m_failed = true;
}

void CTIFFStream::Close(bool keep) {
  if (!IsOpen()) return;
  Flush();
  if (keep && !m_failed) {
    if (!m_file->Commit()) m_failed = true;
  } else {
    m_file->Discard();
  }
  m_file.reset();
  m_handle = nullptr;
}

// ---- values ----------------------------------------------------------------------------------------

void TTIFFObject::WriteNumber(CTIFFStream& out, uint32_t& offset, uint64_t value, int size) const {
  BYTE bytes[8];
  for (int i = 0; i < size; ++i) {
    const int shift = 8 * (m_ByteOrder == 0 ? i : size - 1 - i);
    bytes[i] = static_cast<BYTE>(value >> shift);
  }
  out.Write(bytes, static_cast<size_t>(size));
  offset += static_cast<uint32_t>(size);
}

CTIFFTagValue::CTIFFTagValue(uint16_t type, double number, int32_t byteOrder) : TTIFFObject(byteOrder), m_Type(type) {
  const double whole = std::trunc(number);
  auto integer = [&](double low, double high) {
    // Truncated toward zero, then kept in the field's width.
    const double clamped = std::isnan(whole) ? 0 : std::clamp(whole, low, high);
    return static_cast<uint32_t>(static_cast<int64_t>(clamped));
  };
  switch (type) {
    case kTIFFByte: m_First = integer(-2147483648.0, 4294967295.0) & 0xFFu; break;
    case kTIFFSByte: m_First = integer(-2147483648.0, 4294967295.0) & 0xFFu; break;
    case kTIFFShort:
    case kTIFFSShort: m_First = integer(-2147483648.0, 4294967295.0) & 0xFFFFu; break;
    case kTIFFLong:
    case kTIFFSLong: m_First = integer(-2147483648.0, 4294967295.0); break;
    case kTIFFFloat: {
      const float f = static_cast<float>(number);
      std::memcpy(&m_First, &f, 4);
      break;
    }
    case kTIFFDouble: {
      uint64_t bits;
      std::memcpy(&bits, &number, 8);
      m_First = static_cast<uint32_t>(bits);
      m_Second = static_cast<uint32_t>(bits >> 32);
      break;
    }
    default: throw CTIFFTagValueException();
  }
}

CTIFFTagValue CTIFFTagValue::Rational(uint32_t numerator, uint32_t denominator, int32_t byteOrder) {
  CTIFFTagValue value(Empty{}, kTIFFRational, byteOrder);
  value.m_First = numerator;
  value.m_Second = denominator;
  return value;
}

CTIFFTagValue CTIFFTagValue::Ascii(const std::string& text, int32_t byteOrder) {
  CTIFFTagValue value(Empty{}, kTIFFAscii, byteOrder);
  value.m_Text = text.substr(0, text.find('\0'));
  return value;
}

uint32_t CTIFFTagValue::GetSize() const {
  switch (m_Type) {
    case kTIFFByte:
    case kTIFFSByte: return 1;
    case kTIFFAscii: return static_cast<uint32_t>(m_Text.size() + 1);
    case kTIFFShort:
    case kTIFFSShort: return 2;
    case kTIFFLong:
    case kTIFFSLong:
    case kTIFFFloat: return 4;
    case kTIFFRational:
    case kTIFFDouble: return 8;
    default: throw CTIFFTagValueException();
  }
}

void CTIFFTagValue::Write(CTIFFStream& out, uint32_t& offset) const {
  switch (m_Type) {
    case kTIFFAscii:
      out.Write(m_Text.c_str(), m_Text.size() + 1);
      offset += static_cast<uint32_t>(m_Text.size() + 1);
      return;
    case kTIFFRational:
      WriteNumber(out, offset, m_First, 4);
      WriteNumber(out, offset, m_Second, 4);
      return;
    case kTIFFDouble: WriteNumber(out, offset, (uint64_t{m_Second} << 32) | m_First, 8); return;
    default: WriteNumber(out, offset, m_First, static_cast<int>(GetSize())); return;
  }
}

// ---- tags ------------------------------------------------------------------------------------------

CTIFFTag::CTIFFTag(uint16_t number, uint16_t type, int32_t byteOrder)
    : TTIFFObject(byteOrder), m_Number(number), m_Type(type) {}

void CTIFFTag::SetShort(uint32_t value) {
  m_Values.clear();
  m_Type = kTIFFShort;
  m_Values.emplace_back(kTIFFShort, value, m_ByteOrder);
}

void CTIFFTag::SetLong(uint32_t value) {
  m_Values.clear();
  m_Type = kTIFFLong;
  m_Values.emplace_back(kTIFFLong, value, m_ByteOrder);
}

void CTIFFTag::SetAscii(const std::string& text) {
  m_Values.clear();
  m_Type = kTIFFAscii;
  m_Values.push_back(CTIFFTagValue::Ascii(text, m_ByteOrder));
}

void CTIFFTag::SetRational(uint32_t numerator, uint32_t denominator) {
  m_Values.clear();
  m_Type = kTIFFRational;
  m_Values.push_back(CTIFFTagValue::Rational(numerator, denominator, m_ByteOrder));
}

void CTIFFTag::AddValue(const CTIFFTagValue& value) {
  if (value.GetType() != m_Type) throw CTIFFTagValueException();
  m_Values.push_back(value);
}

uint32_t CTIFFTag::GetCount() const {
  uint32_t count = 0;
  for (const auto& value : m_Values) count += value.GetCount();
  return count;
}

uint32_t CTIFFTag::ValuesSize() const {
  uint32_t size = 0;
  for (const auto& value : m_Values) size += value.GetSize();
  return size;
}

bool CTIFFTag::Fits() const { return ValuesSize() <= 4; }

void CTIFFTag::WriteEntry(CTIFFStream& out, uint32_t& offset) const {
  WriteNumber(out, offset, m_Number, 2);
  WriteNumber(out, offset, m_Type, 2);
  WriteNumber(out, offset, GetCount(), 4);
  if (!Fits()) {
    WriteNumber(out, offset, m_ValueOffset, 4);
    return;
  }
  // Values of at most four bytes stand in the entry, left-justified.
  uint32_t used = 0;
  for (const auto& value : m_Values) {
    value.Write(out, offset);
    used += value.GetSize();
  }
  for (; used < 4; ++used) WriteNumber(out, offset, 0, 1);
}

void CTIFFTag::WriteValues(CTIFFStream& out, uint32_t& offset) {
  if (Fits()) return;
  if (offset % 2 != 0) WriteNumber(out, offset, 0, 1);  // values start on a word boundary
  m_ValueOffset = offset;
  for (const auto& value : m_Values) value.Write(out, offset);
}

// ---- directories -----------------------------------------------------------------------------------

uint16_t TIFFCompression(TW_UINT16 compression) {
  switch (compression) {
    case TWCP_NONE: return 1;
    case TWCP_PACKBITS: return 32773;
    case TWCP_GROUP31D:
    case TWCP_GROUP31DEOL:
    case TWCP_GROUP32D: return 3;
    case TWCP_GROUP4: return 4;
    case TWCP_JPEG: return 7;
    case TWCP_LZW: return 5;
    default: return 1;
  }
}

TTIFFImageFileDirectory::TTIFFImageFileDirectory(TW_UINT16 compression, int32_t byteOrder) : TTIFFObject(byteOrder) {
  GetTag(259, true).SetShort(TIFFCompression(compression));
}

TTIFFImageFileDirectory::~TTIFFImageFileDirectory() = default;

CTIFFTag& TTIFFImageFileDirectory::GetTag(uint16_t number, bool create) {
  for (auto& tag : m_Tags)
    if (tag->GetNumber() == number) return *tag;
  if (!create) throw TTIFFIFDException();
  m_Tags.push_back(std::make_unique<CTIFFTag>(number, kTIFFLong, m_ByteOrder));
  return *m_Tags.back();
}

bool TTIFFImageFileDirectory::HasTag(uint16_t number) const {
  return std::any_of(m_Tags.begin(), m_Tags.end(), [&](const auto& tag) { return tag->GetNumber() == number; });
}

void TTIFFImageFileDirectory::AddBitsPerSample(uint32_t value) {
  const bool fresh = !HasTag(258);
  CTIFFTag& tag = GetTag(258, true);
  if (fresh) tag.SetShort(value);
  else
    tag.AddValue(CTIFFTagValue(kTIFFShort, value, m_ByteOrder));
}

void TTIFFImageFileDirectory::AddStripOffset(uint32_t offset) {
  CTIFFTag& tag = GetTag(273, true);
  tag.AddValue(CTIFFTagValue(kTIFFLong, offset, m_ByteOrder));
}

void TTIFFImageFileDirectory::AddStripByteCount(uint32_t count) {
  CTIFFTag& tag = GetTag(279, true);
  tag.AddValue(CTIFFTagValue(kTIFFLong, count, m_ByteOrder));
}

void TTIFFImageFileDirectory::Write(CTIFFStream& out, uint32_t& offset) {
  WriteNumber(out, offset, m_Tags.size(), 2);
  std::vector<const CTIFFTag*> sorted;
  for (const auto& tag : m_Tags) sorted.push_back(tag.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CTIFFTag* a, const CTIFFTag* b) { return a->GetNumber() < b->GetNumber(); });
  for (const CTIFFTag* tag : sorted) tag->WriteEntry(out, offset);
  WriteNumber(out, offset, m_NextOffset, 4);
}

// ---- pages -----------------------------------------------------------------------------------------

TTIFFImage::TTIFFImage(CTIFFFile& file, TW_UINT16 compression, int32_t byteOrder)
    : TTIFFImageFileDirectory(compression, byteOrder), m_File(file) {}

void TTIFFImage::BeginStrip() {
  m_StripByteCount = 0;
  AddStripOffset(m_File.RunningOffset());
}

void TTIFFImage::AddStripData(const void* bytes, uint32_t n) {
  uint32_t& offset = m_File.RunningOffset();
  if (n > 0xFFFFFFFFu - offset) {
    m_File.MarkFailed();  // a classic TIFF file ends at 4 GiB
    return;
  }
  m_File.Stream().Write(bytes, n);
  offset += n;
  m_StripByteCount += n;
}

void TTIFFImage::Describe(const CTIFFPageDescription& page) {
  GetTag(257, true).SetLong(page.length);
  GetTag(256, true).SetLong(page.width);
  GetTag(278, true).SetLong(page.length);
  for (int i = 0; i < (page.samplesPerPixel == 3 ? 3 : 1); ++i) AddBitsPerSample(page.bitsPerSample);
  GetTag(262, true).SetShort(page.photometric);
  if (page.planarConfiguration != 0) GetTag(284, true).SetShort(page.planarConfiguration);
  GetTag(277, true).SetShort(page.samplesPerPixel);
  GetTag(259, true).SetShort(TIFFCompression(page.compression));
  if (page.compression == TWCP_GROUP31D || page.compression == TWCP_GROUP31DEOL) GetTag(292, true).SetLong(0);
  if (page.compression == TWCP_GROUP32D) GetTag(292, true).SetLong(1);
  if (page.compression == TWCP_GROUP4) GetTag(293, true).SetLong(0);
  GetTag(296, true).SetShort(2);  // inches
  GetTag(282, true).SetRational(page.xResolution, 1);
  GetTag(283, true).SetRational(page.yResolution, 1);
  GetTag(315, true).SetAscii(page.artist);
  GetTag(271, true).SetAscii(page.make);
  GetTag(272, true).SetAscii(page.model);
  GetTag(306, true).SetAscii(page.dateTime);
  if (page.subsamplingH != 0) {
    CTIFFTag& subsampling = GetTag(530, true);
    subsampling.SetShort(page.subsamplingH);
    subsampling.AddValue(CTIFFTagValue(kTIFFShort, page.subsamplingV, m_ByteOrder));
  }
}

void TTIFFImage::Finish() {
  uint32_t& offset = m_File.RunningOffset();
  if (offset % 2 != 0) WriteNumber(m_File.Stream(), offset, 0, 1);  // directories start on a word boundary
  m_Offset = offset;
  AddStripByteCount(m_StripByteCount);
  Write(m_File.Stream(), offset);
  for (auto& tag : m_Tags) tag->WriteValues(m_File.Stream(), offset);
  m_Finished = true;
}

// ---- header and file -------------------------------------------------------------------------------

CTIFFImageFileHeader::CTIFFImageFileHeader(int32_t byteOrder) : TTIFFObject(byteOrder) {
  CTIFFImageFileHeader::SetByteOrder(byteOrder);
}

void CTIFFImageFileHeader::SetByteOrder(int32_t byteOrder) {
  TTIFFObject::SetByteOrder(byteOrder);
  m_Mark = byteOrder == 0 ? 0x4949 : 0x4D4D;  // "II" or "MM"
}

void CTIFFImageFileHeader::Write(CTIFFStream& out, uint32_t& offset) {
  const BYTE mark[2] = {static_cast<BYTE>(m_Mark), static_cast<BYTE>(m_Mark)};
  out.Write(mark, 2);
  offset += 2;
  WriteNumber(out, offset, m_Magic, 2);
  WriteNumber(out, offset, m_FirstOffset, 4);
}

CTIFFFile::CTIFFFile(int32_t byteOrder) : CTIFFImageFileHeader(byteOrder) {}

CTIFFFile::~CTIFFFile() { Close(); }

void CTIFFFile::Open(const std::string& path) {
  m_Pages.clear();
  m_Path = path;
  m_FirstOffset = 0;
  m_Stream.Open(path);
  m_Offset = 0;
  Write(m_Stream, m_Offset);
}

TTIFFImage& CTIFFFile::AddImage(TW_UINT16 compression) {
  m_Pages.push_back(std::make_unique<TTIFFImage>(*this, compression, m_ByteOrder));
  return *m_Pages.back();
}

bool CTIFFFile::RemoveLastImage() {
  if (m_Pages.empty()) return false;
  m_Pages.pop_back();
  return true;
}

void CTIFFFile::MarkFailed() { m_Stream.MarkFailed(); }

void CTIFFFile::Close() {
  if (!IsOpen()) return;
  std::vector<TTIFFImage*> finished;
  for (auto& page : m_Pages)
    if (page->IsFinished()) finished.push_back(page.get());
  if (!finished.empty()) m_FirstOffset = finished.front()->GetOffset();
  uint32_t offset = 0;
  m_Stream.Seek(0);
  Write(m_Stream, offset);
  for (size_t i = 0; i < finished.size(); ++i) {
    finished[i]->SetNextOffset(i + 1 < finished.size() ? finished[i + 1]->GetOffset() : 0);
    offset = finished[i]->GetOffset();
    m_Stream.Seek(offset);
    finished[i]->Write(m_Stream, offset);
  }
  m_Pages.clear();
  // Only a file with pages takes the named file's place.
  m_Stream.Close(!finished.empty());
}

}  // namespace Corvane
