// The file transfer: BMP files from the native bitmap, JFIF files from the device's JPEG stream
// with the scan's resolution as their density, TIFF pages through the TIFF writer; and the JPEG
// decode operation of the data source.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "JpegDecode.h"
#include "transfer_internal.h"
#include "win32/files.h"

namespace Corvane {

using namespace transfer;


namespace transfer {

// The JFIF marker segment with the density in dots per inch, placed right behind the start of
// image: an existing JFIF segment gets the density, a stream without one gets the segment.
std::vector<BYTE> JfifWithDensity(const std::vector<BYTE>& head, float xDpi, float yDpi) {
  auto density = [](float dpi) {
    const long rounded = std::lround(dpi);
    return static_cast<uint16_t>(std::clamp<long>(rounded, 1, 65535));
  };
  const uint16_t x = density(xDpi), y = density(yDpi);
  static const BYTE kJfif[] = {'J', 'F', 'I', 'F', 0};
  std::vector<BYTE> out = head;
  if (head.size() < 2) return out;  // no start of image to follow
  const bool hasJfif = head.size() >= 18 && head[2] == 0xFF && head[3] == 0xE0 && (head[4] << 8 | head[5]) >= 16 &&
                       std::memcmp(&head[6], kJfif, 5) == 0;
  if (hasJfif) {
    out[13] = 1;  // dots per inch
    out[14] = static_cast<BYTE>(x >> 8);
    out[15] = static_cast<BYTE>(x);
    out[16] = static_cast<BYTE>(y >> 8);
    out[17] = static_cast<BYTE>(y);
    return out;
  }
  const BYTE segment[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 1, static_cast<BYTE>(x >> 8),
                          static_cast<BYTE>(x), static_cast<BYTE>(y >> 8), static_cast<BYTE>(y), 0, 0};
  out.insert(out.begin() + 2, std::begin(segment), std::end(segment));
  return out;
}


bool WriteWhole(HANDLE file, const void* data, size_t n) {
  const BYTE* at = static_cast<const BYTE*>(data);
  while (n > 0) {
    const auto piece = static_cast<DWORD>(std::min<size_t>(n, 0x40000000u));
    DWORD written = 0;
    if (!WriteFile(file, at, piece, &written, nullptr) || written != piece) return false;
    at += piece;
    n -= piece;
  }
  return true;
}

}  // namespace transfer

void CTWAINDataSource::TransferFile() {
  PresetFillByte();
  const TW_SETUPFILEXFER setup = GetSetupFileXfer();
  char name[sizeof(setup.FileName) + 1] = {};
  std::memcpy(name, setup.FileName, sizeof(setup.FileName));

  switch (setup.Format) {
    case TWFF_BMP: {
      // The target is proven writable before the page is read, so a name that cannot be written
      // loses nothing of the page; it is replaced only when the page is whole.
      ReplacementFile file(name);
      if (!file.IsOpen()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
      TW_UINT32 size = 0;
      DsmBlock block;
      {
        TW_HANDLE bitmap = TransferDIB(&size);
        block.Adopt(bitmap, size);
      }
      if (!block.Lock()) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
      const TW_IMAGEINFO info = GetImageInfo();
      BmpFileHeader header{};
      header.type = 0x4D42;  // "BM"
      header.size = size + 14;
      header.offBits = 54 + 4 * PaletteEntries(info.BitsPerPixel);
      if (!file.Write(&header, sizeof(header)) || !file.Write(block.data(), size) || !file.Commit())
        CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
      return;
    }
    case TWFF_JFIF: {
      // A JFIF file holds JPEG data only: a page the device does not deliver as JPEG is refused
      // before anything of it is read.
      const TW_IMAGEINFO info = GetImageInfo();
      const TW_UINT16 compression = info.Compression;
      if (compression != TWCP_JPEG) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      ReplacementFile file(name);
      if (!file.IsOpen()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
      m_LineLength = kUnsetLineLength;
      BeginTransfer(compression, &m_LineLength);
      TransferBuffer buffer(m_TransferBuffer, std::max<TW_UINT32>(GetDefaultSetupMemXfer().Preferred, 64));
      if (buffer.data() == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
      const auto size = static_cast<TW_UINT32>(buffer.size());
      // The head of the stream is held until its markers can be read.
      std::vector<BYTE> head;
      bool headWritten = false, done = false;
      while (!done) {
        TW_UINT32 count = 0;
        done = Transfer(buffer.data(), size, &count, compression);
        if (count > size) CORVANE_THROW_FAILURE(TWCC_BUMMER);
        const BYTE* data = buffer.data();
        if (!headWritten) {
          const size_t take = std::min<size_t>(count, 20 - std::min<size_t>(head.size(), 20));
          head.insert(head.end(), data, data + take);
          data += take;
          count -= static_cast<TW_UINT32>(take);
          if (head.size() < 20 && !done) continue;
          if (head.size() < 2 || head[0] != 0xFF || head[1] != 0xD8) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
          const std::vector<BYTE> marked = JfifWithDensity(head, ImageDotsPerInch(info, true), ImageDotsPerInch(info, false));
          if (!file.Write(marked.data(), marked.size())) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
          headWritten = true;
        }
        if (count > 0 && !file.Write(data, count)) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
      }
      if (!file.Commit()) CORVANE_THROW_FAILURE(TWCC_FILEWRITEERROR);
      return;
    }
    case TWFF_TIFF:
    case TWFF_TIFFMULTI:
      TransferTIFFPage(setup.Format == TWFF_TIFFMULTI || GetCurrentTIFFMultipage(), name);
      return;
    default: CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
}

bool CTWAINDataSource::DecodeJpegFile(const std::string& path, HGLOBAL* handle, int (*progress)(int percent),
                                      std::string& message) {
  const TW_UINT16 mechanism = GetCurrentIXferMech();
  JpegDecodeOptions options{};
  options.flags = JPEG_OPTION_ROW_ORDER;
  options.flipRows = options.exchangeRedBlue = mechanism == TWSX_MEMORY ? 0 : 1;
  char text[512] = {};
  BOOL ok;
  if (mechanism == TWSX_FILE) {
    const TW_SETUPFILEXFER setup = GetSetupFileXfer();
    const std::string target = FieldText(setup.FileName, sizeof(setup.FileName));
    ok = DecodeJpegFileToBmp(path.c_str(), target.c_str(), &options, progress, nullptr, text);
  } else {
    ok = DecodeJpegFileToDib(path.c_str(), handle, &options, progress, nullptr, text);
  }
  if (!ok) message = text;
  return ok != FALSE;
}

}  // namespace Corvane
