// DAT_EXTIMAGEINFO: the extended information of the image just transferred. The application's
// TW_EXTIMAGEINFO lists the items it wants by InfoID; the source fills the other fields of each
// entry, item by item, from one virtual getter per TWEI item. Bar-code items are numbered per
// id: the n-th entry of TWEI_BARCODEX asks for the X position of bar code n.
//
// The record comes from the application: its count is checked against a limit before any entry
// is read, every entry is copied in and out whole (the record may sit at any address), and
// nothing else of it is trusted.
#include <algorithm>
#include <cstring>

#include "DataSource/CorvaneDataSource.h"

namespace Corvane {

namespace {

// The items that are asked for per bar code.
constexpr TW_UINT16 kBarCodeItems[] = {TWEI_BARCODEX,          TWEI_BARCODEY,          TWEI_BARCODETEXT,
                                       TWEI_BARCODETYPE,       TWEI_BARCODECONFIDENCE, TWEI_BARCODEROTATION,
                                       TWEI_BARCODETEXTLENGTH};
constexpr size_t kBarCodeItemCount = sizeof(kBarCodeItems) / sizeof(kBarCodeItems[0]);

// The slot of a bar-code item in kBarCodeItems, or kBarCodeItemCount for any other id.
size_t BarCodeSlot(TW_UINT16 id) {
  return static_cast<size_t>(std::find(kBarCodeItems, kBarCodeItems + kBarCodeItemCount, id) - kBarCodeItems);
}

// The application's TW_EXTIMAGEINFO: NumInfos, then the entries.
class ExtImageInfoRecord {
 public:
  explicit ExtImageInfoRecord(TW_MEMREF data) : m_Base(static_cast<BYTE*>(data)) {}
  TW_UINT32 Count() const {
    TW_UINT32 count;
    std::memcpy(&count, m_Base + offsetof(TW_EXTIMAGEINFO, NumInfos), sizeof(count));
    return count;
  }
  TW_INFO Read(TW_UINT32 index) const {
    TW_INFO info;
    std::memcpy(&info, Entry(index), sizeof(info));
    return info;
  }
  void Write(TW_UINT32 index, const TW_INFO& info) { std::memcpy(Entry(index), &info, sizeof(info)); }

