// Critical sections, events, mutexes and the interlocked operations.
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>

#include "sync_internal.h"
#include "win32/errors.h"
#include "win32/system.h"

namespace {

const HANDLE kCurrentProcess = INVALID_HANDLE_VALUE;  // the pseudo handle of this process

// ---- critical sections ----

struct CriticalSection {
  std::recursive_mutex mutex;
  std::atomic<DWORD> owner{0};
  uint32_t depth = 0;  // changed only by the owner
};

CriticalSection* Cs(LPCRITICAL_SECTION cs) { return cs ? static_cast<CriticalSection*>(cs->impl) : nullptr; }

// ---- events ----

class EventObject : public win32::SyncObject {
 public:
  EventObject(bool manualReset, bool signaled) : manual_(manualReset), signaled_(signaled) {}
  bool Waitable() const override { return signaled_.load(); }
  bool TryAcquire(bool*) override {
    if (manual_) return signaled_.load();
    bool expected = true;
    return signaled_.compare_exchange_strong(expected, false);
  }
  void Undo() override {
    if (!manual_) Set(true);
  }
  void Set(bool signaled) {
    signaled_.store(signaled);
    if (signaled) win32::NotifyWaiters();
  }

 private:
  const bool manual_;
  std::atomic<bool> signaled_;
};

// ---- mutexes ----

class MutexObject : public win32::SyncObject {
 public:
  explicit MutexObject(std::unique_ptr<win32::LockFile> file) : file_(std::move(file)) {}

  bool Waitable() const override {
    std::lock_guard<std::mutex> g(lock_);
    return owner_ == 0 || owner_ == GetCurrentThreadId();
  }
  bool TryAcquire(bool* abandoned) override {
    std::lock_guard<std::mutex> g(lock_);
    DWORD self = GetCurrentThreadId();
    if (owner_ == self) {
      if (count_ == UINT32_MAX) return false;
      ++count_;
      return true;
    }
    if (owner_ != 0) return false;
    bool wasAbandoned = false;
    if (file_ && !file_->TryLock(&wasAbandoned)) return false;
    if (wasAbandoned && abandoned) *abandoned = true;
    owner_ = self;
    count_ = 1;
    return true;
  }
  void Undo() override { Release(); }
  bool CrossProcess() const override { return file_ != nullptr; }

  // ERROR_SUCCESS, or ERROR_NOT_OWNER when the calling thread does not own the mutex.
  DWORD Release() {
    {
      std::lock_guard<std::mutex> g(lock_);
      if (owner_ == 0 || owner_ != GetCurrentThreadId()) return ERROR_NOT_OWNER;
      if (--count_ > 0) return ERROR_SUCCESS;
      owner_ = 0;
      if (file_) file_->Unlock();
    }
    win32::NotifyWaiters();
    return ERROR_SUCCESS;
  }

