// Synchronisation: critical sections, events, mutexes (named ones work across processes),
// waits with time-outs on the injectable clock, interlocked operations.
#pragma once

#include <memory>

#include "win32/types.h"

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

#define SYNCHRONIZE 0x00100000u
#define MUTEX_MODIFY_STATE 0x0001u
#define MUTEX_ALL_ACCESS 0x001F0001u
#define EVENT_MODIFY_STATE 0x0002u
#define EVENT_ALL_ACCESS 0x001F0003u

struct CRITICAL_SECTION {
  void* impl;  // owned recursive mutex, made by InitializeCriticalSection
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// A named mutex is shared by every process of the same system root (a lock file under
// <root>/locks, readable and writable by its owner only). A mutex whose holder ended without
// releasing it is taken with WAIT_ABANDONED.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name);
HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

// With the virtual clock, a wait that is not satisfied at once waits in real time for at most
// the clock's grace (other threads may still signal, or carry virtual time past the time-out with
// their own sleeps), then advances the virtual clock by the time-out and returns WAIT_TIMEOUT.
// INFINITE waits really wait. Waits on a named mutex look at it again every 2 ms of real time,
// since another process releases it without waking this one.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
BOOL CloseHandle(HANDLE handle);
// Within this process only: both process handles are GetCurrentProcess().
#define DUPLICATE_CLOSE_SOURCE 0x00000001u
#define DUPLICATE_SAME_ACCESS 0x00000002u
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
// The pseudo handle of the calling thread (not closed, as on Windows).
HANDLE GetCurrentThread();

LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);

namespace win32 {

// Every kernel handle (file, event, mutex, device port, find handle, module-independent) is an
// entry of one process-wide table holding a KernelObject. Other layers add their own kinds.
class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // For waits: whether the object is signalled now, and taking it (auto-reset events, mutexes).
  virtual bool Waitable() const { return false; }
  // An object that nothing consumes is taken whenever it is signalled.
  virtual bool TryAcquire(bool* abandoned) { (void)abandoned; return Waitable(); }
  // Called by CloseHandle when the last handle goes.
  virtual void OnClose() {}
};

HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}
// Wakes every wait so that it looks at its objects again; objects call it when they change.
void NotifyWaiters();
// Number of live kernel handles, for leak checks in tests.
size_t LiveHandleCount();

// The real time a wait on the virtual clock spends before it times out (default 100 ms).
void SetVirtualWaitGrace(uint32_t realMs);

}  // namespace win32
