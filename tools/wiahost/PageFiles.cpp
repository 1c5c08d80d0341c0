#include "PageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "com/stream.h"
#include "page_names.h"
#include "win32/errors.h"

namespace wiahost {

namespace {

constexpr size_t kFileHeader = 14, kInfoHeader = 40, kHead = kFileHeader + kInfoHeader;
const HRESULT kWriteFault = HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);

uint32_t U32(const BYTE* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }
uint16_t U16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Reads or writes all of `size` bytes at `offset`, through short transfers and interruptions.
bool TransferAt(int fd, BYTE* data, size_t size, uint64_t offset, bool write) {
  while (size) {
    const ssize_t n = write ? ::pwrite(fd, data, size, static_cast<off_t>(offset))
                            : ::pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}
bool WriteAt(int fd, const void* data, size_t size, uint64_t offset) {
  return TransferAt(fd, static_cast<BYTE*>(const_cast<void*>(data)), size, offset, true);
}
bool ReadAt(int fd, void* data, size_t size, uint64_t offset) {
  return TransferAt(fd, static_cast<BYTE*>(data), size, offset, false);
}

uint64_t FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

// A stream over the page's open file: the driver seeks to its end and appends. The file belongs
// to PageFiles; the stream only writes to it.
class FileStream final : public IStream {
 public:
  explicit FileStream(int fd) : fd_(fd) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  // The file is closed under a stream the driver still holds: its writes fail from then on.
  void Detach() { fd_ = -1; }

  HRESULT Read(void* buffer, ULONG bytes, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    if (fd_ < 0) return STG_E_ACCESSDENIED;
    const uint64_t size = FileSize(fd_);
    const ULONG n = position_ < size ? static_cast<ULONG>(std::min<uint64_t>(bytes, size - position_)) : 0;
    if (n && !ReadAt(fd_, buffer, n, position_)) return kWriteFault;
    position_ += n;
    if (read) *read = n;
    return S_OK;
  }
  HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && bytes) return STG_E_INVALIDPOINTER;
    if (fd_ < 0) return STG_E_ACCESSDENIED;
    if (bytes && !WriteAt(fd_, buffer, bytes, position_)) return errno == ENOSPC ? STG_E_MEDIUMFULL : kWriteFault;
    position_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    if (fd_ < 0) return STG_E_ACCESSDENIED;
    int64_t base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<int64_t>(position_); break;
      case STREAM_SEEK_END: base = static_cast<int64_t>(FileSize(fd_)); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    if (move.QuadPart < -base || (move.QuadPart > 0 && move.QuadPart > INT64_MAX - base)) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(base + move.QuadPart);
    if (newPosition) newPosition->QuadPart = position_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (fd_ < 0) return STG_E_ACCESSDENIED;
    return ::ftruncate(fd_, static_cast<off_t>(size.QuadPart)) == 0 ? S_OK : kWriteFault;
  }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    if (fd_ < 0) return STG_E_ACCESSDENIED;
    std::memset(stat, 0, sizeof *stat);
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = FileSize(fd_);
    return S_OK;
  }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

 private:
  int fd_;
  uint64_t position_ = 0;
  std::atomic<ULONG> refs_{1};
};

PageFiles::PageFiles(std::filesystem::path dir, bool memoryBitmaps, std::ostream& out)
    : dir_(std::move(dir)), memoryBitmaps_(memoryBitmaps), out_(out), firstFile_(pelmo::hosts::FirstFreePageNumber(dir_)) {}

PageFiles::~PageFiles() { Discard(); }

std::filesystem::path PageFiles::PagePath(int number) const {
  char name[32];
  std::snprintf(name, sizeof name, "page-%03d.bmp", firstFile_ + number - 1);
  return dir_ / name;
}

HRESULT PageFiles::Begin() {
  Discard();  // a page that never ended
  received_ = 0;
  std::filesystem::path part = PagePath(pages_ + 1);
  part += ".part";
  fd_ = ::open(part.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    if (writeError_.empty()) writeError_ = "cannot write " + part.string() + ": " + std::strerror(errno);
    return kWriteFault;
  }
  return S_OK;
}