 private:
  BYTE* Entry(TW_UINT32 index) const {
    return m_Base + offsetof(TW_EXTIMAGEINFO, Info) + static_cast<size_t>(index) * sizeof(TW_INFO);
  }
  BYTE* m_Base;
};

TW_UINTPTR ZeroExtended(TW_UINT32 value) { return value; }
TW_UINTPTR SignExtended(TW_UINT32 value) {
  return static_cast<TW_UINTPTR>(static_cast<intptr_t>(static_cast<TW_INT32>(value)));
}

// A scalar item: its value stays only when the getter gave it.
void SetScalar(TW_INFO& info, TW_UINT16 rc, TW_UINTPTR value) {
  info.ItemType = TWTY_UINT32;
  info.NumItems = 1;
  info.ReturnCode = rc;
  info.Item = value;
  if (rc != TWRC_SUCCESS) {
    info.Item = 0;
    info.NumItems = 0;
  }
}

// A new zero-filled handle of `size` bytes that starts with `length` bytes of `bytes`; null when
// no memory can be had.
TW_HANDLE NewItemHandle(TW_UINT32 size, const void* bytes, size_t length) {
  TW_HANDLE handle = DSMAlloc(size);
  if (handle == nullptr) return nullptr;
  void* memory = DSMLock(handle);
  if (memory == nullptr) {
    DSMFree(handle);
    return nullptr;
  }
  std::memset(memory, 0, size);
  std::memcpy(memory, bytes, std::min<size_t>(length, size));
  DSMUnlock(handle);
  return handle;
}

}  // namespace

void CTWAINDataSource::DispatchExtImageInfoMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET) {
    EndExtImageInfo();
    CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  }
  if (m_TwainState != 7 || !m_bTransferDone) {
    EndExtImageInfo();
    CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  }
  if (data == nullptr) {
    EndExtImageInfo();
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }
  ExtImageInfoRecord record(data);
  const TW_UINT32 count = record.Count();
  if (count > kMaxExtImageInfos) {
    EndExtImageInfo();
    CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  }

  // First pass: how many bar codes the request asks about, and its last TWEI_BARCODECOUNT entry,
  // whose Item may carry the application's own count (taken as a signed 32-bit number).
  TW_UINT32 perItem[kBarCodeItemCount] = {};
  bool hasBarCodeCount = false;
  TW_UINT32 barCodeCountEntry = 0;
  TW_INT32 barCodeCountHint = 0;
  for (TW_UINT32 i = 0; i < count; ++i) {
    TW_INFO info = record.Read(i);
    size_t slot = BarCodeSlot(info.InfoID);
    if (slot < kBarCodeItemCount) ++perItem[slot];
    if (info.InfoID == TWEI_BARCODECOUNT) {
      hasBarCodeCount = true;
      barCodeCountEntry = i;
      barCodeCountHint = static_cast<TW_INT32>(static_cast<TW_UINT32>(info.Item & 0xFFFFFFFFu));
    }
  }
  TW_INT32 barCodes = static_cast<TW_INT32>(*std::max_element(perItem, perItem + kBarCodeItemCount));
  // The application's count is a hint only: no request can list more bar codes than entries.
  barCodes = std::max(barCodes, std::min(barCodeCountHint, static_cast<TW_INT32>(kMaxExtImageInfos)));
  BeginExtImageInfo(barCodes);

  // Second pass, entry by entry; each entry goes back to the application as soon as it is filled.
  TW_UINT32 asked[kBarCodeItemCount] = {};
  auto setHandle = [&](TW_INFO& info, TW_UINT16 itemType, TW_UINT16 rc, TW_UINT32 size, const void* bytes,
                       size_t length) {
    TW_HANDLE handle = NewItemHandle(size, bytes, length);
    if (handle == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
    info.ItemType = itemType;
    info.NumItems = 1;
    info.ReturnCode = rc;
    info.Item = reinterpret_cast<TW_UINTPTR>(handle);
    if (rc != TWRC_SUCCESS) {
      DSMFree(handle);
      info.Item = 0;
      info.NumItems = 0;
    }
  };
  auto setText = [&](TW_INFO& info, TW_UINT16 rc, std::string text) {
    text = CutText(text, 255);  // a text too long for the item keeps the 255 bytes it holds
    setHandle(info, TWTY_STR255, rc, sizeof(TW_STR255), text.data(), text.size());
  };
  for (TW_UINT32 i = 0; i < count; ++i) {
    TW_INFO info = record.Read(i);
    if (GetCustomExtImageInfo(info)) {
      record.Write(i, info);
      continue;
    }
    TW_UINT16 rc = TWRC_SUCCESS;
    size_t slot = BarCodeSlot(info.InfoID);
    TW_UINT32 n = slot < kBarCodeItemCount ? ++asked[slot] : 0;
    switch (info.InfoID) {
      case TWEI_BARCODEX: SetScalar(info, rc, ZeroExtended(GetInfoBarCodeX(n, rc))); break;
      case TWEI_BARCODEY: SetScalar(info, rc, ZeroExtended(GetInfoBarCodeY(n, rc))); break;
      case TWEI_BARCODETEXT: setText(info, rc, GetInfoBarCodeText(n, rc)); break;
      case TWEI_BARCODETYPE: SetScalar(info, rc, SignExtended(GetInfoBarCodeType(n, rc))); break;
      case TWEI_PATCHCODE: SetScalar(info, rc, SignExtended(GetInfoPatchCode(rc))); break;
      case TWEI_BARCODECOUNT: continue;  // answered below
      case TWEI_BARCODECONFIDENCE: SetScalar(info, rc, ZeroExtended(GetInfoBarCodeConfidence(n, rc))); break;
      case TWEI_BARCODEROTATION: SetScalar(info, rc, SignExtended(GetInfoBarCodeRotation(n, rc))); break;
      case TWEI_BARCODETEXTLENGTH: SetScalar(info, rc, ZeroExtended(GetInfoBarCodeTextLength(n, rc))); break;
      case TWEI_DOCUMENTNUMBER: SetScalar(info, rc, ZeroExtended(GetInfoDocumentNumber(rc))); break;
      case TWEI_PAGENUMBER: SetScalar(info, rc, ZeroExtended(GetInfoPageNumber(rc))); break;
      case TWEI_CAMERA: setText(info, rc, GetInfoCamera(rc)); break;
      case TWEI_FRAMENUMBER: SetScalar(info, rc, ZeroExtended(GetInfoFrameNumber(rc))); break;
      case TWEI_FRAME: {
        TW_FRAME frame = GetInfoFrame(rc);
        setHandle(info, TWTY_FRAME, rc, sizeof(TW_FRAME), &frame, sizeof(frame));
        break;
      }
      case TWEI_PIXELFLAVOR: SetScalar(info, rc, ZeroExtended(GetInfoPixelFlavor(rc))); break;
      case TWEI_PAGESIDE: SetScalar(info, rc, ZeroExtended(GetInfoPageSide(rc))); break;
      default:
        // An item without a getter of its own: ItemType and Item stay as the application left them.
        if (!GetOtherExtImageInfo(info)) {
          info.NumItems = 0;
          info.ReturnCode = TWRC_INFONOTSUPPORTED;
        }
        break;
    }
    record.Write(i, info);
  }

  // The bar-code count goes into the last entry that asks for it, and stays even when the getter
  // reports it unsupported.
  if (hasBarCodeCount) {
    TW_INFO info = record.Read(barCodeCountEntry);
    TW_UINT16 rc = TWRC_SUCCESS;
    info.Item = ZeroExtended(GetInfoBarCodeCount(rc));
    info.ItemType = TWTY_UINT32;
    info.NumItems = 1;
    info.ReturnCode = rc;
    record.Write(barCodeCountEntry, info);
  }
  EndExtImageInfo();
}

}  // namespace Corvane