 private:
  mutable std::mutex lock_;
  DWORD owner_ = 0;  // thread id of the owner, 0 when free in this process
  uint32_t count_ = 0;
  std::unique_ptr<win32::LockFile> file_;  // named mutexes only
};

// Named objects of this process. Mutexes are also shared with the other processes of the root
// through their lock files; events are local to the process.
struct Names {
  std::mutex lock;
  pid_t pid = 0;
  std::map<std::string, std::weak_ptr<win32::SyncObject>> objects;
};

Names& names() {
  static Names* n = new Names;
  return *n;
}

// The table of a child made by fork() starts empty: the parent's objects belong to the parent.
std::map<std::string, std::weak_ptr<win32::SyncObject>>& NameTable(Names& n) {
  pid_t pid = ::getpid();
  if (n.pid != pid) {
    n.objects.clear();
    n.pid = pid;
  }
  return n.objects;
}

std::string NarrowName(LPCSTR name) { return name ? win32::AnsiToUtf8(name) : std::string(); }
std::string WideName(LPCWSTR name) { return name ? win32::WideToUtf8(name) : std::string(); }

// "Local\X" is X: there is one session.
std::string Canonical(std::string name) {
  if (name.rfind("Local\\", 0) == 0) name.erase(0, 6);
  return name;
}

HANDLE CreateEventImpl(BOOL manualReset, BOOL initialState, const std::string& rawName) {
  std::string name = Canonical(rawName);
  if (name.empty()) {
    SetLastError(ERROR_SUCCESS);
    return win32::InsertHandle(std::make_shared<EventObject>(manualReset != 0, initialState != 0));
  }
  Names& n = names();
  std::lock_guard<std::mutex> g(n.lock);
  auto& table = NameTable(n);
  if (auto existing = table[name].lock()) {
    if (!std::dynamic_pointer_cast<EventObject>(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    HANDLE h = win32::InsertHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  auto event = std::make_shared<EventObject>(manualReset != 0, initialState != 0);
  table[name] = event;
  SetLastError(ERROR_SUCCESS);
  return win32::InsertHandle(event);
}

// Creates or opens a mutex; `create` false is OpenMutex.
HANDLE MutexImpl(bool create, BOOL initialOwner, const std::string& rawName) {
  std::string name = Canonical(rawName);
  std::shared_ptr<MutexObject> mutex;
  DWORD result = ERROR_SUCCESS;
  if (name.empty()) {
    if (!create) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    mutex = std::make_shared<MutexObject>(nullptr);
  } else {
    Names& n = names();
    std::lock_guard<std::mutex> g(n.lock);
    auto& table = NameTable(n);
    if (auto existing = table[name].lock()) {
      mutex = std::dynamic_pointer_cast<MutexObject>(existing);
      if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      result = ERROR_ALREADY_EXISTS;
    } else {
      bool existed = false;
      DWORD error = ERROR_SUCCESS;
      auto file = win32::LockFile::Open(name, create, &existed, &error);
      if (!file) {
        table.erase(name);
        SetLastError(error);
        return nullptr;
      }
      mutex = std::make_shared<MutexObject>(std::move(file));
      table[name] = mutex;
      if (existed) result = ERROR_ALREADY_EXISTS;
    }
  }
  // The initial owner takes a mutex that it created; an existing one is only opened, as Windows.
  if (create && initialOwner && result != ERROR_ALREADY_EXISTS) mutex->TryAcquire(nullptr);
  HANDLE h = win32::InsertHandle(mutex);
  SetLastError(create ? result : ERROR_SUCCESS);
  return h;
}

}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  if (cs) cs->impl = new CriticalSection;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  if (!cs) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  InitializeCriticalSection(cs);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  CriticalSection* c = Cs(cs);
  if (!c) return;
  c->mutex.lock();
  c->owner = GetCurrentThreadId();
  ++c->depth;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  CriticalSection* c = Cs(cs);
  if (!c || !c->mutex.try_lock()) return FALSE;
  c->owner = GetCurrentThreadId();
  ++c->depth;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  CriticalSection* c = Cs(cs);
  // Leaving a section this thread does not hold is a caller's fault; it must not free another
  // thread's section.
  if (!c || c->owner != GetCurrentThreadId()) return;
  if (--c->depth == 0) c->owner = 0;
  c->mutex.unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  if (!cs) return;
  delete Cs(cs);
  cs->impl = nullptr;
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateEventImpl(manualReset, initialState, NarrowName(name));
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return CreateEventImpl(manualReset, initialState, WideName(name));
}

static BOOL SetEventState(HANDLE event, bool signaled) {
  auto e = win32::LookupHandleAs<EventObject>(event);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  e->Set(signaled);
  return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  return MutexImpl(true, initialOwner, NarrowName(name));
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  return MutexImpl(true, initialOwner, WideName(name));
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) { return MutexImpl(false, FALSE, NarrowName(name)); }
HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) { return MutexImpl(false, FALSE, WideName(name)); }

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = win32::LookupHandleAs<MutexObject>(mutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  DWORD error = m->Release();
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD,
                     BOOL, DWORD options) {
  if (sourceProcess != kCurrentProcess || (target && targetProcess != kCurrentProcess)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto object = win32::LookupHandle(source);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!target && !(options & DUPLICATE_CLOSE_SOURCE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (target) *target = win32::InsertHandle(object);
  object.reset();
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return TRUE;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
// Not cached: a child made by fork() must see its own id.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(::gettid()); }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
