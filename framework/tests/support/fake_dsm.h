// A fake data source manager for tests: it records the messages the data source sends back
// (MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK), hands out the four memory entry points, tags
// every allocation, and fails the running test when an allocation is still live at its end.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "twain/twain.h"

namespace pelmo::test {

class FakeDSM {
 public:
  FakeDSM();
  ~FakeDSM();
  FakeDSM(const FakeDSM&) = delete;
  FakeDSM& operator=(const FakeDSM&) = delete;

  // DSM_Entry and the memory entry points, as DAT_ENTRYPOINT hands them to the source.
  TW_ENTRYPOINT EntryPoint() const;
  // Registers the manager as the in-process module "TWAIN_32.DLL" exporting "DSM_Entry", for
  // sources that were given no entry points.
  void RegisterModule();

  const std::vector<TW_UINT16>& Notifications() const { return m_notifications; }
  void ClearNotifications() { m_notifications.clear(); }
  TW_IDENTITY LastOrigin() const { return m_lastOrigin; }
  TW_IDENTITY LastDestination() const { return m_lastDestination; }

  // Live allocations made through the memory entry points.
  size_t LiveAllocations() const { return m_live.size(); }
  bool Owns(TW_HANDLE handle) const { return m_live.count(handle) != 0; }
  // The allocation size of a live handle.
  size_t SizeOf(TW_HANDLE handle) const;
  // Frees a handle the application received, as the application would.
  void Free(TW_HANDLE handle);
  // Makes the next `count` allocations fail.
  void FailNextAllocations(int count) { m_failAllocations = count; }
  // Errors the manager saw: frees of unknown handles, locks of freed ones.
  const std::vector<std::string>& Errors() const { return m_errors; }

 private:
  static TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                         TW_MEMREF data);
  static TW_HANDLE Allocate(TW_UINT32 size);
  static void MemFree(TW_HANDLE handle);
  static TW_MEMREF Lock(TW_HANDLE handle);
  static void Unlock(TW_HANDLE handle);

  static FakeDSM* s_current;
  std::vector<TW_UINT16> m_notifications;
  std::map<TW_HANDLE, unsigned> m_live;  // handle -> allocation tag
  unsigned m_nextTag = 1;
  int m_failAllocations = 0;
  bool m_moduleRegistered = false;
  std::vector<std::string> m_errors;
  TW_IDENTITY m_lastOrigin{};
  TW_IDENTITY m_lastDestination{};
};

}  // namespace pelmo::test
