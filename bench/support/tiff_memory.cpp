#include "tiff_memory.h"

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t Write(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<MemoryFile*>(h);
  if (m->position + size > m->bytes.size()) m->bytes.resize(m->position + size);
  std::memcpy(m->bytes.data() + m->position, buffer, size);
  m->position += size;
  return size;
}
toff_t Seek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<MemoryFile*>(h);
  m->position = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->position + offset : m->bytes.size() + offset;
  return m->position;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* OpenMemoryTiff(MemoryFile* file) {
  return TIFFClientOpen("memory", "wl", file, Read, Write, Seek, Close, Size, Map, Unmap);
}

}  // namespace bench
