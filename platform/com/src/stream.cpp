// The stream over a global memory block.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "com/refcounted.h"
#include "com/stream.h"
#include "win32/errors.h"
#include "win32/memory.h"

namespace {

// Answered only by our own memory streams, so that GetHGlobalFromStream can tell them apart.
constexpr IID IID_PelmoHGlobalStream = com::Guid("{5F2E0C4A-9B1D-4E7A-8C3F-1A2B3C4D5E60}");

// Streams are limited to what a 32-bit byte count can address, as memory streams are.
constexpr uint64_t kMaxSize = 0x7FFFFFFFu;

// The block and the stream's size, shared by a stream and its clones.
struct Memory {
  std::mutex lock;
  HGLOBAL handle = nullptr;
  uint64_t size = 0;      // the stream's size
  uint64_t capacity = 0;  // the block's size
  bool deleteOnRelease = false;

  ~Memory() {
    if (deleteOnRelease && handle) GlobalFree(handle);
  }

  // Makes the block hold at least `needed` bytes; growth is geometric for runs of small writes.
  HRESULT Reserve(uint64_t needed, bool exact) {
    if (needed > kMaxSize) return STG_E_MEDIUMFULL;
    if (needed <= capacity && !exact) return S_OK;
    uint64_t target = needed;
    if (!exact) target = std::min<uint64_t>(kMaxSize, std::max<uint64_t>({needed, capacity * 2, 4096}));
    HGLOBAL moved = GlobalReAlloc(handle, static_cast<SIZE_T>(target), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!moved) return E_OUTOFMEMORY;
    handle = moved;
    capacity = target;
    return S_OK;
  }

  // Sets the stream's size; bytes past a shrunk end are cleared so that later growth reads zeros.
  HRESULT Resize(uint64_t newSize, bool exact) {
    if (newSize > capacity || exact) {
      HRESULT hr = Reserve(newSize, exact);
      if (FAILED(hr)) return hr;
    }
    if (newSize < size) {
      auto* p = static_cast<BYTE*>(GlobalLock(handle));
      if (p) {
        std::memset(p + newSize, 0, static_cast<size_t>(std::min(size, capacity) - newSize));
        GlobalUnlock(handle);
      }
    }
    size = newSize;
    return S_OK;
  }
};

class HGlobalStream final : public com::RefCounted<HGlobalStream, IStream> {
 public:
  HGlobalStream(std::shared_ptr<Memory> memory, uint64_t position) : memory_(std::move(memory)), position_(position) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream || iid == IID_PelmoHGlobalStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

  HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(memory_->lock);
    uint64_t available = position_ < memory_->size ? memory_->size - position_ : 0;
    ULONG n = static_cast<ULONG>(std::min<uint64_t>(bytes, available));
    if (n) {
      auto* p = static_cast<BYTE*>(GlobalLock(memory_->handle));
      if (!p) return E_OUTOFMEMORY;
      std::memcpy(buffer, p + position_, n);
      GlobalUnlock(memory_->handle);
      position_ += n;
    }
    if (read) *read = n;
    return S_OK;
  }

  HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    if (!bytes) return S_OK;
    std::lock_guard<std::mutex> g(memory_->lock);
    uint64_t end = position_ + bytes;
    if (end > memory_->size) {
      HRESULT hr = memory_->Resize(end, false);
      if (FAILED(hr)) return hr;
    }
    auto* p = static_cast<BYTE*>(GlobalLock(memory_->handle));
    if (!p) return E_OUTOFMEMORY;
    std::memcpy(p + position_, buffer, bytes);
    GlobalUnlock(memory_->handle);
    position_ = end;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    std::lock_guard<std::mutex> g(memory_->lock);
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(memory_->size); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    if ((move.QuadPart < 0 && base + move.QuadPart < 0) ||
        (move.QuadPart > 0 && move.QuadPart > static_cast<int64_t>(kMaxSize) - base))
      return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(base + move.QuadPart);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER newSize) override {
    std::lock_guard<std::mutex> g(memory_->lock);
    return memory_->Resize(newSize.QuadPart, true);
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    if (read) read->QuadPart = 0;
    if (written) written->QuadPart = 0;
    if (!target) return STG_E_INVALIDPOINTER;
    BYTE chunk[16384];
    uint64_t left = bytes.QuadPart;
    while (left) {
      ULONG got = 0;
      HRESULT hr = Read(chunk, static_cast<ULONG>(std::min<uint64_t>(left, sizeof chunk)), &got);
      if (FAILED(hr)) return hr;
      if (!got) break;
      if (read) read->QuadPart += got;
      ULONG put = 0;
      hr = target->Write(chunk, got, &put);
      if (written) written->QuadPart += put;
      if (FAILED(hr)) return hr;
      left -= got;
    }
    return S_OK;
  }

  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(memory_->lock);
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = memory_->size;
    stat->grfMode = 2;  // read and write
    return S_OK;
  }

  HRESULT Clone(IStream** clone) override {
    if (!clone) return STG_E_INVALIDPOINTER;
    std::lock_guard<std::mutex> g(memory_->lock);
    *clone = new (std::nothrow) HGlobalStream(memory_, position_);
    return *clone ? S_OK : E_OUTOFMEMORY;
  }

  HGLOBAL Handle() {
    std::lock_guard<std::mutex> g(memory_->lock);
    return memory_->handle;
  }

 private:
  std::shared_ptr<Memory> memory_;
  uint64_t position_;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  auto state = std::make_shared<Memory>();
  if (memory) {
    SetLastError(NO_ERROR);
    SIZE_T size = GlobalSize(memory);
    if (size == 0 && GetLastError() == ERROR_INVALID_HANDLE) return E_INVALIDARG;
    state->handle = memory;
    state->size = state->capacity = size;
  } else {
    state->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 0);
    if (!state->handle) return E_OUTOFMEMORY;
    // A block the stream made itself goes with it when creation fails below.
    state->deleteOnRelease = true;
  }
  auto* made = new (std::nothrow) HGlobalStream(state, 0);
  if (!made) return E_OUTOFMEMORY;
  state->deleteOnRelease = deleteOnRelease != FALSE;
  *stream = made;
  return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* memory) {
  if (!memory) return E_INVALIDARG;
  *memory = nullptr;
  if (!stream) return E_INVALIDARG;
  void* ours = nullptr;
  if (FAILED(stream->QueryInterface(IID_PelmoHGlobalStream, &ours)) || !ours) return E_INVALIDARG;
  auto* s = static_cast<HGlobalStream*>(static_cast<IStream*>(ours));
  *memory = s->Handle();
  s->Release();
  return S_OK;
}