void PageFiles::Discard() {
  if (stream_) {
    stream_->Detach();
    stream_->Release();
    stream_ = nullptr;
  }
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    std::filesystem::path part = PagePath(pages_ + 1);
    part += ".part";
    std::error_code ec;
    std::filesystem::remove(part, ec);
  }
}

HRESULT PageFiles::OpenPage(IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  HRESULT hr = Begin();
  if (FAILED(hr)) return hr;
  stream_ = new FileStream(fd_);
  stream_->AddRef();  // one reference for the driver, one kept to close the file under it
  *stream = stream_;
  return S_OK;
}

HRESULT PageFiles::PageData(LONG offset, const BYTE* bytes, LONG length) {
  if (offset < 0 || length < 0 || (!bytes && length)) return E_INVALIDARG;
  if (fd_ < 0) {
    HRESULT hr = Begin();
    if (FAILED(hr)) return hr;
  }
  // The memory bitmap lies behind the file header, which is written once the page is whole.
  if (length && !WriteAt(fd_, bytes, static_cast<size_t>(length), kFileHeader + static_cast<uint64_t>(offset))) {
    if (writeError_.empty()) writeError_ = "cannot write " + PagePath(pages_ + 1).string() + ": " + std::strerror(errno);
    return kWriteFault;
  }
  received_ = std::max<uint64_t>(received_, static_cast<uint64_t>(offset) + static_cast<uint64_t>(length));
  return S_OK;
}

void PageFiles::PageEnd() {
  if (fd_ < 0) return;
  BYTE head[kHead] = {};
  const uint64_t size = FileSize(fd_);
  bool whole = size >= kHead && ReadAt(fd_, head, kHead, 0);
  if (whole && memoryBitmaps_) {
    // Complete when the service delivered the information header, palette and all rows.
    const uint16_t bits = U16(head + kFileHeader + 14);
    const uint32_t palette = bits == 1 ? 8 : bits == 8 ? 1024 : 0;
    whole = U32(head + kFileHeader) == kInfoHeader &&
            received_ >= kInfoHeader + palette + uint64_t{U32(head + kFileHeader + 20)};
    if (whole) {
      head[0] = 'B';
      head[1] = 'M';
      Put32(head + 2, static_cast<uint32_t>(size));
      Put32(head + 6, 0);
      Put32(head + 10, static_cast<uint32_t>(kHead + palette));
      whole = WriteAt(fd_, head, kFileHeader, 0);
      if (!whole && writeError_.empty())
        writeError_ = "cannot write " + PagePath(pages_ + 1).string() + ": " + std::strerror(errno);
    }
  } else if (whole) {
    // The driver's BMP file is complete when it holds the size its head gives.
    whole = head[0] == 'B' && head[1] == 'M' && U32(head + 2) == size;
  }
  if (!whole) {
    Discard();
    return;
  }
  if (stream_) {
    stream_->Detach();
    stream_->Release();
    stream_ = nullptr;
  }
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  const std::filesystem::path path = PagePath(pages_ + 1);
  std::filesystem::path part = path;
  part += ".part";
  std::error_code ec;
  if (closed) std::filesystem::rename(part, path, ec);
  if (!closed || ec) {
    if (writeError_.empty()) writeError_ = "cannot write " + path.string() + (ec ? ": " + ec.message() : "");
    std::filesystem::remove(part, ec);
    return;
  }
  ++pages_;
  bytes_ += size;
  const int32_t height = static_cast<int32_t>(U32(head + 22));
  out_ << "page " << pages_ << ": " << U32(head + 18) << " x " << (height < 0 ? -int64_t{height} : height)
       << " pixels, " << U16(head + 28) << " bits, " << size << " bytes -> " << path.string() << std::endl;
}

}  // namespace wiahost
