// The process-wide table of kernel handles. Handles are small multiples of 4, as on Windows, so
// that a stale or invented handle is found missing rather than dereferenced.
#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "handles_internal.h"
#include "win32/errors.h"
#include "win32/sync.h"

namespace {

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<win32::KernelObject>> objects;
  uintptr_t next = 0x100;
};

Table& table() {
  static Table* t = new Table;  // never destroyed: handles may close during static teardown
  return *t;
}

}  // namespace

namespace win32 {

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  uintptr_t value = t.next;
  t.next += 4;
  t.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
  if (it == t.objects.end()) return nullptr;
  return it->second;
}

size_t LiveHandleCount() {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  return t.objects.size();
}

WaitState& GetWaitState() {
  static WaitState* w = new WaitState;
  return *w;
}

void NotifyWaiters() {
  WaitState& w = GetWaitState();
  {
    std::lock_guard<std::mutex> g(w.lock);
    ++w.generation;
  }
  w.changed.notify_all();
}

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<win32::KernelObject> object;
  {
    Table& t = table();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    t.objects.erase(it);
  }
  // The object may be shared by duplicated handles; it learns of its last close only then.
  if (object.use_count() == 1) object->OnClose();
  return TRUE;
}
