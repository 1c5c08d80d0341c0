// Memory handed to the application: through the data source manager's memory entry points when
// the application gave them with DAT_ENTRYPOINT, else movable global memory.
#pragma once

#include "twain/twain.h"

void SetEntryPoint(const TW_ENTRYPOINT* entryPoint);
// A copy of the stored entry point (all zero when none is stored).
TW_ENTRYPOINT GetEntryPoint();
TW_HANDLE DSMAlloc(TW_UINT32 size);
void DSMFree(TW_HANDLE handle);
TW_MEMREF DSMLock(TW_HANDLE handle);
void DSMUnlock(TW_HANDLE handle);
TW_HANDLE DSMReAlloc(TW_HANDLE handle, TW_UINT32 newSize, TW_UINT32 oldSize);
// The allocated size of a handle from DSMAlloc or from the application, 0 when it is unknown.
// The readers of application memory bound every read by it.
size_t DSMSize(TW_HANDLE handle);
// The size of a block whose size the memory cannot tell (a manager whose memory is plain heap
// memory): noted by DSMAlloc for its own blocks, and for a block the application describes.
void DSMNoteSize(TW_HANDLE handle, size_t size);
void DSMForgetSize(TW_HANDLE handle);
// The manager's memory entry points hand out plain heap memory: a handle is its memory.
bool DSMIsHeapMemory();
