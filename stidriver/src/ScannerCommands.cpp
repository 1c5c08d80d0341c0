// The scanner command set: each function builds its CDB, sends it with the busy retry and
// turns the big-endian fields of its data into host order or back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Escape/EscapeRecords.h"
#include "ScannerDevice.h"
#include "win32/memory.h"
#include "win32/system.h"

namespace {

void Swap16(BYTE* p) { std::swap(p[0], p[1]); }
void Swap32(BYTE* p) {
  std::swap(p[0], p[3]);
  std::swap(p[1], p[2]);
}
// Host order is little-endian: a big-endian field and a host-order one differ by a byte swap.
void ToHost16(BYTE* base, std::initializer_list<int> offsets) {
  for (int o : offsets) Swap16(base + o);
}
void ToHost32(BYTE* base, std::initializer_list<int> offsets) {
  for (int o : offsets) Swap32(base + o);
}
void PutBe16(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v >> 8);
  p[1] = static_cast<BYTE>(v);
}
void PutBe24(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v >> 16);
  PutBe16(p + 1, v);
}

constexpr BYTE kRead10 = 0x28;
constexpr BYTE kSend10 = 0x2A;
constexpr DWORD kMaxTransfer = 0xFFFFFF;  // the 24-bit length of READ(10) and SEND(10)

BYTE WindowCode(BYTE window, bool back) { return static_cast<BYTE>((window & 0x3F) | (back ? 0x40 : 0)); }

}  // namespace

void BuildMultifeedBlock(BYTE flags, WORD ignoreLength, BYTE pageF1Byte10, BYTE* block) {
  std::memset(block, 0, kMultifeedBlockSize);
  block[0] = flags & 0xC6;
  block[3] = (pageF1Byte10 >> 4) & 0x07;
  for (int i = 0; i < 3; ++i) {
    BYTE* entry = block + kMultifeedHeadSize + kMultifeedEntrySize * i;
    entry[0] = (flags >> (5 - i)) & 1;
    std::memcpy(entry + 5, &ignoreLength, 2);
  }
}

void BuildClockBlock(const SYSTEMTIME& t, BYTE* block) {
  block[0] = static_cast<BYTE>((t.wYear - 2000) & 0xFF);
  block[1] = static_cast<BYTE>(t.wMonth);
  block[2] = static_cast<BYTE>(t.wDay);
  block[3] = static_cast<BYTE>(t.wHour);
  block[4] = static_cast<BYTE>(t.wMinute);
  block[5] = static_cast<BYTE>(t.wSecond);
  block[6] = static_cast<BYTE>(t.wDayOfWeek);
}

DWORD BytesBeforeResidue(DWORD asked, const BYTE* sense) {
  uint32_t residue =
      (uint32_t{sense[3]} << 24) | (uint32_t{sense[4]} << 16) | (uint32_t{sense[5]} << 8) | uint32_t{sense[6]};
  return residue >= asked ? 0 : asked - residue;
}

DeviceResult CScannerDevice::RequestSense(BYTE* sense) {
  if (!sense) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x03, 0, 0, 0, kSenseSize, 0};
  DWORD length = kSenseSize;
  DeviceResult r = SendWithRetry(cdb, 6, sense, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  if (r == kDeviceGood) SetKeptSense(sense);
  Swap32(sense + 3);
  return r;
}

