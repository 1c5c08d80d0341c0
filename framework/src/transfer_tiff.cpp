// The TIFF page transfer: one page into a single-page file, or appended to the open multi-page
// file; the data as the device delivers it (uncompressed lines as TIFF rows), padded to the page's
// size when the device ends early, then the page's tags.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "DataSource/CorvaneScopeGuard.h"
#include "transfer_internal.h"
#include "win32/system.h"
#include "win32/time.h"

namespace Corvane {

using namespace transfer;

namespace transfer {

// The YCbCr subsampling of a colour JPEG stream: its luminance sampling over its chrominance's.
bool JpegSubsampling(const std::vector<BYTE>& head, uint16_t& horizontal, uint16_t& vertical) {
  if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8) return false;
  size_t i = 2;
  while (i + 4 <= head.size()) {
    if (head[i] != 0xFF) return false;
    const BYTE marker = head[i + 1];
    if (marker == 0xFF) {
      ++i;  // fill byte
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      i += 2;
      continue;
    }
    const size_t length = static_cast<size_t>(head[i + 2]) << 8 | head[i + 3];
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 17 || i + 2 + length > head.size() || head[i + 9] != 3) return false;
      const int lumaH = head[i + 11] >> 4, lumaV = head[i + 11] & 15;
      const int chromaH = head[i + 14] >> 4, chromaV = head[i + 14] & 15;
      if (chromaH == 0 || chromaV == 0 || lumaH % chromaH != 0 || lumaV % chromaV != 0) return false;
      const int h = lumaH / chromaH, v = lumaV / chromaV;
      // TIFF knows 1, 2 and 4, the vertical never above the horizontal.
      auto known = [](int n) { return n == 1 || n == 2 || n == 4; };
      if (!known(h) || !known(v) || v > h) return false;
      horizontal = static_cast<uint16_t>(h);
      vertical = static_cast<uint16_t>(v);
      return true;
    }
    if (marker == 0xDA || length < 2) return false;  // image data before a frame header
    i += 2 + length;
  }
  return false;
}

}  // namespace transfer

namespace {

// The first bytes of a JPEG page kept to read its frame header.
constexpr size_t kJpegHead = 64 * 1024;

// Bytes of one TIFF row of a description: its pixels packed to whole bytes; 0 when width or depth
// is not positive.
uint64_t TIFFRowBytes(const TW_IMAGEINFO& d) {
  if (DibStride(d.BitsPerPixel, d.ImageWidth) == 0) return 0;
  return (static_cast<uint64_t>(d.BitsPerPixel) * static_cast<uint64_t>(d.ImageWidth) + 7) / 8;
}

// The bytes of an uncompressed page of a description: whole rows of its length; no limit while
// the length or the width is not known.
uint64_t TIFFPageBytes(const TW_IMAGEINFO& d) {
  const uint64_t row = TIFFRowBytes(d);
  uint64_t bytes = 0;
  if (row == 0 || d.ImageLength < 1 || __builtin_mul_overflow(row, static_cast<uint64_t>(d.ImageLength), &bytes))
    return UINT64_MAX;
  return bytes;
}

bool SameFileName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// TIFF's DateTime, "YYYY:MM:DD HH:MM:SS", from the stamp of the transfer ("YYYY/MM/DD
// HH:MM:SS.000"); the local time when the stamp has another form.
std::string TIFFDateTime(std::string stamp) {
  std::replace(stamp.begin(), stamp.end(), '/', ':');
  bool valid = stamp.size() >= 19;
  for (size_t i = 0; valid && i < 19; ++i) {
    const char c = stamp[i];
    valid = (i == 4 || i == 7 || i == 13 || i == 16) ? c == ':' : i == 10 ? c == ' ' : std::isdigit(static_cast<unsigned char>(c)) != 0;
  }
  if (valid) return stamp.substr(0, 19);
  SYSTEMTIME t{};
  GetLocalTime(&t);
  char text[32];
  std::snprintf(text, sizeof(text), "%04d:%02d:%02d %02d:%02d:%02d", t.wYear % 10000, t.wMonth % 100, t.wDay % 100,
                t.wHour % 100, t.wMinute % 100, t.wSecond % 100);
  return text;
}

}  // namespace

