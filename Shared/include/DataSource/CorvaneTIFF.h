// The data source's TIFF writer: one file at a time, each page's image data streamed to the file
// as it arrives with its directory behind it, the directories linked when the file is closed.
// Files are little-endian ("II"); every number is written least significant byte first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "twain/twain.h"

namespace Corvane {

// A value of a type the writer does not handle.
class CTIFFTagValueException {};
// A directory asked for a tag it does not have.
class TTIFFIFDException {};

// TIFF field types.
constexpr uint16_t kTIFFByte = 1, kTIFFAscii = 2, kTIFFShort = 3, kTIFFLong = 4, kTIFFRational = 5, kTIFFSByte = 6,
                   kTIFFSShort = 8, kTIFFSLong = 9, kTIFFFloat = 11, kTIFFDouble = 12;

namespace transfer {
class ReplacementFile;
}

// The file the writer streams into: binary, shared with other readers and writers. It is written
// beside the file it names and takes that file's place only when it is closed with its pages, so
// an existing file of that name stays as it was until then. A failure to open, write, seek or
// close marks it failed; writes to a failed stream are dropped.
class CTIFFStream {
 public:
  CTIFFStream();
  ~CTIFFStream();
  CTIFFStream(const CTIFFStream&) = delete;
  CTIFFStream& operator=(const CTIFFStream&) = delete;
  void Open(const std::string& path);
  void Write(const void* data, size_t n);
  void Seek(uint32_t position);
  // Closes the file; it replaces the named file when `keep` is true and nothing failed, else it
  // is removed.
  void Close(bool keep = true);
  bool IsOpen() const { return m_handle != nullptr; }
  bool Failed() const { return m_failed; }
  void MarkFailed() { m_failed = true; }

 private:
  void Flush();
  std::unique_ptr<transfer::ReplacementFile> m_file;
  HANDLE m_handle = nullptr;
  bool m_failed = false;
  std::vector<BYTE> m_gathered;  // small writes, written out together
};

class TTIFFObject {
 public:
  explicit TTIFFObject(int32_t byteOrder = 0) : m_ByteOrder(byteOrder) {}
  virtual ~TTIFFObject() = default;
  virtual void SetByteOrder(int32_t byteOrder) { m_ByteOrder = byteOrder; }
  int32_t GetByteOrder() const { return m_ByteOrder; }

 protected:
  // Writes a number of `size` bytes in the object's byte order and counts it.
  void WriteNumber(CTIFFStream& out, uint32_t& offset, uint64_t value, int size) const;

  int32_t m_ByteOrder;  // 0: little-endian
};

// One typed value of a tag: the number itself (a DOUBLE takes both words), the numerator and
// denominator of a RATIONAL, or a text.
class CTIFFTagValue : public TTIFFObject {
 public:
  // A number of a numeric type, truncated toward zero and kept in the type's width.
  CTIFFTagValue(uint16_t type, double number, int32_t byteOrder = 0);
  static CTIFFTagValue Rational(uint32_t numerator, uint32_t denominator, int32_t byteOrder = 0);
  static CTIFFTagValue Ascii(const std::string& text, int32_t byteOrder = 0);
  uint16_t GetType() const { return m_Type; }
  // Bytes the value takes in the file.
  uint32_t GetSize() const;
  // Items the value adds to its entry's count (for ASCII the text with its terminating zero).
  uint32_t GetCount() const { return m_Type == kTIFFAscii ? static_cast<uint32_t>(m_Text.size() + 1) : 1; }
  void Write(CTIFFStream& out, uint32_t& offset) const;

 private:
  struct Empty {};
  CTIFFTagValue(Empty, uint16_t type, int32_t byteOrder) : TTIFFObject(byteOrder), m_Type(type) {}
  uint16_t m_Type;
  uint32_t m_First = 0;
  uint32_t m_Second = 0;
  std::string m_Text;
};

// One directory entry and its values.
class CTIFFTag : public TTIFFObject {
 public:
  CTIFFTag(uint16_t number, uint16_t type, int32_t byteOrder = 0);
  uint16_t GetNumber() const { return m_Number; }
  uint16_t GetType() const { return m_Type; }
  const std::vector<CTIFFTagValue>& GetValues() const { return m_Values; }
  uint32_t GetValueOffset() const { return m_ValueOffset; }
  void SetShort(uint32_t value);
  void SetLong(uint32_t value);
  void SetAscii(const std::string& text);
  void SetRational(uint32_t numerator, uint32_t denominator);
  // Appends a value of the tag's type.
  void AddValue(const CTIFFTagValue& value);
  // The count of the entry and whether its values fit in the entry's last four bytes.
  uint32_t GetCount() const;
  bool Fits() const;
  virtual void WriteEntry(CTIFFStream& out, uint32_t& offset) const;
  // Writes the values that do not fit, at an even offset (a zero byte first when needed), and
  // remembers where they went.
  virtual void WriteValues(CTIFFStream& out, uint32_t& offset);

