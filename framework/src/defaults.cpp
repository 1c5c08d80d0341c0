// The framework's bodies of the data operations besides the capability families: transfer
// set-up records, status, identity, extended image information items, image layout, and the
// answers for the data operations the framework does not support.
// The families and base operations here belong to the class: their trace lines name its header.
#define CORVANE_TRACE_FILE ::Corvane::kFrameworkHeaderFile
#include <cstring>

#include "DataSource/CorvaneDataSource.h"
#include "win32/registry.h"

namespace Corvane {

TW_FRAME CTWAINDataSource::GetCustomSupportedSizeFrame(TW_UINT16, TW_UINT16, float, float) {
  CORVANE_THROW_FAILURE(TWCC_BADVALUE);
}

HKEY CTWAINDataSource::GetRegistryRoot() { return HKEY_CURRENT_USER; }

bool CTWAINDataSource::CanTransferFile() { return true; }
bool CTWAINDataSource::CanTransferMemory(const TW_SETUPMEMXFER&) { return true; }
bool CTWAINDataSource::CanTransferNative() { return true; }

TW_IDENTITY CTWAINDataSource::GetIdentity() { return m_Identity; }

void CTWAINDataSource::Disable() { DestroyUIDialog(); }

TW_SETUPFILEXFER CTWAINDataSource::GetSetupFileXfer() { return m_SetupFileXfer; }

TW_SETUPFILEXFER CTWAINDataSource::GetDefaultSetupFileXfer() {
  TW_SETUPFILEXFER setup;
  std::memset(&setup, 0, sizeof(setup));
  MakeTempFilePath(setup.FileName, "TWAIN.BMP");
  setup.Format = TWFF_BMP;
  setup.VRefNum = -1;
  return setup;
}

void CTWAINDataSource::SetSetupFileXfer(const TW_SETUPFILEXFER& setup) { m_SetupFileXfer = setup; }

TW_SETUPFILEXFER CTWAINDataSource::ResetSetupFileXfer() {
  m_SetupFileXfer = GetDefaultSetupFileXfer();
  return m_SetupFileXfer;
}

TW_SETUPMEMXFER CTWAINDataSource::GetSetupMemXfer() { return m_SetupMemXfer; }
TW_SETUPMEMXFER CTWAINDataSource::GetDefaultSetupMemXfer() { return {32768, 65535, 65535}; }

TW_SETUPMEMXFER CTWAINDataSource::ResetSetupMemXfer() {
  m_SetupMemXfer = GetDefaultSetupMemXfer();
  return m_SetupMemXfer;
}

TW_UINT32 CTWAINDataSource::GetStatus() { return m_ConditionCode; }

void CTWAINDataSource::GetCIEColor(TW_CIECOLOR&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }

TW_UINT32 CTWAINDataSource::GetInfoBarCodeConfidence(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoBarCodeCount(TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoBarCodeRotation(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return TWBCOR_ROTX;
}
std::string CTWAINDataSource::GetInfoBarCodeText(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return std::string();
}
TW_UINT32 CTWAINDataSource::GetInfoBarCodeTextLength(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoBarCodeType(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoBarCodeX(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoBarCodeY(TW_UINT32, TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoPatchCode(TW_UINT16& rc) {
  rc = TWRC_INFONOTSUPPORTED;
  return 0;
}
TW_UINT32 CTWAINDataSource::GetInfoDocumentNumber(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return m_DocumentNumber;
}
TW_UINT32 CTWAINDataSource::GetInfoPageNumber(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return m_PageNumber;
}
std::string CTWAINDataSource::GetInfoCamera(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return m_PageSide == TWCS_TOP ? "Camera_Top" : "Camera_Bottom";
}
TW_UINT32 CTWAINDataSource::GetInfoFrameNumber(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return m_FrameNumber;
}
TW_FRAME CTWAINDataSource::GetInfoFrame(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return GetCurrentIFrame();
}
TW_UINT16 CTWAINDataSource::GetInfoPixelFlavor(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return GetCurrentIPixelFlavor();
}
TW_UINT32 CTWAINDataSource::GetInfoPageSide(TW_UINT16& rc) {
  rc = TWRC_SUCCESS;
  return m_PageSide;
}

void CTWAINDataSource::ResetGrayResponse(CTWAINGrayResponse&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }
void CTWAINDataSource::SetGrayResponse(const CTWAINGrayResponse&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }

TW_IMAGEINFO CTWAINDataSource::GetImageInfo() { return m_ImageInfo; }

TW_IMAGELAYOUT CTWAINDataSource::GetImageLayout() {
  TW_IMAGELAYOUT layout;
  MakeImageLayout(layout, GetCurrentIFrame(), m_DocumentNumber, m_PageNumber, m_FrameNumber);
  return layout;
}

TW_IMAGELAYOUT CTWAINDataSource::GetDefaultImageLayout() {
  TW_IMAGELAYOUT layout;
  MakeImageLayout(layout, GetDefaultIFrame(), 1, 1, 1);
  return layout;
}

void CTWAINDataSource::SetImageLayout(const TW_IMAGELAYOUT& layout) {
  if (layout.DocumentNumber != 0xFFFFFFFFu) m_DocumentNumber = layout.DocumentNumber;
  if (layout.PageNumber != 0xFFFFFFFFu) m_PageNumber = layout.PageNumber;
  if (layout.FrameNumber != 0xFFFFFFFFu) m_FrameNumber = layout.FrameNumber;
  SetIFrames(layout.Frame);
}

TW_IMAGELAYOUT CTWAINDataSource::ResetImageLayout() {
  SetImageLayout(GetDefaultImageLayout());
  return GetImageLayout();
}

void CTWAINDataSource::GetJPEGCompression(TW_JPEGCOMPRESSION&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }
void CTWAINDataSource::GetDefaultJPEGCompression(TW_JPEGCOMPRESSION&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }
void CTWAINDataSource::ResetJPEGCompression(TW_JPEGCOMPRESSION&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }
void CTWAINDataSource::SetJPEGCompression(const TW_JPEGCOMPRESSION&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }
void CTWAINDataSource::ResetRGBResponse(TW_RGBRESPONSE&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }
void CTWAINDataSource::SetRGBResponse(const TW_RGBRESPONSE&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }

TW_UINT32 CTWAINDataSource::GetXferGroup() { return DF_DS2 | DG_CONTROL | DG_IMAGE; }

void CTWAINDataSource::GetICCProfile(TW_MEMORY&) { CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL); }

void CTWAINDataSource::BeginExtImageInfo(int) {}
bool CTWAINDataSource::GetCustomExtImageInfo(TW_INFO&) { return false; }
bool CTWAINDataSource::GetOtherExtImageInfo(TW_INFO&) { return false; }
void CTWAINDataSource::EndExtImageInfo() {}

}  // namespace Corvane

namespace Corvane {

TW_PALETTE8 CTWAINDataSource::GetPalette8() {
  switch (GetCurrentIPixelType()) {
    case TWPT_BW: return m_BWPalette;
    case TWPT_GRAY: return m_GrayPalette;
    default: CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
}

TW_PALETTE8 CTWAINDataSource::GetDefaultPalette8() {
  TW_UINT16 pixelType = GetCurrentIPixelType();
  if (pixelType != TWPT_BW && pixelType != TWPT_GRAY) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  TW_PALETTE8 palette;
  std::memset(&palette, 0, sizeof(palette));
  // The palette announces its entries: two for black and white, the 256 grey levels for grey.
  palette.NumColors = pixelType == TWPT_BW ? 2 : 256;
  palette.PaletteType = TWPA_GRAY;
  const bool vanilla = GetCurrentIPixelFlavor() == TWPF_VANILLA;
  auto level = [&](int i, BYTE value) {
    palette.Colors[i].Channel1 = palette.Colors[i].Channel2 = palette.Colors[i].Channel3 = value;
  };
  if (pixelType == TWPT_BW) {
    level(0, vanilla ? 255 : 0);
    level(1, vanilla ? 0 : 255);
  } else {
    for (int i = 0; i < 256; ++i) level(i, static_cast<BYTE>(vanilla ? 255 - i : i));
  }
  return palette;
}

TW_PALETTE8 CTWAINDataSource::ResetPalette8() {
  TW_PALETTE8 palette = GetDefaultPalette8();
  if (GetCurrentIPixelType() == TWPT_BW)
    m_BWPalette = palette;
  else
    m_GrayPalette = palette;
  return palette;
}

// Only black and white and grey keep a palette; for another pixel type nothing could be adopted,
// and the request is refused rather than answered with a success that stored nothing.
void CTWAINDataSource::SetPalette8(const TW_PALETTE8& palette) {
  switch (GetCurrentIPixelType()) {
    case TWPT_BW: m_BWPalette = palette; return;
    case TWPT_GRAY: m_GrayPalette = palette; return;
    default: CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
}

}  // namespace Corvane
