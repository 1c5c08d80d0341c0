// The properties of one WIA item, built entry by entry and installed on the item in one step.
#pragma once

#include "com/variant.h"
#include "wia/types.h"
#include "wialib/BasicDynamicArray.h"
#include "win32/types.h"

// One property: its display name (a constant, not owned), id, value, specification and
// attributes. A text value, a GUID value and a value list are owned by the entry.
struct WIA_PROPERTY_INFO_DATA {
  LPOLESTR pszName;
  PROPID propid;
  PROPVARIANT pv;
  PROPSPEC ps;
  WIA_PROPERTY_INFO wpi;
};

class CItemPropertyTable : public CBasicDynamicArray<WIA_PROPERTY_INFO_DATA*> {
 public:
  CItemPropertyTable() = default;
  ~CItemPropertyTable() override { FreeAll(); }

  // Every Add replaces an entry with the same id (the new one goes to the end). E_OUTOFMEMORY
  // when an allocation fails or the table cannot grow: the entry is then not in the table.
  HRESULT AddLong(PROPID id, LPCWSTR name, LONG value);
  HRESULT AddGuid(PROPID id, LPCWSTR name, const GUID& value);
  // E_INVALIDARG for a null text.
  HRESULT AddString(PROPID id, LPCWSTR name, LPCWSTR text);
  HRESULT AddFlag(PROPID id, LPCWSTR name, LONG value, LONG validBits);
  // E_INVALIDARG unless minimum < maximum and both values lie within them.
  HRESULT AddRange(PROPID id, LPCWSTR name, LONG current, LONG nominal, LONG minimum, LONG maximum);
  // E_INVALIDARG for a missing or empty list.
  HRESULT AddList(PROPID id, LPCWSTR name, LONG current, LONG nominal, const CBasicDynamicArray<LONG>* values);
  // WIA_IPA_FORMAT; an empty or missing list (E_INVALIDARG) still removes the format entry.
  HRESULT AddFormatList(LPCWSTR name, const GUID& current, const GUID& nominal, const CBasicDynamicArray<GUID>* formats);
  // Deletes the first entry with the id; false when it could not be taken out (out of memory).
  bool Remove(PROPID id);
  // Names, values, then attributes of every entry with the three service functions; S_OK
  // without calling the service for an empty table.
  HRESULT Apply(BYTE* itemContext);
  void FreeAll();

 private:
  // Takes an entry made by the Add functions: replaces its id and appends it, or frees it.
  HRESULT Add(WIA_PROPERTY_INFO_DATA* entry);
  static WIA_PROPERTY_INFO_DATA* NewEntry(PROPID id, LPCWSTR name, VARTYPE vt, ULONG access);
  static void FreeEntry(WIA_PROPERTY_INFO_DATA* entry);
};
