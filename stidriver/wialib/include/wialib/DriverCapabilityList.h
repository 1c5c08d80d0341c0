// The device events and commands a driver reports to the WIA service: events first (the latest
// added first), then commands in the order they were added.
#pragma once

#include "wia/types.h"
#include "wialib/BasicDynamicArray.h"
#include "win32/types.h"

// Failure of a text copy that does not fit its buffer.
#define STRSAFE_E_INSUFFICIENT_BUFFER MAKE_HRESULT_VALUE(0x8007007Au)

class CDriverCapabilityList {
 public:
  // Texts of an entry hold at most this many characters and the terminator.
  static constexpr size_t kTextChars = 260;

  CDriverCapabilityList() = default;
  CDriverCapabilityList(const CDriverCapabilityList&) = delete;
  CDriverCapabilityList& operator=(const CDriverCapabilityList&) = delete;
  ~CDriverCapabilityList() { FreeAll(); }

  // The module whose string table holds the names and descriptions (null: the main module).
  void SetModule(HINSTANCE module) { m_Module = module; }
  HINSTANCE Module() const { return m_Module; }

  // One entry with the name and description of the two string ids (cut to 259 characters) and
  // the icon text. E_FAIL for an empty icon text, STRSAFE_E_INSUFFICIENT_BUFFER for one that is
  // too long, E_OUTOFMEMORY when an allocation fails or the list cannot grow; nothing is added
  // then.
  HRESULT AddCapability(const GUID& guid, UINT nameId, UINT descriptionId, ULONG flags, LPCWSTR icon);
  // An empty entry with its GUID block and three zero-filled text buffers.
  HRESULT AllocateEntry(WIA_DEV_CAP_DRV* entry);
  // Puts the entry first; -1 when the list cannot grow.
  int InsertFront(const WIA_DEV_CAP_DRV& entry);
  void FreeAll();

  LONG Count() const { return m_Entries.Count(); }
  // The list as drvGetCapabilities hands it out; the list keeps owning it.
  WIA_DEV_CAP_DRV* Entries() { return m_Entries.Items(); }

 private:
  static void FreeEntry(WIA_DEV_CAP_DRV& entry);

  HINSTANCE m_Module = nullptr;
  CBasicDynamicArray<WIA_DEV_CAP_DRV> m_Entries;
};
