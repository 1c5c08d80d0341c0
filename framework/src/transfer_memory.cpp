// The memory transfer: the page in strips of whole rows in the application's buffers, rows
// widened to a multiple of 4 bytes, extra rows of the device drained, rows it did not deliver made
// up with the fill byte; compressed pages go out as the device's byte stream.
#include <algorithm>
#include <cstring>
#include <vector>

#include "transfer_internal.h"
#include "win32/time.h"

namespace Corvane {

using namespace transfer;

namespace {
// The clock of the trace lines: the first strip of the process.
bool g_StripClockStarted = false;
DWORD g_FirstStripTick = 0;
}  // namespace

bool CTWAINDataSource::TransferMemory(TW_IMAGEMEMXFER* strip, TW_UINT32 stripIndex) {
  if (!g_StripClockStarted) {
    g_StripClockStarted = true;
    g_FirstStripTick = GetTickCount();
  }
  if (IsDebugTraceOn())
    DebugTrace("Corvane DS: Memory Transfer  %3.3f\n", static_cast<double>(GetTickCount() - g_FirstStripTick) / 1000.0);
  if (strip == nullptr || strip->Memory.TheMem == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);

  if (stripIndex == 0) {
    PresetFillByte();
    m_RowsDelivered = 0;
    m_bFillIn = false;
    m_LineLength = kUnsetLineLength;
    const TW_UINT16 compression = GetImageInfo().Compression;
    BeginTransfer(compression, &m_LineLength);
    if (compression == TWCP_NONE && (m_LineLength == 0 || m_LineLength == kUnsetLineLength))
      CORVANE_THROW_FAILURE(TWCC_BUMMER);
  }
  const TW_IMAGEINFO info = GetImageInfo();
  BYTE* memory = static_cast<BYTE*>(strip->Memory.TheMem);
  const TW_UINT32 length = strip->Memory.Length;

  if (info.Compression != TWCP_NONE) {
    TW_UINT32 count = 0;
    bool done = Transfer(memory, length, &count, info.Compression);
    if (count > length) CORVANE_THROW_FAILURE(TWCC_BUMMER);
    strip->BytesWritten = count;
    strip->Compression = info.Compression;
    strip->Columns = static_cast<TW_UINT32>(info.ImageWidth);
    strip->Rows = 0xFFFFFFFFu;
    strip->XOffset = 0;
    strip->YOffset = 0xFFFFFFFFu;
    return done;
  }

  const uint64_t line = m_LineLength;
  const uint64_t row = RoundRow(line);
  if (line == 0 || row > kMaxBlock) CORVANE_THROW_FAILURE(TWCC_BUMMER);
  // A length the device tells only at the end is never computed with: its rows are not counted
  // against it, nothing is drained and nothing made up.
  const bool known = !IsUndefinedImageSize() && info.ImageLength >= 0;
  const uint64_t imageLength = known ? static_cast<uint64_t>(info.ImageLength) : 0;
  const TW_UINT32 columns =
      info.ImageWidth >= 0 ? static_cast<TW_UINT32>(info.ImageWidth)
                           : static_cast<TW_UINT32>(line * 8 / static_cast<uint64_t>(std::max<int>(info.BitsPerPixel, 1)));
  auto describe = [&](uint64_t bytes, uint64_t rows) {
    strip->BytesWritten = static_cast<TW_UINT32>(bytes);
    strip->BytesPerRow = static_cast<TW_UINT32>(row);
    strip->Compression = info.Compression;
    strip->Columns = columns;
    strip->Rows = static_cast<TW_UINT32>(rows);
    strip->XOffset = 0;
    strip->YOffset = m_RowsDelivered;
  };
  strip->Rows = strip->XOffset = strip->YOffset = 0;
  const uint64_t rowsFit = length / row;
  if (rowsFit == 0) CORVANE_THROW_FAILURE(TWCC_BADVALUE);  // the buffer cannot hold one row

  if (m_bFillIn) {
    // The device ended early: the rest of the page is made-up rows.
    // The length is read again at every strip: a page described shorter meanwhile ends here.
    const uint64_t left = imageLength > m_RowsDelivered ? imageLength - m_RowsDelivered : 0;
    const uint64_t rows = std::min<uint64_t>(left, rowsFit);
    std::memset(memory, m_FillByte, static_cast<size_t>(rows * row));
    describe(rows * row, rows);
    m_RowsDelivered += static_cast<TW_UINT32>(rows);
    return m_RowsDelivered >= imageLength;
  }
  if (known && m_RowsDelivered >= imageLength) {
    describe(0, 0);
    return true;
  }

  // Whole lines only, never more than the page has left.
  uint64_t wanted = rowsFit;
  if (known) wanted = std::min<uint64_t>(wanted, imageLength - m_RowsDelivered);
  const auto request = static_cast<TW_UINT32>(wanted * line);
  TW_UINT32 count = 0;
  bool done = Transfer(memory, request, &count, TWCP_NONE);
  if (count > request) CORVANE_THROW_FAILURE(TWCC_BUMMER);
  const uint64_t lines = count / line;
  uint64_t written = count;
  if (line < row) {
    // Lines widened in place to whole rows, from the last to the first.
    for (uint64_t k = lines; k-- > 0;) {
      if (k > 0) std::memmove(memory + k * row, memory + k * line, static_cast<size_t>(line));
      std::memset(memory + k * row + line, 0, static_cast<size_t>(row - line));
    }
    written = lines * row;
  }
  const uint64_t rows = written / row;
  describe(written, rows);

  if (known && !done && m_RowsDelivered + rows >= imageLength) {
    // The page is complete: lines the device still has are read and dropped.
    std::vector<BYTE> scratch(length);
    while (!done) {
      TW_UINT32 drained = 0;
      done = Transfer(scratch.data(), length, &drained, TWCP_NONE);
    }
  }
  m_RowsDelivered += static_cast<TW_UINT32>(rows);
  if (known && done && m_RowsDelivered + 1 < imageLength) {
    // Ended early by more than one row: the next strips are made up.
    m_bFillIn = true;
    return false;
  }
  return done;
}

}  // namespace Corvane
