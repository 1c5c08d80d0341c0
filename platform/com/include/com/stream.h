// IStream, and the stream over a global memory block (CreateStreamOnHGlobal).
#pragma once

#include <cstddef>

#include "com/guid.h"
#include "com/unknown.h"
#include "win32/types.h"

inline constexpr IID IID_ISequentialStream = com::Guid("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr IID IID_IStream = com::Guid("{0000000C-0000-0000-C000-000000000046}");

#define STREAM_SEEK_SET 0u
#define STREAM_SEEK_CUR 1u
#define STREAM_SEEK_END 2u

#define STGTY_STORAGE 1u
#define STGTY_STREAM 2u
#define STATFLAG_DEFAULT 0u
#define STATFLAG_NONAME 1u
#define STGC_DEFAULT 0u
#define LOCK_WRITE 1u
#define LOCK_EXCLUSIVE 2u
#define LOCK_ONLYONCE 4u

struct STATSTG {
  LPOLESTR pwcsName;
  DWORD type;
  ULARGE_INTEGER cbSize;
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  CLSID clsid;
  DWORD grfStateBits;
  DWORD reserved;
};
static_assert(sizeof(STATSTG) == (sizeof(void*) == 8 ? 80 : 72));
static_assert(offsetof(STATSTG, cbSize) == (sizeof(void*) == 8 ? 16 : 8));

struct ISequentialStream : IUnknown {
  // At the end of the stream fewer bytes than asked are read (S_OK; *read tells how many).
  virtual HRESULT Read(void* buffer, ULONG bytes, ULONG* read) = 0;
  virtual HRESULT Write(const void* buffer, ULONG bytes, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
  virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
  virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* read, ULARGE_INTEGER* written) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG* stat, DWORD flags) = 0;
  virtual HRESULT Clone(IStream** clone) = 0;
};
using LPSTREAM = IStream*;

// A stream over `memory` (a movable block; null makes a new empty one). Its size starts as the
// block's size and its position at 0; writes past the end grow the block, which may then be
// larger than the stream (IStream::Stat gives the stream's size). With deleteOnRelease the block
// is freed when the stream and all its clones are released.
HRESULT CreateStreamOnHGlobal(HGLOBAL memory, BOOL deleteOnRelease, LPSTREAM* stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for any other stream.
HRESULT GetHGlobalFromStream(LPSTREAM stream, HGLOBAL* memory);

namespace com {
inline LARGE_INTEGER MakeLargeInteger(LONGLONG v) {
  LARGE_INTEGER l;
  l.QuadPart = v;
  return l;
}
inline ULARGE_INTEGER MakeULargeInteger(ULONGLONG v) {
  ULARGE_INTEGER l;
  l.QuadPart = v;
  return l;
}
}  // namespace com
