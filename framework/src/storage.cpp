// Configuration storage: registry values, and the records of the custom data-source data block
// (DAT_CUSTOMDSDATA and the profile files). The block comes back from applications and from
// files users share, so every walk over it is bounded by its real size and a malformed block is
// refused whole before anything is loaded.
#include <cstring>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneScopeGuard.h"
#include "DataSource/CorvaneStorage.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace Corvane {

namespace {

constexpr TW_UINT32 kRecordHeader = 12;
constexpr TW_UINT32 kReplacedKey = 0xBAADF00D;

TW_UINT32 ReadU32(const BYTE* at) {
  TW_UINT32 v;
  std::memcpy(&v, at, 4);
  return v;
}
void WriteU32(BYTE* at, TW_UINT32 v) { std::memcpy(at, &v, 4); }

}  // namespace

// ---- registry ----------------------------------------------------------------------------------

CTWAINRegistry::~CTWAINRegistry() { Close(); }

void CTWAINRegistry::Open(const std::string& path) {
  Close();
  HKEY key = nullptr;
  if (RegCreateKeyExA(m_hRootKey, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    throw CTWAINStorageException();
  m_hKey = key;
}

void CTWAINRegistry::Close() {
  if (m_hKey != nullptr) {
    RegFlushKey(m_hKey);
    RegCloseKey(m_hKey);
    m_hKey = nullptr;
  }
}

void CTWAINRegistry::SetInt(const std::string& key, TW_INT32 value, TW_UINT32) {
  if (m_hKey == nullptr) throw CTWAINStorageException();
  if (RegSetValueExA(m_hKey, key.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) !=
      ERROR_SUCCESS)
    throw CTWAINStorageException();
}

TW_INT32 CTWAINRegistry::GetInt(const std::string& key, TW_UINT32) {
  if (m_hKey == nullptr) throw CTWAINStorageException();
  DWORD type = 0, size = sizeof(TW_INT32);
  TW_INT32 value = 0;
  if (RegQueryValueExA(m_hKey, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    throw CTWAINStorageException();
  return value;
}

void CTWAINRegistry::SetBool(const std::string& key, bool value, TW_UINT32 capability) {
  SetInt(key, value ? 1 : 0, capability);
}

bool CTWAINRegistry::GetBool(const std::string& key, TW_UINT32 capability) { return GetInt(key, capability) != 0; }

void CTWAINRegistry::SetFloat(const std::string& key, float value, TW_UINT32) {
  if (m_hKey == nullptr) throw CTWAINStorageException();
  if (RegSetValueExA(m_hKey, key.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof(value)) !=
      ERROR_SUCCESS)
    throw CTWAINStorageException();
}

float CTWAINRegistry::GetFloat(const std::string& key, TW_UINT32) {
  if (m_hKey == nullptr) throw CTWAINStorageException();
  DWORD type = 0, size = sizeof(float);
  float value = 0;
  if (RegQueryValueExA(m_hKey, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_BINARY || size != sizeof(value))
    throw CTWAINStorageException();
  return value;
}

void CTWAINRegistry::SetString(const std::string& key, const std::string& value, TW_UINT32) {
  if (m_hKey == nullptr) throw CTWAINStorageException();
  if (RegSetValueExA(m_hKey, key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.data()),
                     static_cast<DWORD>(value.size())) != ERROR_SUCCESS)
    throw CTWAINStorageException();
}

std::string CTWAINRegistry::GetString(const std::string& key, TW_UINT32) {
  if (m_hKey == nullptr) throw CTWAINStorageException();
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(m_hKey, key.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    throw CTWAINStorageException();
  if (size == 0) return std::string();
  std::string buffer(size, '\0');
  if (RegQueryValueExA(m_hKey, key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    throw CTWAINStorageException();
  buffer.resize(std::min<size_t>(size, buffer.size()));
  size_t nul = buffer.find('\0');
  if (nul != std::string::npos) buffer.resize(nul);
  return buffer;
}

// ---- memory block ------------------------------------------------------------------------------

CTWAINMemoryStorage::CTWAINMemoryStorage(TW_HANDLE block, TW_UINT32 headerSize)
    : m_hBlock(block), m_BlockSize(0), m_HeaderSize(headerSize) {
  if (block != nullptr) {
    size_t size = DSMSize(block);
    m_BlockSize = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<TW_UINT32>(size);
  }
}

CTWAINMemoryStorage::~CTWAINMemoryStorage() {
  Unlock();
  if (m_hBlock != nullptr) DSMFree(m_hBlock);
}

TW_HANDLE CTWAINMemoryStorage::Detach() {
  Unlock();
  TW_HANDLE block = m_hBlock;
  m_hBlock = nullptr;
  m_BlockSize = 0;
  return block;
}

void CTWAINMemoryStorage::Unlock() {
  if (m_pCurrent != nullptr) {
    DSMUnlock(m_hBlock);
    m_pCurrent = nullptr;
  }
}

TW_UINT32 CTWAINMemoryStorage::RecordKey(const std::string& key, TW_UINT32 capability) {
  TW_UINT32 sum = capability;
  for (size_t i = 0; i < key.size(); ++i)
    sum += static_cast<TW_UINT32>(i + 1) * static_cast<TW_UINT32>(static_cast<int32_t>(static_cast<int8_t>(key[i])));
  return sum;
}

bool CTWAINMemoryStorage::IsWellFormed(const BYTE* block, size_t size, TW_UINT32 headerSize) {
  if (block == nullptr || size < headerSize) return false;
  size_t at = headerSize;
  while (at < size) {
    if (size - at < kRecordHeader) return false;
    TW_UINT32 recordSize = ReadU32(block + at + 4);
    if (recordSize < kRecordHeader || recordSize > size - at) return false;
    TW_UINT32 more = ReadU32(block + at + 8);
    at += recordSize;
    if (more == 0) break;
  }
  return true;
}

BYTE* CTWAINMemoryStorage::FindRecord(TW_UINT32 recordKey, TW_UINT32* dataSize, TW_UINT32 occurrence) {
  Unlock();
  if (m_hBlock == nullptr) return nullptr;
  auto* base = static_cast<BYTE*>(DSMLock(m_hBlock));
  if (base == nullptr) return nullptr;
  m_pCurrent = base;
  size_t at = m_HeaderSize;
  while (at < m_BlockSize && m_BlockSize - at >= kRecordHeader) {
    TW_UINT32 key = ReadU32(base + at);
    TW_UINT32 recordSize = ReadU32(base + at + 4);
    TW_UINT32 more = ReadU32(base + at + 8);
    if (recordSize < kRecordHeader || recordSize > m_BlockSize - at) break;  // never past the block
    if (key == recordKey && occurrence-- == 0) {
      *dataSize = recordSize - kRecordHeader;
      return base + at + kRecordHeader;
    }
    if (more == 0) break;
    at += recordSize;
  }
  return nullptr;
}

void CTWAINMemoryStorage::WriteValue(TW_UINT32 recordKey, const void* data, TW_UINT32 dataSize, bool append) {
  TW_UINT32 found = 0;
  BYTE* existing = append ? nullptr : FindRecord(recordKey, &found);
  if (existing != nullptr) {
    if (found == dataSize) {
      std::memcpy(existing, data, dataSize);
      Unlock();
      return;
    }
    WriteU32(existing - kRecordHeader, kReplacedKey);
  }
  Unlock();
  const TW_UINT32 recordSize = kRecordHeader + dataSize;
  if (m_hBlock == nullptr) {
    TW_HANDLE block = DSMAlloc(m_HeaderSize + recordSize);
    if (block == nullptr) return;
    auto* p = static_cast<BYTE*>(DSMLock(block));
    if (p == nullptr) {
      DSMFree(block);
      return;
    }
    std::memset(p, 0, m_HeaderSize);
    BYTE* record = p + m_HeaderSize;
    WriteU32(record, recordKey);
    WriteU32(record + 4, recordSize);
    WriteU32(record + 8, 0);
    std::memcpy(record + kRecordHeader, data, dataSize);
    DSMUnlock(block);
    m_hBlock = block;
    m_BlockSize = m_HeaderSize + recordSize;
    return;
  }
  TW_UINT32 newSize = m_BlockSize + recordSize;
  TW_HANDLE block = DSMAlloc(newSize);
  if (block == nullptr) return;
  auto* p = static_cast<BYTE*>(DSMLock(block));
  auto* old = static_cast<BYTE*>(DSMLock(m_hBlock));
  if (p == nullptr || old == nullptr) {
    if (p != nullptr) DSMUnlock(block);
    if (old != nullptr) DSMUnlock(m_hBlock);
    DSMFree(block);
    return;
  }
  std::memcpy(p, old, m_BlockSize);
  DSMUnlock(m_hBlock);
  // Mark the last record of the chain as followed by the new one.
  size_t at = m_HeaderSize;
  while (m_BlockSize - at >= kRecordHeader) {
    TW_UINT32 size = ReadU32(p + at + 4);
    if (size < kRecordHeader || size > m_BlockSize - at) break;
    if (ReadU32(p + at + 8) == 0 || at + size >= m_BlockSize) {
      WriteU32(p + at + 8, 1);
      break;
    }
    at += size;
  }
  BYTE* record = p + m_BlockSize;
  WriteU32(record, recordKey);
  WriteU32(record + 4, recordSize);
  WriteU32(record + 8, 0);
  std::memcpy(record + kRecordHeader, data, dataSize);
  DSMUnlock(block);
  DSMFree(m_hBlock);
  m_hBlock = block;
  m_BlockSize = newSize;
}

void CTWAINMemoryStorage::SetInt(const std::string& key, TW_INT32 value, TW_UINT32 capability) {
  WriteValue(RecordKey(key, capability), &value, sizeof(value));
}

void CTWAINMemoryStorage::AppendInt(const std::string& key, TW_INT32 value, TW_UINT32 capability) {
  WriteValue(RecordKey(key, capability), &value, sizeof(value), true);
}

TW_INT32 CTWAINMemoryStorage::GetInt(const std::string& key, TW_UINT32 capability) {
  return GetIntAt(key, capability, 0);
}

TW_INT32 CTWAINMemoryStorage::GetIntAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence) {
  TW_UINT32 size = 0;
  TW_INT32 value = 0;
  BYTE* data = FindRecord(RecordKey(key, capability), &size, occurrence);
  if (data != nullptr) std::memcpy(&value, data, std::min<TW_UINT32>(size, sizeof(value)));
  Unlock();
  return value;
}

void CTWAINMemoryStorage::SetBool(const std::string& key, bool value, TW_UINT32 capability) {
  BYTE byte = value ? 1 : 0;
  WriteValue(RecordKey(key, capability), &byte, 1);
}

void CTWAINMemoryStorage::AppendBool(const std::string& key, bool value, TW_UINT32 capability) {
  BYTE byte = value ? 1 : 0;
  WriteValue(RecordKey(key, capability), &byte, 1, true);
}

bool CTWAINMemoryStorage::GetBool(const std::string& key, TW_UINT32 capability) {
  return GetBoolAt(key, capability, 0);
}

bool CTWAINMemoryStorage::GetBoolAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence) {
  TW_UINT32 size = 0;
  BYTE* data = FindRecord(RecordKey(key, capability), &size, occurrence);
  bool value = data != nullptr && size >= 1 && data[0] != 0;
  Unlock();
  return value;
}

void CTWAINMemoryStorage::SetFloat(const std::string& key, float value, TW_UINT32 capability) {
  WriteValue(RecordKey(key, capability), &value, sizeof(value));
}

void CTWAINMemoryStorage::AppendFloat(const std::string& key, float value, TW_UINT32 capability) {
  WriteValue(RecordKey(key, capability), &value, sizeof(value), true);
}

float CTWAINMemoryStorage::GetFloat(const std::string& key, TW_UINT32 capability) {
  return GetFloatAt(key, capability, 0);
}

float CTWAINMemoryStorage::GetFloatAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence) {
  TW_UINT32 size = 0;
  float value = 0;
  BYTE* data = FindRecord(RecordKey(key, capability), &size, occurrence);
  if (data != nullptr && size >= sizeof(value)) std::memcpy(&value, data, sizeof(value));
  Unlock();
  return value;
}

void CTWAINMemoryStorage::SetString(const std::string& key, const std::string& value, TW_UINT32 capability) {
  std::string text(value.c_str());  // the stored text ends at its first zero
  WriteValue(RecordKey(key, capability), text.c_str(), static_cast<TW_UINT32>(text.size() + 1));
}

void CTWAINMemoryStorage::AppendString(const std::string& key, const std::string& value, TW_UINT32 capability) {
  std::string text(value.c_str());
  WriteValue(RecordKey(key, capability), text.c_str(), static_cast<TW_UINT32>(text.size() + 1), true);
}

std::string CTWAINMemoryStorage::GetString(const std::string& key, TW_UINT32 capability) {
  return GetStringAt(key, capability, 0);
}

std::string CTWAINMemoryStorage::GetStringAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence) {
  TW_UINT32 size = 0;
  std::string value;
  BYTE* data = FindRecord(RecordKey(key, capability), &size, occurrence);
  if (data != nullptr) value = FieldText(reinterpret_cast<const char*>(data), size);
  Unlock();
  return value;
}

bool CTWAINMemoryStorage::FindRecordSize(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence,
                                         TW_UINT32* dataSize) {
  TW_UINT32 size = 0;
  const bool found = FindRecord(RecordKey(key, capability), &size, occurrence) != nullptr;
  Unlock();
  if (found && dataSize != nullptr) *dataSize = size;
  return found;
}

// ---- the data source's configuration -----------------------------------------------------------

std::string CTWAINDataSource::GetRegistryPath() {
  TW_IDENTITY identity = GetIdentity();
  return "SOFTWARE\\" + GetIdentityManufacturer(identity) + "\\" + GetIdentityProductName(identity) + "\\" +
         FormatVersion(identity.Version);
}

bool CTWAINDataSource::SaveConfigurationToRegistry() {
  try {
    CTWAINRegistry registry(GetRegistryRoot());
    registry.Open(GetRegistryPath());
    SaveConfiguration(registry);
    registry.Close();
    return true;
  } catch (...) {
    return false;
  }
}

bool CTWAINDataSource::LoadConfigurationFromRegistry() {
  try {
    CTWAINRegistry registry(GetRegistryRoot());
    registry.Open(GetRegistryPath());
    LoadConfiguration(registry);
    registry.Close();
    return true;
  } catch (...) {
    return false;
  }
}

bool CTWAINDataSource::SaveConfiguration(CTWAINStorage& storage) {
  if (IsCapSupported(CAP_ENDORSER)) storage.SetInt("capEndorser", static_cast<TW_INT32>(GetCurrentEndorser()), CAP_ENDORSER);
  if (IsCapSupported(CAP_FEEDERENABLED)) storage.SetBool("capFeederEnabled", GetCurrentFeederEnabled(), CAP_FEEDERENABLED);
  if (IsCapSupported(ICAP_AUTOBRIGHT)) storage.SetBool("icapAutoBright", GetCurrentIAutoBright(), ICAP_AUTOBRIGHT);
  if (IsCapSupported(ICAP_BITDEPTH)) storage.SetInt("icapBitDepth", GetCurrentIBitDepth(), ICAP_BITDEPTH);
  if (IsCapSupported(ICAP_ORIENTATION)) storage.SetInt("icapOrientation", GetCurrentIOrientation(), ICAP_ORIENTATION);
  if (IsCapSupported(ICAP_PIXELTYPE)) storage.SetInt("icapPixelType", GetCurrentIPixelType(), ICAP_PIXELTYPE);
  if (IsCapSupported(ICAP_SUPPORTEDSIZES))
    storage.SetInt("icapSupportedSizes", GetCurrentISupportedSizes(), ICAP_SUPPORTEDSIZES);
  if (IsCapSupported(ICAP_FRAMES)) {
    TW_FRAME inches{};
    ConvertFrameUnits(GetCurrentIFrame(), inches, GetCurrentIUnits(), TWUN_INCHES, GetCurrentIXResolutionDPI(),
                      GetCurrentIYResolutionDPI());
    storage.SetFloat("icapFrames.left", FIX32ToFloat(inches.Left), ICAP_FRAMES);
    storage.SetFloat("icapFrames.top", FIX32ToFloat(inches.Top), ICAP_FRAMES);
    storage.SetFloat("icapFrames.right", FIX32ToFloat(inches.Right), ICAP_FRAMES);
    storage.SetFloat("icapFrames.bottom", FIX32ToFloat(inches.Bottom), ICAP_FRAMES);
  }
  if (IsCapSupported(ICAP_XRESOLUTION)) storage.SetFloat("icapXResolution", GetCurrentIXResolution(), ICAP_XRESOLUTION);
  if (IsCapSupported(ICAP_YRESOLUTION)) storage.SetFloat("icapYResolution", GetCurrentIYResolution(), ICAP_YRESOLUTION);
  return true;
}

bool CTWAINDataSource::LoadConfiguration(CTWAINStorage& storage) {
  // Each step resets its capability and then applies the stored value; a missing or refused
  // value skips only its own step.
  auto step = [](auto&& body) {
    try {
      body();
    } catch (const CTWAINException&) {
    }
  };
  if (IsCapSupported(ICAP_PIXELTYPE))
    step([&] {
      ResetIPixelType();
      SetIPixelType(static_cast<TW_UINT16>(storage.GetInt("icapPixelType", ICAP_PIXELTYPE)));
    });
  if (IsCapSupported(ICAP_BITDEPTH))
    step([&] {
      ResetIBitDepth();
      SetIBitDepth(static_cast<TW_UINT16>(storage.GetInt("icapBitDepth", ICAP_BITDEPTH)));
    });
  if (IsCapSupported(ICAP_XRESOLUTION))
    step([&] {
      ResetIXResolution();
      SetIXResolution(storage.GetFloat("icapXResolution", ICAP_XRESOLUTION));
    });
  if (IsCapSupported(ICAP_YRESOLUTION))
    step([&] {
      ResetIYResolution();
      SetIYResolution(storage.GetFloat("icapYResolution", ICAP_YRESOLUTION));
    });
  if (IsCapSupported(CAP_FEEDERENABLED))
    step([&] {
      ResetFeederEnabled();
      SetFeederEnabled(storage.GetBool("capFeederEnabled", CAP_FEEDERENABLED));
    });
  if (IsCapSupported(CAP_ENDORSER))
    step([&] {
      ResetEndorser();
      SetEndorser(static_cast<TW_UINT32>(storage.GetInt("capEndorser", CAP_ENDORSER)));
    });
  if (IsCapSupported(ICAP_ORIENTATION))
    step([&] {
      ResetIOrientation();
      SetIOrientation(static_cast<TW_UINT16>(storage.GetInt("icapOrientation", ICAP_ORIENTATION)));
    });
  if (IsCapSupported(ICAP_SUPPORTEDSIZES)) {
    step([&] {
      ResetISupportedSizes();
      SetISupportedSizes(static_cast<TW_UINT16>(storage.GetInt("icapSupportedSizes", ICAP_SUPPORTEDSIZES)));
    });
    bool custom = false;
    step([&] { custom = GetCurrentISupportedSizes() == TWSS_NONE; });
    if (!custom) return true;
  }
  if (IsCapSupported(ICAP_FRAMES))
    step([&] {
      TW_FRAME inches;
      inches.Left = FloatToFIX32(storage.GetFloat("icapFrames.left", ICAP_FRAMES));
      inches.Top = FloatToFIX32(storage.GetFloat("icapFrames.top", ICAP_FRAMES));
      inches.Right = FloatToFIX32(storage.GetFloat("icapFrames.right", ICAP_FRAMES));
      inches.Bottom = FloatToFIX32(storage.GetFloat("icapFrames.bottom", ICAP_FRAMES));
      TW_FRAME frame{};
      ConvertFrameUnits(inches, frame, TWUN_INCHES, GetCurrentIUnits(), GetCurrentIXResolutionDPI(),
                        GetCurrentIYResolutionDPI());
      SetIFrames(frame);
    });
  return true;
}

void CTWAINDataSource::GetCustomDSData(TW_HANDLE& handle, TW_UINT32& size) {
  CTWAINMemoryStorage storage(nullptr, sizeof(TW_IDENTITY));
  SaveConfiguration(storage);
  size = storage.GetBlockSize();
  TW_HANDLE block = storage.Detach();
  if (block == nullptr) CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  auto* p = static_cast<BYTE*>(DSMLock(block));
  if (p == nullptr) {
    DSMFree(block);
    CORVANE_THROW_FAILURE(TWCC_LOWMEMORY);
  }
  TW_IDENTITY header = m_Identity;
  header.Id = 0;
  std::memcpy(p, &header, sizeof(header));
  DSMUnlock(block);
  handle = block;
}

void CTWAINDataSource::SetCustomDSData(TW_HANDLE handle) {
  TW_IDENTITY expected = m_Identity;
  expected.Id = 0;
  size_t size = DSMSize(handle);
  auto* p = handle != nullptr ? static_cast<const BYTE*>(DSMLock(handle)) : nullptr;
  // The whole block must be ours (all 156 header bytes) and hold a sound record chain; anything
  // else is refused before a single value is loaded.
  bool accepted = p != nullptr && size >= sizeof(expected) && std::memcmp(p, &expected, sizeof(expected)) == 0 &&
                  CTWAINMemoryStorage::IsWellFormed(p, size, sizeof(expected));
  if (p != nullptr) DSMUnlock(handle);
  if (!accepted) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  CTWAINMemoryStorage storage(handle, sizeof(expected));
  ScopeGuard detach([&] { storage.Detach(); });  // the handle stays the application's
  LoadConfiguration(storage);
}

void CTWAINDataSource::DispatchCustomDSDataMessage(TW_UINT16 msg, TW_MEMREF data) {
  if (msg != MSG_GET && msg != MSG_SET) CORVANE_THROW_FAILURE(TWCC_BADPROTOCOL);
  if (m_TwainState != 4) CORVANE_THROW_FAILURE(TWCC_SEQERROR);
  if (data == nullptr) CORVANE_THROW_FAILURE(TWCC_BADVALUE);
  auto* custom = static_cast<TW_CUSTOMDSDATA*>(data);
  if (msg == MSG_GET) {
    TW_HANDLE handle = nullptr;
    TW_UINT32 size = 0;
    GetCustomDSData(handle, size);
    custom->hData = handle;
    custom->InfoLength = size;
  } else {
    // Under a manager whose memory is plain heap memory the application's length is the only
    // size there is; it is taken up to a bound far above any configuration.
    constexpr TW_UINT32 kMaxCustomData = 16u << 20;
    const bool described = DSMSize(custom->hData) == 0 && DSMIsHeapMemory() &&
                           custom->InfoLength <= kMaxCustomData;
    if (described) DSMNoteSize(custom->hData, custom->InfoLength);
    ScopeGuard forget([&] {
      if (described) DSMForgetSize(custom->hData);
    });
    SetCustomDSData(custom->hData);
  }
}

}  // namespace Corvane
