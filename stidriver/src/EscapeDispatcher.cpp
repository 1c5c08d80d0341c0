#include "EscapeDispatcher.h"

#include <cstring>

#include "DriverStrings.h"
#include "Escape/ScannerStatusTable.h"
#include "win32/errors.h"
#include "win32/memory.h"

using ::Escape::IccProfileBlock;
using ::Escape::ImageHeaderBlock;
using ::Escape::kScannerCapsFixedSize;
using ::Escape::kScannerStatusMinimumSize;
using ::Escape::kSessionActive;
using ::Escape::kSettingsMinimumSize;
using ::Escape::Load;
using ::Escape::RawCommandBlock;
using ::Escape::RawCommandReply;
using ::Escape::ScannerCapsBlock;
using ::Escape::ScannerStatusBlock;
using ::Escape::Store;
using ::Escape::EscapeParamBlock;

namespace {

constexpr DWORD kParamSize = sizeof(EscapeParamBlock);

}  // namespace

HRESULT CEscapeDispatcher::Escape(DWORD code, const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* actual) {
  DWORD ignored = 0;
  if (!actual) actual = &ignored;
  *actual = 0;
  if (!m_Device.IsOpen()) return E_FAIL;
  if (!in) inSize = 0;
  if (!out) outSize = 0;
  const BYTE param = inSize >= kParamSize ? in[offsetof(EscapeParamBlock, param)] : 0;
  switch (code) {
    case ::Escape::RawCommand:
      return RunRawCommand(in, inSize, out, outSize, actual);
    case ::Escape::GetScannerCaps:
      return WriteScannerCaps(out, outSize, actual);
    case ::Escape::GetScannerSettings:
      return WriteScannerSettings(out, outSize, actual);
    case ::Escape::SetScannerSettings:
      return TakeScannerSettings(in, inSize);
    case ::Escape::Scan:
      if (inSize < kParamSize) return E_INVALIDARG;
      return param == 0 ? m_Handler.StartScan() : m_Handler.StopScan(param);
    case ::Escape::GetImage: {
      if (inSize < kParamSize || outSize == 0) return E_INVALIDARG;
      DWORD size = outSize;
      HRESULT hr = m_Handler.GetImage(param, out, &size);
      *actual = size <= outSize ? size : outSize;
      return hr;
    }
    case ::Escape::GetImageHeader:
      if (outSize < sizeof(ImageHeaderBlock)) return E_INVALIDARG;
      std::memcpy(out, &m_Handler.ImageHeader(), sizeof(ImageHeaderBlock));
      *actual = sizeof(ImageHeaderBlock);
      return S_OK;
    case ::Escape::GetScannerStatus:
      if (inSize < kParamSize || outSize < kScannerStatusMinimumSize) return E_INVALIDARG;
      return WriteScannerStatus(param, out, outSize, actual);
    case ::Escape::GetICC:
      if (inSize < kParamSize || outSize < sizeof(IccProfileBlock)) return E_INVALIDARG;
      return WriteIccProfile(param, out, outSize, actual);
    default:
      return E_FAIL;
  }
}

HRESULT CEscapeDispatcher::RunRawCommand(const BYTE* in, DWORD inSize, BYTE* out, DWORD outSize, DWORD* actual) {
  if (inSize < sizeof(RawCommandBlock)) return E_INVALIDARG;
  RawCommandBlock head;
  std::memcpy(&head, in, sizeof head);
  const bool write = head.direction != 0;
  const DWORD dataLength = head.dataLength;
  // The CDB field holds 12 bytes: a longer length would take bytes from the fields after it.
  if (head.cdbLength > sizeof head.cdb) return E_INVALIDARG;
  if (write) {
    if (dataLength > inSize - sizeof head) return E_INVALIDARG;
    // A reply is optional for a write, but one that is asked for is written whole.
    if (outSize != 0 && outSize < sizeof(RawCommandReply)) return E_INVALIDARG;
  } else if (outSize < sizeof(RawCommandReply) || dataLength > outSize - sizeof(RawCommandReply)) {
    return E_INVALIDARG;
  }
  if (outSize) std::memset(out, 0, write ? sizeof(RawCommandReply) : sizeof(RawCommandReply) + dataLength);

  BYTE* data = nullptr;
  if (dataLength) data = write ? const_cast<BYTE*>(in) + sizeof head : out + sizeof(RawCommandReply);
  DWORD moved = dataLength;
  DeviceResult result = m_Device.SendCommand(head.cdb, head.cdbLength, data, &moved,
                                             write ? kDataToDevice : kDataFromDevice, head.timeoutMs);
  m_Device.SetLastResult(result);
  if (result == kDeviceTransportFailure) return E_FAIL;
  if (outSize) Store<int32_t>(out + offsetof(RawCommandReply, result), result);
  if (write) {
    // A write reports 17 bytes, as clients expect, but never more than the reply it has.
    *actual = outSize == 0 ? 0 : (outSize < 17 ? sizeof(RawCommandReply) : 17);
  } else {
    *actual = sizeof(RawCommandReply) + (moved <= dataLength ? moved : dataLength);
  }
  return S_OK;
}

