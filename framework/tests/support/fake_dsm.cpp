#include "fake_dsm.h"

#include <gtest/gtest.h>

#include "DataSource/CorvaneMemory.h"
#include "win32/memory.h"
#include "win32/modules.h"

namespace pelmo::test {

FakeDSM* FakeDSM::s_current = nullptr;

FakeDSM::FakeDSM() { s_current = this; }

FakeDSM::~FakeDSM() {
  if (!m_live.empty()) {
    std::string tags;
    for (const auto& [handle, tag] : m_live) tags += " #" + std::to_string(tag);
    ADD_FAILURE() << m_live.size() << " allocation(s) of the data source manager leaked:" << tags;
    for (const auto& [handle, tag] : m_live) GlobalFree(handle);
  }
  for (const auto& error : m_errors) ADD_FAILURE() << "data source manager: " << error;
  SetEntryPoint(nullptr);
  if (m_moduleRegistered) win32::UnregisterBuiltinModule("TWAIN_32.DLL");
  if (s_current == this) s_current = nullptr;
}

TW_ENTRYPOINT FakeDSM::EntryPoint() const {
  TW_ENTRYPOINT entry{};
  entry.Size = sizeof(entry);
  entry.DSM_Entry = &FakeDSM::Entry;
  entry.DSM_MemAllocate = &FakeDSM::Allocate;
  entry.DSM_MemFree = &FakeDSM::MemFree;
  entry.DSM_MemLock = &FakeDSM::Lock;
  entry.DSM_MemUnlock = &FakeDSM::Unlock;
  return entry;
}

void FakeDSM::RegisterModule() {
  win32::RegisterBuiltinModule("TWAIN_32.DLL",
                               {{"DSM_Entry", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeDSM::Entry))}});
  m_moduleRegistered = true;
}

size_t FakeDSM::SizeOf(TW_HANDLE handle) const { return Owns(handle) ? GlobalSize(handle) : 0; }

void FakeDSM::Free(TW_HANDLE handle) { MemFree(handle); }

TW_UINT16 FakeDSM::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF) {
  FakeDSM* self = s_current;
  if (self == nullptr) return TWRC_FAILURE;
  if (dg != DG_CONTROL || dat != DAT_NULL) {
    self->m_errors.push_back("unexpected triplet from the source");
    return TWRC_FAILURE;
  }
  if (origin != nullptr) self->m_lastOrigin = *origin;
  if (dest != nullptr) self->m_lastDestination = *dest;
  self->m_notifications.push_back(msg);
  return TWRC_SUCCESS;
}

TW_HANDLE FakeDSM::Allocate(TW_UINT32 size) {
  FakeDSM* self = s_current;
  if (self == nullptr) return nullptr;
  if (self->m_failAllocations > 0) {
    --self->m_failAllocations;
    return nullptr;
  }
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size);
  if (handle != nullptr) self->m_live[handle] = self->m_nextTag++;
  return handle;
}

void FakeDSM::MemFree(TW_HANDLE handle) {
  FakeDSM* self = s_current;
  if (self == nullptr) return;
  if (self->m_live.erase(handle) == 0) {
    self->m_errors.push_back("free of a handle the manager did not allocate");
    return;
  }
  GlobalFree(handle);
}

TW_MEMREF FakeDSM::Lock(TW_HANDLE handle) {
  FakeDSM* self = s_current;
  if (self == nullptr) return nullptr;
  if (!self->Owns(handle)) {
    self->m_errors.push_back("lock of a handle the manager does not hold");
    return nullptr;
  }
  return GlobalLock(handle);
}

void FakeDSM::Unlock(TW_HANDLE handle) {
  FakeDSM* self = s_current;
  if (self == nullptr) return;
  if (!self->Owns(handle)) {
    self->m_errors.push_back("unlock of a handle the manager does not hold");
    return;
  }
  GlobalUnlock(handle);
}

}  // namespace pelmo::test