DeviceResult CScannerDevice::Inquiry(BYTE* data) {
  if (!data) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x12, 0, 0, 0, 0x60, 0};
  DWORD length = 96;
  return SendWithRetry(cdb, 6, data, &length, kDataFromDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::InquirySupportedPages(BYTE* pages, DWORD* capacity) {
  if (!pages || !capacity) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x12, 0x01, 0x00, 0, 0xFF, 0};
  BYTE work[255] = {};
  DWORD length = sizeof work;
  DeviceResult r = SendWithRetry(cdb, 6, work, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  if (r == kDeviceGood) {
    // The page length byte may claim up to 255 codes, but only 251 fit behind the 4-byte head
    // of the 255 bytes read: no more are taken or reported, whatever room the caller has.
    constexpr DWORD kMaxCodes = sizeof work - 4;
    const DWORD count = std::min<DWORD>(work[3], kMaxCodes);
    std::memcpy(pages, work + 4, std::min(count, *capacity));
    *capacity = count;
  }
  return r;
}

DeviceResult CScannerDevice::InquiryPageD0(BYTE* page) {
  if (!page) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x12, 0x01, 0xD0, 0, 0x40, 0};
  DWORD length = 64;
  return SendWithRetry(cdb, 6, page, &length, kDataFromDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::InquiryPageD4(BYTE* page) {
  if (!page) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x12, 0x01, 0xD4, 0, 0xFF, 0};
  DWORD length = 255;
  DeviceResult r = SendWithRetry(cdb, 6, page, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  ToHost16(page, {18, 34, 50, 64});
  return r;
}

DeviceResult CScannerDevice::InquiryPageF1(BYTE* page) {
  if (!page) return kDeviceTransportFailure;
  static const BYTE cdb[6] = {0x12, 0x01, 0xF1, 0, 0x40, 0};
  DWORD length = 56;
  DeviceResult r = SendWithRetry(cdb, 6, page, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  ToHost32(page, {12, 16});
  return r;
}

DeviceResult CScannerDevice::SendClock(const BYTE* clock) {
  if (!clock) return kDeviceTransportFailure;
  static const BYTE cdb[10] = {kSend10, 0, 0xAE, 0, 0, 0x01, 0, 0, kClockBlockSize, 0};
  BYTE data[kClockBlockSize];
  std::memcpy(data, clock, sizeof data);
  DWORD length = sizeof data;
  return SendWithRetry(cdb, 10, data, &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::ReadStatusFlags() {
  static const BYTE cdb[10] = {kRead10, 0, 0xA4, 0, 0, 0x01, 0, 0, 0x20, 0};
  BYTE reply[32] = {};
  DWORD length = sizeof reply;
  DeviceResult r = SendWithRetry(cdb, 10, reply, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  if (r != kDeviceGood && r != kDeviceCheckCondition) return r;
  if (reply[10] & 0x80) return r + 0x4000;
  if (reply[4] & 0x80) return r + 0x2000;
  return r;
}

DeviceResult CScannerDevice::LoadObject() {
  static const BYTE cdb[10] = {0x31, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
  DWORD length = 0;
  return SendWithRetry(cdb, 10, nullptr, &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::SendImprinterSettings(BYTE* side) {
  if (!side) return kDeviceTransportFailure;
  const BYTE cdb[10] = {kSend10, 0, 0xEC, 0, side[0], 0, 0, 0, kSideSettingsSize, 0};
  ToHost32(side, {18, 22, 40, 44, 62, 66});
  ToHost16(side, {12, 34, 56, 72});
  DWORD length = kSideSettingsSize;
  return SendWithRetry(cdb, 10, side, &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::SendImprinterText(const BYTE* text) {
  if (!text) return kDeviceTransportFailure;
  const DWORD size = text[2] + 5u;
  BYTE cdb[10] = {kSend10, 0, 0xED, 0, text[0], 0, 0, 0, 0, 0};
  PutBe16(cdb + 7, size);
  BYTE data[255 + 5];
  std::memcpy(data, text, size);
  DWORD length = size;
  return SendWithRetry(cdb, 10, data, &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::SendMultifeedSettings(BYTE* block) {
  if (!block) return kDeviceTransportFailure;
  // The count comes from the scanner's page F1h; the block has room for every count it can
  // announce (three bits), so the entries sent never lie beyond it.
  const DWORD entries = block[3] & 0x07;
  const DWORD size = kMultifeedHeadSize + kMultifeedEntrySize * entries;
  BYTE cdb[10] = {kSend10, 0, 0xAE, 0, 0, 0x02, 0, 0, 0, 0};
  PutBe16(cdb + 7, size);
  for (DWORD i = 0; i < entries; ++i) Swap16(block + kMultifeedHeadSize + kMultifeedEntrySize * i + 5);
  DWORD length = size;
  DeviceResult r = SendWithRetry(cdb, 10, block, &length, kDataToDevice, kUsbCommandTimeoutMs);
  for (DWORD i = 0; i < entries; ++i) Swap16(block + kMultifeedHeadSize + kMultifeedEntrySize * i + 5);
  return r;
}

DeviceResult CScannerDevice::ReadIccProfile(int side, HGLOBAL* block, DWORD* size) {
  if (!block || !size) return kDeviceTransportFailure;
  *block = nullptr;
  *size = 0;
  if (!m_Open) return kDeviceTransportFailure;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kIccInitialBlockSize);
  if (!mem) return kDeviceOutOfMemory;
  if (!GlobalLock(mem)) {
    GlobalFree(mem);
    return kDeviceOutOfMemory;
  }
  GlobalUnlock(mem);
  auto fail = [&](DeviceResult r) {
    GlobalFree(mem);
    return r;
  };

  const BYTE probe[10] = {kRead10, 0, 0xAF, 0, static_cast<BYTE>(side ? 0xC0 : 0x40), 0, 0, 0, 0x08, 0};
  BYTE head[8];
  DWORD length = sizeof head;
  DeviceResult r = SendWithRetry(probe, 10, head, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  if (r != kDeviceGood) return fail(r);

  const BYTE pieceCdb[10] = {kRead10, 0, 0xAF, 0, static_cast<BYTE>(side ? 0x80 : 0x00), 0, 0, 0x20, 0x00, 0};
  std::unique_ptr<BYTE[]> piece(new (std::nothrow) BYTE[kIccPieceSize]);
  if (!piece) return fail(kDeviceOutOfMemory);
  DWORD total = 0;
  for (bool last = false; !last;) {
    length = kIccPieceSize;
    r = SendWithRetry(pieceCdb, 10, piece.get(), &length, kDataFromDevice, kUsbCommandTimeoutMs);
    DWORD got;
    if (r == kDeviceGood) {
      got = length;
    } else if (r == kDeviceCheckCondition) {
      BYTE sense[kSenseSize];
      DeviceResult s = RequestSense(sense);
      if (s != kDeviceGood) return fail(s);
      if (KeptSense()[0] & 0x80) {
        got = BytesBeforeResidue(kIccPieceSize, KeptSense());
        last = true;
      } else {
        got = length;
      }
    } else {
      return fail(r);
    }
    if (got <= kIccPieceHeaderSize) return fail(kDeviceTransportFailure);
    const DWORD add = got - kIccPieceHeaderSize;
    if (add > kIccMaxProfileSize - total) return fail(kDeviceTransportFailure);
    if (total + add > GlobalSize(mem)) {
      // Grown by half again at a time, so that a long profile is not copied once per piece; the
      // block is cut to the profile's size at the end.
      const DWORD room = std::min<DWORD>(kIccMaxProfileSize, std::max<DWORD>(total + add, total + total / 2));
      HGLOBAL grown = GlobalReAlloc(mem, room, GMEM_MOVEABLE | GMEM_ZEROINIT);
      if (!grown) return fail(kDeviceTransportFailure);
      mem = grown;
    }
    auto* p = static_cast<BYTE*>(GlobalLock(mem));
    if (!p) return fail(kDeviceTransportFailure);
    std::memcpy(p + total, piece.get() + kIccPieceHeaderSize, add);
    GlobalUnlock(mem);
    total += add;
  }
  if (total > kIccInitialBlockSize && GlobalSize(mem) > total) {
    HGLOBAL cut = GlobalReAlloc(mem, total, GMEM_MOVEABLE);
    if (!cut) return fail(kDeviceTransportFailure);
    mem = cut;
  }
  *block = mem;
  *size = total;
  return kDeviceGood;
}

DeviceResult CScannerDevice::ReadDeviceString(BYTE qualifier, std::u16string* text) {
  if (!text) return kDeviceTransportFailure;
  text->clear();
  const BYTE cdb[10] = {kRead10, 0, 0xAD, 0, 0, qualifier, 0, 0, 0xFF, 0};
  char work[256] = {};
  DWORD length = 255;
  DeviceResult r = SendWithRetry(cdb, 10, reinterpret_cast<BYTE*>(work), &length, kDataFromDevice,
                                 kUsbCommandTimeoutMs);
  if (r == kDeviceGood) {
    work[length < 255 ? length : 255] = '\0';
    *text = win32::AnsiToWide(std::string_view(work, std::strlen(work)));
  }
  return r;
}

DeviceResult CScannerDevice::ReadImageHeader(BYTE window, bool back, BYTE* header) {
  if (!header) return kDeviceTransportFailure;
  const BYTE cdb[10] = {kRead10, 0, 0x01, 0, 0, WindowCode(window, back), 0, 0, kImageHeaderSize, 0};
  DWORD length = kImageHeaderSize;
  DeviceResult r = SendWithRetry(cdb, 10, header, &length, kDataFromDevice, kUsbCommandTimeoutMs);
  ToHost16(header, {4, 17, 19, 21, 23, 25, 27, 29, 31, 35});
  ToHost32(header, {55, 59, 63});
  LogImageHeaderRead();
  return r;
}

DeviceResult CScannerDevice::ReadImage(BYTE window, bool back, BYTE* buffer, DWORD* length) {
  if (!buffer || !length) return kDeviceTransportFailure;
  if (*length > kMaxTransfer) *length = kMaxTransfer;
  BYTE cdb[10] = {kRead10, 0, 0x00, 0, 0, WindowCode(window, back), 0, 0, 0, 0};
  PutBe24(cdb + 6, *length);
  LogImageReadStart();
  DeviceResult r = SendWithRetry(cdb, 10, buffer, length, kDataFromDevice, kUsbImageTimeoutMs);
  LogImageReadEnd(*length);
  return r;
}

DeviceResult CScannerDevice::SetWindows(const BYTE* windows, DWORD count) {
  // No windows is the 8-byte header alone; the scanner judges it.
  if (!windows && count != 0) return kDeviceTransportFailure;
  const DWORD size = 8 + kWindowRecordSize * count;
  if (size > kMaxTransfer) return kDeviceTransportFailure;
  std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[size]());
  if (!data) return kDeviceOutOfMemory;
  PutBe16(data.get() + 6, kWindowRecordSize);
  for (DWORD i = 0; i < count; ++i) {
    BYTE* w = data.get() + 8 + kWindowRecordSize * i;
    std::memcpy(w, windows + kWindowRecordSize * i, kWindowRecordSize);
    using Escape::ScanWindowRecord;
    ToHost16(w, {offsetof(ScanWindowRecord, xResolution), offsetof(ScanWindowRecord, yResolution),
                 offsetof(ScanWindowRecord, word104), offsetof(ScanWindowRecord, word106)});
    ToHost32(w, {offsetof(ScanWindowRecord, upperLeftX), offsetof(ScanWindowRecord, upperLeftY),
                 offsetof(ScanWindowRecord, width), offsetof(ScanWindowRecord, length)});
    w[offsetof(ScanWindowRecord, requestedCompression)] = 0;
    w[offsetof(ScanWindowRecord, clientCompression)] = 0;
  }
  BYTE cdb[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutBe24(cdb + 6, size);
  DWORD length = size;
  return SendWithRetry(cdb, 10, data.get(), &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::Scan(const BYTE* windowList, BYTE count) {
  if (!windowList && count) return kDeviceTransportFailure;
  const BYTE cdb[6] = {0x1B, 0, 0, 0, count, 0};
  BYTE data[255];
  if (count) std::memcpy(data, windowList, count);
  DWORD length = count;
  return SendWithRetry(cdb, 6, count ? data : nullptr, &length, kDataToDevice, kUsbCommandTimeoutMs);
}

DeviceResult CScannerDevice::ModeSelectControl(BYTE control) {
  static const BYTE cdb[6] = {0x15, 0x10, 0, 0, 0x09, 0};
  BYTE data[9] = {0, 0, 0, 0, 0x27, 3, 0, control, 0};
  DWORD length = sizeof data;
  return SendWithRetry(cdb, 6, data, &length, kDataToDevice, kUsbCommandTimeoutMs);
}
