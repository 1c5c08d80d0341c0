// The transfer triplets: DAT_IMAGEINFO, DAT_IMAGENATIVEXFER, DAT_IMAGEMEMXFER and
// DAT_IMAGEFILEXFER, and the set-up triplets DAT_SETUPMEMXFER and DAT_SETUPFILEXFER, with their
// states and the records they exchange with the application.
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneScopeGuard.h"
#include "win32/files.h"
#include "win32/root.h"

namespace Corvane {

void CTWAINDataSource::DispatchImageInfoMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 6 && m_TwainState != 7) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  const TW_IMAGEINFO info = GetImageInfo();
  std::memcpy(data, &info, sizeof(info));
  if (IsDebugTraceOn()) {
    DebugTrace("ImageInfo.XResolution = %f.\nImageInfo.YResolution = %f\nImageInfo.ImageWidth = %d\nImageInfo.ImageLength = %d\n",
               static_cast<double>(FIX32ToFloat(info.XResolution)), static_cast<double>(FIX32ToFloat(info.YResolution)),
               static_cast<int>(info.ImageWidth), static_cast<int>(info.ImageLength));
    DebugTrace("ImageInfo.SamplesPerPixel = %d\nImageInfo.BitsPerSample[0] = %d\nImageInfo.BitsPerPixel = %d\nImageInfo.Planar = %d\n",
               info.SamplesPerPixel, info.BitsPerSample[0], info.BitsPerPixel, info.Planar ? 1 : 0);
    DebugTrace("ImageInfo.PixelType = %s\nImageInfo.Compression = %s\n",
               GetPixelTypeText(m_hStringModule, static_cast<TW_UINT16>(info.PixelType)).c_str(),
               GetCompressionText(m_hStringModule, info.Compression).c_str());
  }
}

// A transfer message of another mechanism than ICAP_XFERMECH's is out of sequence: the image stays
// for the message the application negotiated.
void CTWAINDataSource::RequireXferMech(TW_UINT16 mech) {
  if (GetCurrentIXferMech() != mech) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
}

void CTWAINDataSource::DispatchImageNativeXferMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 6) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  RequireXferMech(TWSX_NATIVE);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  TW_HANDLE handle = nullptr;
  std::memcpy(data, &handle, sizeof(handle));
  SetTwainState(7);
  ScopeGuard backToState6([&] { SetTwainState(6); });
  handle = TransferNative();
  backToState6.Dismiss();
  std::memcpy(data, &handle, sizeof(handle));
  CORVANE_THROW_XFERDONE();
}

void CTWAINDataSource::DispatchImageFileXferMessage(TW_UINT16 msg, TW_MEMREF) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 6) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  RequireXferMech(TWSX_FILE);
  SetTwainState(7);
  ScopeGuard backToState6([&] { SetTwainState(6); });
  TransferFile();
  backToState6.Dismiss();
  CORVANE_THROW_XFERDONE();
}

void CTWAINDataSource::DispatchImageMemXferMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 6 && m_TwainState != 7) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  RequireXferMech(TWSX_MEMORY);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  TW_IMAGEMEMXFER strip;
  std::memcpy(&strip, data, sizeof(strip));
  const TW_SETUPMEMXFER setup = GetSetupMemXfer();
  if (strip.Memory.Length < setup.MinBufSize) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  if (strip.Memory.Length > setup.MaxBufSize) {
    if (IsDebugTraceOn()) {
      DebugTrace("DispatchImageMemXferMessage: had to adjust memory buffer size, exceeds maximum specified by "
                 "SetupMemXfer.\n");
      DebugTrace("DispatchImageMemXferMessage: Max Size = %d, Application Requested Size: %d.\n",
                 static_cast<int>(setup.MaxBufSize), static_cast<int>(strip.Memory.Length));
    }
    strip.Memory.Length = setup.MaxBufSize;
  }
  SetTwainState(7);
  const bool done = TransferMemory(&strip, m_StripCounter);
  ++m_StripCounter;
  std::memcpy(data, &strip, sizeof(strip));
  if (done) CORVANE_THROW_XFERDONE();
}

void CTWAINDataSource::DispatchSetupMemXferMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState < 4 || m_TwainState > 6) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  const TW_SETUPMEMXFER setup = GetSetupMemXfer();
  std::memcpy(data, &setup, sizeof(setup));
}

void CTWAINDataSource::DispatchSetupFileXferMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (GetCurrentIXferMech() != TWSX_FILE) {
    if (GetAvailableIXferMech().Contains(CTWAINOneValue(TWSX_FILE, TWTY_UINT16))) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
    CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
  const bool queryState = m_TwainState >= 4 && m_TwainState <= 6;
  TW_SETUPFILEXFER setup;
  switch (msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
      if (!queryState) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      setup = msg == MSG_GETDEFAULT ? GetDefaultSetupFileXfer() : GetSetupFileXfer();
      std::memcpy(data, &setup, sizeof(setup));
      return;
    case MSG_RESET:
      if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      setup = ResetSetupFileXfer();
      std::memcpy(data, &setup, sizeof(setup));
      return;
    case MSG_SET: {
      if (!queryState) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
      if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      std::memcpy(&setup, data, sizeof(setup));
      setup.FileName[sizeof(setup.FileName) - 1] = '\0';  // a name always ends inside its field
      // The format is checked before the file is touched, so a refusal leaves no file behind.
      if (!GetAvailableIImageFileFormat().Contains(CTWAINOneValue(setup.Format, TWTY_UINT16)))
        CORVANE_THROW_FAILURE(TWCC_BADVALUE);
      // The name must be one the source can write: an existing file, or a new one it creates;
      // the multi-page TIFF file that is open is not touched.
      // The application's own file name: a host path it gives is taken as it stands.
      bool created = false;
      const std::filesystem::path host = win32::MapUserPath(std::string_view(setup.FileName));
      if (!ContinuesOpenTIFFFile(setup)) {
        HANDLE file = win32::OpenHostPath(host, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (file == INVALID_HANDLE_VALUE) {
          file = win32::OpenHostPath(host, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
          created = file != INVALID_HANDLE_VALUE;
        }
        if (file == INVALID_HANDLE_VALUE) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
        CloseHandle(file);
      }
      ScopeGuard removeCreated([&] {
        std::error_code ignored;
        if (created) std::filesystem::remove(host, ignored);
      });
      SetIImageFileFormat(setup.Format);
      SetSetupFileXfer(setup);
      removeCreated.Dismiss();
      if (IsDebugTraceOn()) {
        DebugTrace("SetupFileXfer.FileName = %s.\n", setup.FileName);
        DebugTrace("SetupFileXfer.Format = %s.\n", GetFileFormatText(m_hStringModule, setup.Format).c_str());
      }
      return;
    }
    default: CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
}

}  // namespace Corvane