bool CTWAINDataSource::ContinuesOpenTIFFFile(const TW_SETUPFILEXFER& setup) {
  const bool multipage =
      setup.Format == TWFF_TIFFMULTI || (setup.Format == TWFF_TIFF && GetCurrentTIFFMultipage());
  return multipage && m_TIFFFile.IsOpen() &&
         SameFileName(m_TIFFFile.GetPath(), FieldText(setup.FileName, sizeof(setup.FileName)));
}

void CTWAINDataSource::TransferTIFFPage(bool multipage, const char* name) {
  const TW_IDENTITY identity = GetIdentity();
  const std::string path(name);
  // The file is opened before the page is read, so a name that cannot be written loses nothing
  // of the page. A file open under another name is finished first.
  if (m_TIFFFile.IsOpen() && !SameFileName(m_TIFFFile.GetPath(), path)) m_TIFFFile.Close();
  if (!m_TIFFFile.IsOpen()) m_TIFFFile.Open(path);
  if (!m_TIFFFile.IsOpen() || m_TIFFFile.Failed()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);

  TW_IMAGEINFO info = GetImageInfo();
  m_LineLength = kUnsetLineLength;
  BeginTransfer(info.Compression, &m_LineLength);
  const TW_UINT32 preferred = std::max<TW_UINT32>(GetDefaultSetupMemXfer().Preferred, 4096);
  TransferBuffer buffer(m_TransferBuffer, std::max(preferred, m_LineLength == kUnsetLineLength ? 0u : m_LineLength));
  if (buffer.data() == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);

  TTIFFImage& page = m_TIFFFile.AddImage(GetImageInfo().Compression);
  ScopeGuard unfinished([&] {
    // The page's data stays in the file unreferenced; finished pages of a multi-page file stay.
    m_TIFFFile.RemoveLastImage();
    if (!multipage) m_TIFFFile.Close();
  });
  page.BeginStrip();
  info = GetImageInfo();
  const TW_UINT16 compression = info.Compression;
  const bool raw = compression == TWCP_NONE;
  const uint64_t rowBytes = raw ? TIFFRowBytes(info) : 0;
  // An uncompressed page holds whole rows of its length as the device describes it at the
  // moment; what the device sends beyond is dropped.
  uint64_t limit = raw ? TIFFPageBytes(info) : UINT64_MAX;
  uint64_t written = 0;
  auto add = [&](const BYTE* data, uint64_t n) {
    if (written >= limit) return;
    n = std::min(n, limit - written);
    if (n == 0) return;
    page.AddStripData(data, static_cast<uint32_t>(n));
    written += n;
    if (m_TIFFFile.Failed()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
  };
  std::vector<BYTE> head;
  const TW_UINT32 line = m_LineLength;
  if (raw && rowBytes > 0 && line != kUnsetLineLength && line != 0 && line != rowBytes) {
    // Device lines of another length than the TIFF rows: each line becomes one row.
    std::vector<BYTE> rows;
    rows.reserve(buffer.size());
    bool read = ReadLines(*this, buffer, line, [&](const BYTE* data) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(line, rowBytes));
      rows.insert(rows.end(), data, data + n);
      rows.resize(rows.size() + static_cast<size_t>(rowBytes - n), 0);
      if (rows.size() + rowBytes > buffer.size()) {
        limit = TIFFPageBytes(GetImageInfo());
        add(rows.data(), rows.size());
        rows.clear();
      }
    });
    if (!read) CORVANE_THROW_FAILURE(TWCC_BUMMER);
    limit = TIFFPageBytes(GetImageInfo());
    add(rows.data(), rows.size());
  } else {
    const auto size = static_cast<TW_UINT32>(buffer.size());
    bool done = false;
    while (!done) {
      TW_UINT32 count = 0;
      done = Transfer(buffer.data(), size, &count, compression);
      if (count > size) CORVANE_THROW_FAILURE(TWCC_BUMMER);
      info = GetImageInfo();
      if (raw) limit = TIFFPageBytes(info);
      if (compression == TWCP_JPEG && head.size() < kJpegHead)
        head.insert(head.end(), buffer.data(), buffer.data() + std::min<size_t>(count, kJpegHead - head.size()));
      add(buffer.data(), count);
    }
  }
  info = GetImageInfo();

  // The page's length: the last description's, else (told at the end) the rows that came.
  uint64_t length = info.ImageLength > 0 ? static_cast<uint64_t>(info.ImageLength) : 0;
  if (raw) {
    const uint64_t bytesPerRow = TIFFRowBytes(info);
    if (bytesPerRow == 0) CORVANE_THROW_FAILURE(TWCC_BUMMER);
    if (length == 0) length = (written + bytesPerRow - 1) / bytesPerRow;
    // The page as the last description has it: one strip of whole rows, never beyond what a
    // classic TIFF file can hold.
    uint64_t expected = 0;
    if (__builtin_mul_overflow(bytesPerRow, length, &expected) || expected > 0xFFFFFFFFu)
      CORVANE_THROW_FAILURE(TWCC_BUMMER);
    if (written > expected) {
      // A page described shorter at the end: the bytes beyond stay in the file unreferenced.
      page.CutStrip(static_cast<uint32_t>(expected));
      written = expected;
    } else if (written < expected) {
      // A page that ended early is made up to its size with the fill byte, row padding included.
      std::memset(buffer.data(), m_FillByte, buffer.size());
      while (written < expected) {
        const uint64_t piece = std::min<uint64_t>(expected - written, buffer.size());
        page.AddStripData(buffer.data(), static_cast<uint32_t>(piece));
        written += piece;
        if (m_TIFFFile.Failed()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
      }
    }
  }
  if (length == 0 || length > 0xFFFFFFFFu || info.ImageWidth < 1) CORVANE_THROW_FAILURE(TWCC_BUMMER);

  CTIFFPageDescription description;
  description.length = static_cast<uint32_t>(length);
  description.width = static_cast<uint32_t>(info.ImageWidth);
  description.bitsPerSample = static_cast<uint16_t>(info.BitsPerSample[0]);
  description.samplesPerPixel = static_cast<uint16_t>(info.SamplesPerPixel);
  if (info.SamplesPerPixel == 3)
    description.photometric = compression == TWCP_JPEG ? 6 : 2;
  else
    description.photometric = GetCurrentIPixelFlavor() == TWPF_VANILLA ? 0 : 1;
  if (info.PixelType == TWPT_RGB) description.planarConfiguration = GetCurrentIPlanarChunky() == TWPC_PLANAR ? 2 : 1;
  description.compression = compression;
  // The scan's resolution in dots per inch whatever the application's units, truncated, with
  // room for the rounding of a conversion from other units (762 / 2.54).
  auto whole = [](float dpi) { return static_cast<uint32_t>(std::clamp(dpi + 0.001f, 0.0f, 4.0e9f)); };
  description.xResolution = whole(ImageDotsPerInch(info, true));
  description.yResolution = whole(ImageDotsPerInch(info, false));
  description.artist = GetAuthor();
  description.make = GetIdentityManufacturer(identity);
  description.model = GetIdentityProductName(identity);
  description.dateTime = TIFFDateTime(GetTimeDate());
  // A colour JPEG page says how its chrominance is subsampled, as its frame header has it.
  if (description.photometric == 6) JpegSubsampling(head, description.subsamplingH, description.subsamplingV);
  page.Describe(description);

  page.Finish();
  if (m_TIFFFile.Failed()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
  if (!multipage) {
    m_TIFFFile.Close();
    if (m_TIFFFile.Failed()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
  }
  unfinished.Dismiss();
}

}  // namespace Corvane
