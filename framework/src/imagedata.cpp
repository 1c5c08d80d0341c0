// The DG_IMAGE triplets that carry image-processing data: colour description (DAT_CIECOLOR), grey
// and RGB responses, JPEG tables, palettes (DAT_PALETTE8) and the colour profile (DAT_ICCPROFILE);
// extended image information is in extimageinfo.cpp. Each dispatcher checks the message and the
// TWAIN state, calls a virtual data operation and copies whole records between the operation and
// the application's memory. The operation always works on a record of its own, so a failure
// leaves the application's record as it was.
#include <cstring>

#include "DataSource/CorvaneDataSource.h"

namespace Corvane {

namespace {

bool InStates(TW_INT32 state, TW_INT32 low, TW_INT32 high) { return state >= low && state <= high; }

// The queries are answered in states 4 to 6, MSG_SET and MSG_RESET only in state 4: the condition
// that refuses `msg` in `state`, 0 when it is accepted.
TW_UINT32 GetSetRefusal(TW_UINT16 msg, TW_INT32 state) {
  switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: return InStates(state, 4, 6) ? 0 : TWCC_SEQERROR;
    case MSG_SET:
    case MSG_RESET: return state == 4 ? 0 : TWCC_SEQERROR;
    default: return TWCC_BADPROTOCOL;
  }
}

template <typename Record>
Record Zeroed() {
  Record record;
  std::memset(&record, 0, sizeof(record));
  return record;
}

}  // namespace

bool CTWAINDataSource::DispatchImageDataMessage(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  switch (dat) {
    case DAT_CIECOLOR: DispatchCIEColorMessage(msg, data); return true;
    case DAT_GRAYRESPONSE: DispatchGrayResponseMessage(msg, data); return true;
    case DAT_RGBRESPONSE: DispatchRGBResponseMessage(msg, data); return true;
    case DAT_JPEGCOMPRESSION: DispatchJPEGCompressionMessage(msg, data); return true;
    case DAT_PALETTE8: DispatchPalette8Message(msg, data); return true;
    case DAT_EXTIMAGEINFO: DispatchExtImageInfoMessage(msg, data); return true;
    case DAT_ICCPROFILE: DispatchICCProfileMessage(msg, data); return true;
    default: return false;
  }
}

void CTWAINDataSource::DispatchCIEColorMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (!InStates(m_TwainState, 4, 6)) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  auto color = Zeroed<TW_CIECOLOR>();
  GetCIEColor(color);
  std::memcpy(data, &color, sizeof(color));
}

// The application's grey response holds one entry per grey level of the current bit depth (two
// for 1 bit, sixteen for 4 bits); the operations work on the 256 entries of an 8-bit image, of
// which only the levels the application's array holds are read or written.
void CTWAINDataSource::DispatchGrayResponseMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_SET && msg != MSG_RESET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 4 || GetCurrentIPixelType() != TWPT_GRAY) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  const TW_UINT16 bitDepth = GetCurrentIBitDepth();
  if (bitDepth == 0) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  CTWAINGrayResponse table{};
  const size_t entries = bitDepth >= 8 ? table.size() : size_t{1} << bitDepth;
  if (msg == MSG_SET) {
    CTWAINGrayResponse given{};
    std::memcpy(given.data(), data, entries * sizeof(TW_ELEMENT8));
    for (size_t i = 0; i < entries; ++i) table[i].Index = given[i].Index;
    SetGrayResponse(table);
    return;
  }
  ResetGrayResponse(table);
  std::memcpy(data, table.data(), entries * sizeof(TW_ELEMENT8));
}

// Only the first entry of the application's RGB response is read or written.
void CTWAINDataSource::DispatchRGBResponseMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_SET && msg != MSG_RESET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  auto response = Zeroed<TW_RGBRESPONSE>();
  if (msg == MSG_SET) {
    TW_ELEMENT8 given;
    std::memcpy(&given, data, sizeof(given));
    response.Response[0].Index = given.Index;
    SetRGBResponse(response);
    return;
  }
  ResetRGBResponse(response);
  std::memcpy(data, &response.Response[0], sizeof(TW_ELEMENT8));
}

void CTWAINDataSource::DispatchJPEGCompressionMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (TW_UINT32 refusal = GetSetRefusal(msg, m_TwainState)) CORVANE_THROW_FAILURE(refusal);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  auto compression = Zeroed<TW_JPEGCOMPRESSION>();
  switch (msg) {
    case MSG_SET:
      std::memcpy(&compression, data, sizeof(compression));
      SetJPEGCompression(compression);
      return;
    case MSG_GETDEFAULT: GetDefaultJPEGCompression(compression); break;
    case MSG_RESET: ResetJPEGCompression(compression); break;
    default: GetJPEGCompression(compression); break;
  }
  std::memcpy(data, &compression, sizeof(compression));
}

// The profile goes to the application as the operation made it: a block of the manager's memory
// and its length. What the application's record held before is not read.
void CTWAINDataSource::DispatchICCProfileMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (!InStates(m_TwainState, 6, 7)) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  auto profile = Zeroed<TW_MEMORY>();
  GetICCProfile(profile);
  std::memcpy(data, &profile, sizeof(profile));
}

// Palettes exist for palette images and for the two pixel types whose palettes the source keeps,
// black and white and grey; every message works on the palette of the current pixel type.
void CTWAINDataSource::DispatchPalette8Message(TW_UINT16 msg, TW_MEMREF data) {
  if (m_TwainState < 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);  // not open: no pixel type yet
  const TW_UINT16 pixelType = GetCurrentIPixelType();
  if (pixelType != TWPT_PALETTE && pixelType != TWPT_BW && pixelType != TWPT_GRAY) {
    // Palettes exist but are not current, or the source has none at all.
    if (GetAvailableIPixelType().Contains(CTWAINOneValue(TWPT_PALETTE, TWTY_UINT16)))
      CORVANE_THROW_FAILURE(TWCC_SEQERROR);
    CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
  if (TW_UINT32 refusal = GetSetRefusal(msg, m_TwainState)) CORVANE_THROW_FAILURE(refusal);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  TW_PALETTE8 palette;
  switch (msg) {
    case MSG_SET:
      std::memcpy(&palette, data, sizeof(palette));
      if (palette.NumColors > 256) CORVANE_THROW_FAILURE(TWCC_BADVALUE);  // more colours than entries
      SetPalette8(palette);
      return;
    case MSG_GETDEFAULT: palette = GetDefaultPalette8(); break;
    case MSG_RESET: palette = ResetPalette8(); break;
    default: palette = GetPalette8(); break;
  }
  std::memcpy(data, &palette, sizeof(palette));
}

}  // namespace Corvane
