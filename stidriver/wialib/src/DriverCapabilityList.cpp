#include "wialib/DriverCapabilityList.h"

#include <cstring>

#include "com/combase.h"
#include "wialib/BasicString.h"

namespace {

// Copies at most kTextChars - 1 characters and the terminator; false when the text was cut.
bool copyText(LPOLESTR out, const WCHAR* text) {
  size_t i = 0;
  for (; text[i] && i < CDriverCapabilityList::kTextChars - 1; ++i) out[i] = text[i];
  out[i] = 0;
  return text[i] == 0;
}

}  // namespace

void CDriverCapabilityList::FreeEntry(WIA_DEV_CAP_DRV& entry) {
  CoTaskMemFree(entry.guid);
  CoTaskMemFree(entry.wszName);
  CoTaskMemFree(entry.wszDescription);
  CoTaskMemFree(entry.wszIcon);
  entry = WIA_DEV_CAP_DRV{};
}

HRESULT CDriverCapabilityList::AllocateEntry(WIA_DEV_CAP_DRV* entry) {
  if (!entry) return E_INVALIDARG;
  *entry = WIA_DEV_CAP_DRV{};
  constexpr size_t textBytes = kTextChars * sizeof(WCHAR);
  entry->guid = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (entry->guid) entry->wszName = static_cast<LPOLESTR>(CoTaskMemAlloc(textBytes));
  if (entry->wszName) entry->wszDescription = static_cast<LPOLESTR>(CoTaskMemAlloc(textBytes));
  if (entry->wszDescription) entry->wszIcon = static_cast<LPOLESTR>(CoTaskMemAlloc(textBytes));
  if (!entry->wszIcon) {
    FreeEntry(*entry);
    return E_OUTOFMEMORY;
  }
  std::memset(entry->guid, 0, sizeof(GUID));
  std::memset(entry->wszName, 0, textBytes);
  std::memset(entry->wszDescription, 0, textBytes);
  std::memset(entry->wszIcon, 0, textBytes);
  return S_OK;
}

int CDriverCapabilityList::InsertFront(const WIA_DEV_CAP_DRV& entry) {
  if (!m_Entries.Append(entry)) return -1;
  WIA_DEV_CAP_DRV* items = m_Entries.Items();
  std::memmove(static_cast<void*>(items + 1), items, static_cast<size_t>(m_Entries.Count() - 1) * sizeof entry);
  items[0] = entry;
  return 0;
}

HRESULT CDriverCapabilityList::AddCapability(const GUID& guid, UINT nameId, UINT descriptionId, ULONG flags,
                                             LPCWSTR icon) {
  WIA_DEV_CAP_DRV entry;
  HRESULT hr = AllocateEntry(&entry);
  if (FAILED(hr)) return hr;
  entry.ulFlags = flags;
  *entry.guid = guid;

  CBasicStringW text;
  if (text.LoadStringResource(nameId, m_Module)) copyText(entry.wszName, text.Text());
  if (text.LoadStringResource(descriptionId, m_Module)) copyText(entry.wszDescription, text.Text());
  if (!icon || !icon[0] || !text.Assign(icon)) hr = E_FAIL;
  else if (!copyText(entry.wszIcon, text.Text())) hr = STRSAFE_E_INSUFFICIENT_BUFFER;
  if (FAILED(hr)) {
    FreeEntry(entry);
    return hr;
  }

  // Events go to the front, commands to the end. A list that cannot grow reports it instead of
  // losing the entry quietly.
  bool event = flags == WIA_NOTIFICATION_EVENT || flags == WIA_ACTION_EVENT;
  bool added = event ? InsertFront(entry) == 0 : m_Entries.Append(entry);
  if (!added) {
    FreeEntry(entry);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void CDriverCapabilityList::FreeAll() {
  for (LONG i = 0; i < m_Entries.Count(); ++i) FreeEntry(m_Entries[i]);
  m_Entries.Clear();
}
