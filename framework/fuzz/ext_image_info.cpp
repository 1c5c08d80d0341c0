// DAT_EXTIMAGEINFO on any application record, through DS_Entry after a finished transfer. The
// first two bytes choose the getters' answers (which items report "not supported", how long the
// bar-code text is); the rest is the TW_EXTIMAGEINFO, given in a block exactly as long as its
// entries (or as the input, when the count is beyond any request). Nothing is read or written
// outside the record, and every handle handed to the "application" is freed by it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "DataSource/CorvaneDataSource.h"
#include "win32/memory.h"
#include "win32/root.h"

namespace {

using namespace Corvane;

class Source : public CTWAINDataSource {
 public:
  TW_UINT16 unsupported = 0;  // bit i: the getter of kind i answers TWRC_INFONOTSUPPORTED
  size_t textLength = 0;

  // State 7, the transfer just ended.
  void AfterTransfer() {
    m_TwainState = 7;
    m_bTransferDone = true;
  }

  void InitIdentity(TW_IDENTITY&) override {}
  void InitPhysicalExtents(float&, float&, float&, float&) override {}
  void InitIBitDepth(TW_UINT16, CTWAINEnumeration&) override {}
  void InitIPixelType(CTWAINEnumeration&) override {}
  void InitIPlanarChunky(CTWAINEnumeration&) override {}
  void InitIXResolution(CTWAINEnumeration&) override {}
  void InitIYResolution(CTWAINEnumeration&) override {}
  void BeginTransfer(TW_UINT16, TW_UINT32*) override {}
  bool Transfer(BYTE*, TW_UINT32, TW_UINT32*, TW_UINT16) override { return true; }
  std::unique_ptr<CTWAINUIWindow> CreateUIDialog(HWND, bool) override { return nullptr; }
  TW_PENDINGXFERS GetPendingXfers() override { return {}; }
  TW_PENDINGXFERS EndPendingXfer() override { return {}; }
  void ResetPendingXfers() override {}
  bool IsDeviceOnline() override { return true; }
  bool SupportsEnableDSUIOnly() override { return false; }
  bool IsUIControllable() override { return true; }

  TW_UINT32 GetInfoBarCodeX(TW_UINT32 n, TW_UINT16& rc) override { return Answer(0, rc, n); }
  TW_UINT32 GetInfoBarCodeRotation(TW_UINT32 n, TW_UINT16& rc) override { return Answer(1, rc, 0u - n); }
  TW_UINT32 GetInfoBarCodeCount(TW_UINT16& rc) override { return Answer(2, rc, 5); }
  std::string GetInfoBarCodeText(TW_UINT32 n, TW_UINT16& rc) override {
    Answer(3, rc, n);
    return std::string(textLength, 'T');
  }
  std::string GetInfoCamera(TW_UINT16& rc) override {
    Answer(4, rc, 0);
    return std::string(textLength / 2, 'C');
  }
  TW_FRAME GetInfoFrame(TW_UINT16& rc) override {
    Answer(5, rc, 0);
    return TW_FRAME{};
  }
  TW_UINT16 GetInfoPixelFlavor(TW_UINT16& rc) override { return static_cast<TW_UINT16>(Answer(6, rc, 1)); }
  bool GetOtherExtImageInfo(TW_INFO& info) override {
    if ((unsupported & 0x80) == 0 || info.InfoID != TWEI_SPECKLESREMOVED) return false;
    info.ItemType = TWTY_UINT32;
    info.NumItems = 1;
    info.ReturnCode = TWRC_SUCCESS;
    info.Item = 3;
    return true;
  }

 private:
  TW_UINT32 Answer(int kind, TW_UINT16& rc, TW_UINT32 value) const {
    rc = (unsupported >> kind) & 1 ? TWRC_INFONOTSUPPORTED : TWRC_SUCCESS;
    return value;
  }
};

bool CarriesHandle(TW_UINT16 id) { return id == TWEI_BARCODETEXT || id == TWEI_CAMERA || id == TWEI_FRAME; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static win32::ScopedSystemRoot* root = new win32::ScopedSystemRoot;
  (void)root;
  if (size < 2 + sizeof(TW_UINT32)) return 0;
  Source source;
  source.unsupported = data[0];
  source.textLength = size_t{data[1]} * 2;
  TW_UINT32 count;
  std::memcpy(&count, data + 2, sizeof(count));
  const size_t given = size - 2;
  const size_t length =
      count <= kMaxExtImageInfos ? offsetof(TW_EXTIMAGEINFO, Info) + size_t{count} * sizeof(TW_INFO) : given;
  std::unique_ptr<BYTE[]> record(new BYTE[length]());
  std::memcpy(record.get(), data + 2, std::min(length, given));

  source.AfterTransfer();
  TW_IDENTITY application{};
  TW_UINT16 rc = source.DSEntry(&application, DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, record.get());
  if (rc == TWRC_SUCCESS) {
    // The application frees the handles of the text and frame items it received.
    for (TW_UINT32 i = 0; i < count; ++i) {
      TW_INFO info;
      std::memcpy(&info, record.get() + offsetof(TW_EXTIMAGEINFO, Info) + size_t{i} * sizeof(TW_INFO), sizeof(info));
      if (CarriesHandle(info.InfoID) && info.NumItems == 1) GlobalFree(reinterpret_cast<HGLOBAL>(info.Item));
    }
  }
  return 0;
}
