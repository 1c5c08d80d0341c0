// Devices behind "\\.\" names, their I/O controls, and overlapped requests.
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "files_internal.h"
#include "handles_internal.h"
#include "win32/errors.h"
#include "win32/files.h"

using win32::detail::Fail;

namespace {

// OVERLAPPED::Internal holds the request's state: pending, 0 for success, or the Windows error
// with the high bit set (so that no error number reads as pending).
constexpr ULONG_PTR kPending = 0x103;
constexpr ULONG_PTR kErrorFlag = 0xC0000000u;

struct Openers {
  std::mutex lock;
  std::vector<std::pair<int, win32::DeviceOpener>> list;
  int next = 1;
};

Openers& GetOpeners() {
  static Openers* o = new Openers;
  return *o;
}

std::atomic_ref<ULONG_PTR> State(LPOVERLAPPED overlapped) { return std::atomic_ref<ULONG_PTR>(overlapped->Internal); }

}  // namespace

namespace win32 {

int RegisterDeviceOpener(DeviceOpener opener) {
  Openers& o = GetOpeners();
  std::lock_guard<std::mutex> g(o.lock);
  int id = o.next++;
  o.list.emplace_back(id, std::move(opener));
  return id;
}

void UnregisterDeviceOpener(int id) {
  Openers& o = GetOpeners();
  std::lock_guard<std::mutex> g(o.lock);
  std::erase_if(o.list, [id](const auto& entry) { return entry.first == id; });
}

void BeginOverlapped(LPOVERLAPPED overlapped) {
  if (!overlapped) return;
  overlapped->InternalHigh = 0;
  State(overlapped).store(kPending, std::memory_order_release);
  if (overlapped->hEvent) ResetEvent(overlapped->hEvent);
  SetLastError(ERROR_IO_PENDING);
}

void CompleteOverlapped(LPOVERLAPPED overlapped, DWORD error, DWORD transferred) {
  if (!overlapped) return;
  HANDLE event = overlapped->hEvent;
  overlapped->InternalHigh = transferred;
  State(overlapped).store(error == ERROR_SUCCESS ? 0 : (kErrorFlag | error), std::memory_order_release);
  if (event) SetEvent(event);
  NotifyWaiters();
}

}  // namespace win32

namespace win32::detail {

// Each opener in turn; the first that returns a device wins. An opener that knows the name but
// cannot open it says why through the last error; when no opener knows it, the file is not found.
HANDLE OpenDevice(const std::u16string& name, DWORD access, DWORD flags) {
  std::vector<DeviceOpener> openers;
  {
    Openers& o = GetOpeners();
    std::lock_guard<std::mutex> g(o.lock);
    for (const auto& entry : o.list) openers.push_back(entry.second);
  }
  DWORD reason = ERROR_FILE_NOT_FOUND;
  for (const DeviceOpener& opener : openers) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    std::shared_ptr<DeviceFile> device = opener(name, access, flags);
    if (device) {
      SetLastError(ERROR_SUCCESS);
      return InsertHandle(std::move(device));
    }
    if (GetLastError() != ERROR_FILE_NOT_FOUND && GetLastError() != ERROR_SUCCESS) reason = GetLastError();
  }
  SetLastError(reason);
  return INVALID_HANDLE_VALUE;
}

}  // namespace win32::detail

BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                     LPOVERLAPPED overlapped) {
  auto object = win32::LookupHandle(device);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  auto file = std::dynamic_pointer_cast<win32::DeviceFile>(object);
  if (!file) return Fail(ERROR_INVALID_FUNCTION);
  if (returned) *returned = 0;
  return file->IoControl(code, in, inSize, out, outSize, returned, overlapped);
}

BOOL GetOverlappedResult(HANDLE file, LPOVERLAPPED overlapped, LPDWORD transferred, BOOL wait) {
  if (!win32::LookupHandle(file)) return Fail(ERROR_INVALID_HANDLE);
  if (!overlapped) return Fail(ERROR_INVALID_PARAMETER);
  if (State(overlapped).load(std::memory_order_acquire) == kPending) {
    if (!wait) return Fail(ERROR_IO_INCOMPLETE);
    win32::WaitState& w = win32::GetWaitState();
    std::unique_lock<std::mutex> g(w.lock);
    w.changed.wait(g, [&] { return State(overlapped).load(std::memory_order_acquire) != kPending; });
  }
  ULONG_PTR state = State(overlapped).load(std::memory_order_acquire);
  if (transferred) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
  if (state != 0) return Fail(static_cast<DWORD>(state & ~kErrorFlag));
  return TRUE;
}

BOOL CancelIo(HANDLE file) {
  auto object = win32::LookupHandle(file);
  if (!object) return Fail(ERROR_INVALID_HANDLE);
  if (auto device = std::dynamic_pointer_cast<win32::DeviceFile>(object)) return device->Cancel();
  return TRUE;  // host files finish every request at once; nothing is pending
}