HRESULT CEscapeDispatcher::WriteScannerCaps(BYTE* out, DWORD outSize, DWORD* actual) {
  if (outSize < kScannerCapsFixedSize) return E_INVALIDARG;
  const ScannerIdentity& id = m_Handler.Identity();
  ScannerCapsBlock head{};
  head.size = kScannerCapsFixedSize;
  std::memcpy(head.pageD0, id.pageD0, sizeof head.pageD0);
  std::memcpy(head.pageF1, id.pageF1, sizeof head.pageF1);
  std::memcpy(head.pageD4, id.pageD4, sizeof head.pageD4);
  DWORD needed = 0;
  for (const auto& s : id.strings) needed += static_cast<DWORD>((s.size() + 1) * sizeof(WCHAR));
  head.stringBytes = static_cast<uint16_t>(needed);
  std::memcpy(out, &head, sizeof head);

  // The strings go in order while each fits whole with its terminator; the walk stays within
  // the output.
  DWORD room = (outSize - sizeof head) / sizeof(WCHAR);
  DWORD used = 0;
  if (room > 1) {
    for (const auto& s : id.strings) {
      const DWORD chars = static_cast<DWORD>(s.size() + 1);
      if (chars > room - used) break;
      std::memcpy(out + sizeof head + used * sizeof(WCHAR), s.c_str(), chars * sizeof(WCHAR));
      used += chars;
    }
  }
  *actual = sizeof head + used * sizeof(WCHAR);
  return S_OK;
}

HRESULT CEscapeDispatcher::WriteScannerSettings(BYTE* out, DWORD outSize, DWORD* actual) {
  if (outSize < kSettingsMinimumSize) return E_INVALIDARG;
  if (!m_Settings.HasBlock()) return E_OUTOFMEMORY;
  *actual = m_Settings.CopyOut(out, outSize);
  return S_OK;
}

HRESULT CEscapeDispatcher::TakeScannerSettings(const BYTE* in, DWORD inSize) {
  if (inSize < kSettingsMinimumSize) return E_INVALIDARG;
  if (m_Handler.SessionActive()) return kSessionActive;
  return m_Settings.Replace(in, inSize);
}

HRESULT CEscapeDispatcher::WriteScannerStatus(BYTE kind, BYTE* out, DWORD outSize, DWORD* actual) {
  std::memset(out, 0, sizeof(ScannerStatusBlock));
  Store<uint16_t>(out, kScannerStatusMinimumSize);
  int32_t status = m_Device.LastResult();
  BYTE sense[kSenseSize];
  std::memcpy(sense, m_Device.KeptSense(), sizeof sense);
  if (kind == 2) status = m_Device.ReadStatusFlags();
  if (kind != 0) status = (status & 0xFF00) | m_Device.RequestSense(sense);

  int32_t code;
  if (status == kDeviceBusy) {
    code = ::Escape::kStatusBusy;
    Store<int32_t>(out + offsetof(ScannerStatusBlock, status), 1);
  } else {
    const BYTE key = sense[2] & 0x0F;
    code = ::Escape::LookupScannerStatus(key, sense[12], sense[13]);
    out[offsetof(ScannerStatusBlock, senseKey)] = key;
    out[offsetof(ScannerStatusBlock, asc)] = sense[12];
    out[offsetof(ScannerStatusBlock, ascq)] = sense[13];
    Store<int32_t>(out + offsetof(ScannerStatusBlock, status), (status & 0xFF00) | code);
  }
  const std::u16string message = ScannerStatusMessage(m_Module, code);
  const DWORD bytes = static_cast<DWORD>((message.size() + 1) * sizeof(WCHAR));
  Store<uint16_t>(out + offsetof(ScannerStatusBlock, messageBytes), static_cast<uint16_t>(bytes));
  *actual = sizeof(ScannerStatusBlock);
  if (outSize - sizeof(ScannerStatusBlock) >= bytes) {
    std::memcpy(out + sizeof(ScannerStatusBlock), message.c_str(), bytes);
    *actual += bytes;
  }
  return S_OK;
}

HRESULT CEscapeDispatcher::WriteIccProfile(BYTE side, BYTE* out, DWORD outSize, DWORD* actual) {
  const ScannerIdentity& id = m_Handler.Identity();
  const HGLOBAL profile = side == 0 ? id.frontProfile : id.backProfile;
  const DWORD size = profile ? (side == 0 ? id.frontProfileSize : id.backProfileSize) : 0;
  IccProfileBlock head{8, side, size};
  std::memcpy(out, &head, sizeof head);
  *actual = sizeof head;
  if (!profile || size == 0 || outSize - sizeof head < size) return S_OK;
  const void* bytes = GlobalLock(profile);
  if (!bytes) return E_OUTOFMEMORY;
  std::memcpy(out + sizeof head, bytes, size);
  GlobalUnlock(profile);
  *actual += size;
  return S_OK;
}
