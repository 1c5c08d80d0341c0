// IStream over a movable global memory block.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "gdiplus/objidl.h"

namespace {

constexpr uint64_t kMaxBlock = uint64_t{1} << 40;

class HGlobalStream final : public IStream {
 public:
  HGlobalStream(HGLOBAL block, BOOL deleteOnRelease, uint64_t size)
      : block_(block), deleteOnRelease_(deleteOnRelease), size_(size) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) {
      if (deleteOnRelease_) GlobalFree(block_);
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    ULONG n = position_ >= size_ ? 0 : static_cast<ULONG>(std::min<uint64_t>(size, size_ - position_));
    if (n != 0) {
      auto* data = static_cast<const BYTE*>(GlobalLock(block_));
      if (data == nullptr) return E_OUTOFMEMORY;
      std::memcpy(buffer, data + position_, n);
      GlobalUnlock(block_);
      position_ += n;
    }
    if (read != nullptr) *read = n;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG size, ULONG* written) override {
    if (written != nullptr) *written = 0;
    if (buffer == nullptr) return STG_E_INVALIDPOINTER;
    if (size == 0) return S_OK;
    uint64_t end = position_ + size;
    if (end > kMaxBlock || !Reserve(end)) return STG_E_MEDIUMFULL;
    auto* data = static_cast<BYTE*>(GlobalLock(block_));
    if (data == nullptr) return E_OUTOFMEMORY;
    std::memcpy(data + position_, buffer, size);
    GlobalUnlock(block_);
    position_ = end;
    size_ = std::max(size_, end);
    if (written != nullptr) *written = size;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    int64_t base;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(size_); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    int64_t target = base + move.QuadPart;
    if ((move.QuadPart < 0 && target > base) || target < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(target);
    if (newPosition != nullptr) newPosition->QuadPart = position_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER newSize) override {
    if (newSize.QuadPart > kMaxBlock || !Reserve(newSize.QuadPart)) return STG_E_MEDIUMFULL;
    size_ = newSize.QuadPart;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    std::memset(stat, 0, sizeof(*stat));
    stat->type = STGTY_STREAM;  // a memory stream has no name
    stat->cbSize.QuadPart = size_;
    stat->grfMode = STGM_READWRITE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
    if (clone != nullptr) *clone = nullptr;
    return E_NOTIMPL;
  }

  HGLOBAL block() const { return block_; }

 private:
  ~HGlobalStream() = default;

  // Grows the block to hold `bytes`, by at least half again, so that many small writes stay cheap.
  bool Reserve(uint64_t bytes) {
    SIZE_T have = GlobalSize(block_);
    if (bytes <= have) return true;
    uint64_t want = std::max<uint64_t>(bytes, have + have / 2);
    HGLOBAL grown = GlobalReAlloc(block_, static_cast<SIZE_T>(want), GMEM_MOVEABLE);
    if (grown == nullptr) grown = GlobalReAlloc(block_, static_cast<SIZE_T>(bytes), GMEM_MOVEABLE);
    if (grown == nullptr) return false;
    block_ = grown;
    return true;
  }

  std::atomic<ULONG> references_{1};
  HGLOBAL block_;
  BOOL deleteOnRelease_;
  uint64_t size_;
  uint64_t position_ = 0;
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, LPSTREAM* stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  uint64_t size = 0;
  if (block == nullptr) {
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == nullptr) return E_OUTOFMEMORY;
  } else {
    if (GlobalFlags(block) == GMEM_INVALID_HANDLE) return E_INVALIDARG;
    size = GlobalSize(block);
  }
  auto* created = new (std::nothrow) HGlobalStream(block, deleteOnRelease, size);
  if (created == nullptr) return E_OUTOFMEMORY;
  *stream = created;
  return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* block) {
  if (block == nullptr) return E_INVALIDARG;
  *block = nullptr;
  auto* ours = dynamic_cast<HGlobalStream*>(stream);
  if (ours == nullptr) return E_INVALIDARG;
  *block = ours->block();
  return S_OK;
}