 private:
  uint32_t ValuesSize() const;
  uint16_t m_Number;
  uint16_t m_Type;
  std::vector<CTIFFTagValue> m_Values;
  uint32_t m_ValueOffset = 0;
};

// One image file directory: its tags in creation order, written in ascending tag number.
class TTIFFImageFileDirectory : public TTIFFObject {
 public:
  TTIFFImageFileDirectory(TW_UINT16 compression, int32_t byteOrder = 0);
  ~TTIFFImageFileDirectory() override;
  virtual void Write(CTIFFStream& out, uint32_t& offset);
  // The tag with the number; a new LONG tag without values when absent and `create` is true;
  // TTIFFIFDException when absent and `create` is false.
  CTIFFTag& GetTag(uint16_t number, bool create);
  bool HasTag(uint16_t number) const;
  void AddBitsPerSample(uint32_t value);
  void AddStripOffset(uint32_t offset);
  void AddStripByteCount(uint32_t count);
  uint32_t GetOffset() const { return m_Offset; }
  uint32_t GetNextOffset() const { return m_NextOffset; }
  void SetNextOffset(uint32_t offset) { m_NextOffset = offset; }
  const std::vector<std::unique_ptr<CTIFFTag>>& GetTags() const { return m_Tags; }
  // Bytes of the directory in the file.
  uint32_t GetSize() const { return 2 + 12 * static_cast<uint32_t>(m_Tags.size()) + 4; }

 protected:
  uint32_t m_NextOffset = 0;
  uint32_t m_Offset = 0;
  std::vector<std::unique_ptr<CTIFFTag>> m_Tags;
};

// The TIFF Compression value of a TWAIN compression.
uint16_t TIFFCompression(TW_UINT16 compression);

class CTIFFFile;

// What the tags of a page say, in the order the page transfer sets them.
struct CTIFFPageDescription {
  uint32_t length = 0, width = 0;
  uint16_t bitsPerSample = 8, samplesPerPixel = 1;
  uint16_t photometric = 1;
  uint16_t planarConfiguration = 0;  // 0: no tag (pages that are not colour)
  TW_UINT16 compression = TWCP_NONE;
  uint32_t xResolution = 0, yResolution = 0;  // dots per inch
  std::string artist, make, model, dateTime;
  uint16_t subsamplingH = 0, subsamplingV = 0;  // YCbCr pages only; 0: no tag
};

// One page: its data as one strip, then its directory and the values that do not fit.
class TTIFFImage : public TTIFFImageFileDirectory {
 public:
  TTIFFImage(CTIFFFile& file, TW_UINT16 compression, int32_t byteOrder = 0);
  void BeginStrip();
  void AddStripData(const void* bytes, uint32_t n);
  uint32_t GetStripByteCount() const { return m_StripByteCount; }
  // Makes the strip at most `n` bytes: data beyond stays in the file, unreferenced.
  void CutStrip(uint32_t n) { m_StripByteCount = n < m_StripByteCount ? n : m_StripByteCount; }
  // Sets the page's tags from its description.
  void Describe(const CTIFFPageDescription& page);
  // Adds the strip's byte count and writes the directory (at an even offset) and its values.
  void Finish();
  bool IsFinished() const { return m_Finished; }

 private:
  CTIFFFile& m_File;
  uint32_t m_StripByteCount = 0;
  bool m_Finished = false;
};

// The 8-byte header: byte-order mark, 42, offset of the first directory.
class CTIFFImageFileHeader : public TTIFFObject {
 public:
  explicit CTIFFImageFileHeader(int32_t byteOrder = 0);
  void SetByteOrder(int32_t byteOrder) override;
  virtual void Write(CTIFFStream& out, uint32_t& offset);
  uint32_t GetFirstOffset() const { return m_FirstOffset; }

 protected:
  uint16_t m_Mark;
  uint16_t m_Magic = 42;
  uint32_t m_FirstOffset = 0;
};

class CTIFFFile : public CTIFFImageFileHeader {
 public:
  explicit CTIFFFile(int32_t byteOrder = 0);
  ~CTIFFFile() override;
  CTIFFFile(const CTIFFFile&) = delete;
  CTIFFFile& operator=(const CTIFFFile&) = delete;
  // Opens the file (beside the named one, see CTIFFStream) and writes the header; pages of an earlier file that was never
  // closed are dropped. A failure only marks the stream failed.
  void Open(const std::string& path);
  TTIFFImage& AddImage(TW_UINT16 compression);
  bool RemoveLastImage();
  // Writes the header and every finished page's directory again, linked, and closes the file,
  // which then takes the place of the named file; a file without a finished page is dropped and
  // the named file stays as it was.
  void Close();
  bool IsOpen() const { return m_Stream.IsOpen(); }
  // The stream failed since the file was opened: opening, a write, a seek or the close.
  bool Failed() const { return m_Stream.Failed(); }
  std::string GetPath() const { return m_Path; }
  size_t GetPageCount() const { return m_Pages.size(); }

  CTIFFStream& Stream() { return m_Stream; }
  uint32_t& RunningOffset() { return m_Offset; }
  void MarkFailed();

 private:
  std::vector<std::unique_ptr<TTIFFImage>> m_Pages;
  std::string m_Path;
  CTIFFStream m_Stream;
  uint32_t m_Offset = 0;
};

}  // namespace Corvane
