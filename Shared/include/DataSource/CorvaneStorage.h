// Typed key/value storage of the configuration: the registry, or the custom data-source data
// block that applications keep with DAT_CUSTOMDSDATA and that profile files hold.
#pragma once

#include <string>

#include "DataSource/CorvaneExceptions.h"
#include "twain/twain.h"

namespace Corvane {

class CTWAINStorage {
 public:
  virtual ~CTWAINStorage() = default;
  virtual void SetInt(const std::string& key, TW_INT32 value, TW_UINT32 capability) = 0;
  virtual TW_INT32 GetInt(const std::string& key, TW_UINT32 capability) = 0;
  virtual void SetBool(const std::string& key, bool value, TW_UINT32 capability) = 0;
  virtual bool GetBool(const std::string& key, TW_UINT32 capability) = 0;
  virtual void SetFloat(const std::string& key, float value, TW_UINT32 capability) = 0;
  virtual float GetFloat(const std::string& key, TW_UINT32 capability) = 0;
  virtual void SetString(const std::string& key, const std::string& value, TW_UINT32 capability) = 0;
  virtual std::string GetString(const std::string& key, TW_UINT32 capability) = 0;
};

// Values under one registry key. Every failure throws CTWAINStorageException.
class CTWAINRegistry : public CTWAINStorage {
 public:
  explicit CTWAINRegistry(HKEY root) : m_hRootKey(root) {}
  ~CTWAINRegistry() override;
  void Open(const std::string& path);
  void Close();
  void SetInt(const std::string& key, TW_INT32 value, TW_UINT32 capability) override;
  TW_INT32 GetInt(const std::string& key, TW_UINT32 capability) override;
  void SetBool(const std::string& key, bool value, TW_UINT32 capability) override;
  bool GetBool(const std::string& key, TW_UINT32 capability) override;
  void SetFloat(const std::string& key, float value, TW_UINT32 capability) override;
  float GetFloat(const std::string& key, TW_UINT32 capability) override;
  void SetString(const std::string& key, const std::string& value, TW_UINT32 capability) override;
  std::string GetString(const std::string& key, TW_UINT32 capability) override;

 private:
  HKEY m_hRootKey;
  HKEY m_hKey = nullptr;
};

// Records in a memory block after a header of fixed size. Absent keys read as zero, empty or
// false; a failed allocation leaves the value unstored. Never throws.
class CTWAINMemoryStorage : public CTWAINStorage {
 public:
  // Takes over `block` (or none). The block's real size bounds every record walk.
  CTWAINMemoryStorage(TW_HANDLE block, TW_UINT32 headerSize);
  ~CTWAINMemoryStorage() override;
  CTWAINMemoryStorage(const CTWAINMemoryStorage&) = delete;
  CTWAINMemoryStorage& operator=(const CTWAINMemoryStorage&) = delete;
  TW_HANDLE Detach();
  TW_UINT32 GetBlockSize() const { return m_BlockSize; }

  void SetInt(const std::string& key, TW_INT32 value, TW_UINT32 capability) override;
  TW_INT32 GetInt(const std::string& key, TW_UINT32 capability) override;
  void SetBool(const std::string& key, bool value, TW_UINT32 capability) override;
  bool GetBool(const std::string& key, TW_UINT32 capability) override;
  void SetFloat(const std::string& key, float value, TW_UINT32 capability) override;
  float GetFloat(const std::string& key, TW_UINT32 capability) override;
  void SetString(const std::string& key, const std::string& value, TW_UINT32 capability) override;
  std::string GetString(const std::string& key, TW_UINT32 capability) override;

  // Records that never replace one another: each Append writes a new record after the others,
  // and the reads below take the n-th record (0 the first) of a record key. Two keys that share a
  // record key thus keep their values apart when they are written and read in the same order.
  void AppendInt(const std::string& key, TW_INT32 value, TW_UINT32 capability);
  void AppendBool(const std::string& key, bool value, TW_UINT32 capability);
  void AppendFloat(const std::string& key, float value, TW_UINT32 capability);
  void AppendString(const std::string& key, const std::string& value, TW_UINT32 capability);
  TW_INT32 GetIntAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence);
  bool GetBoolAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence);
  float GetFloatAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence);
  std::string GetStringAt(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence);
  // Whether the n-th record of a record key exists, and the size of its data.
  bool FindRecordSize(const std::string& key, TW_UINT32 capability, TW_UINT32 occurrence, TW_UINT32* dataSize);

  // The record key of a key text and a capability id.
  static TW_UINT32 RecordKey(const std::string& key, TW_UINT32 capability);
  // Whether a block holds a well-formed record chain after its header: every record at least
  // its 12-byte header, none running past the block's end.
  static bool IsWellFormed(const BYTE* block, size_t size, TW_UINT32 headerSize);

 private:
  // The data of the record with this key (nullptr when none) and its size; the block stays
  // locked until Unlock.
  BYTE* FindRecord(TW_UINT32 recordKey, TW_UINT32* dataSize, TW_UINT32 occurrence = 0);
  void Unlock();
  // Replaces the record of this key (append: adds a record whatever is there).
  void WriteValue(TW_UINT32 recordKey, const void* data, TW_UINT32 dataSize, bool append = false);

  TW_HANDLE m_hBlock;
  TW_UINT32 m_BlockSize;
  TW_UINT32 m_HeaderSize;
  BYTE* m_pCurrent = nullptr;
};

}  // namespace Corvane
