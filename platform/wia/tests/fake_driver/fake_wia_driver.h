// The fake WIA driver of the service's tests: its script and what it saw. The module exports
// "GetFakeWiaLog", which returns its one log.
#pragma once

#include <vector>

#include "sti/sti.h"
#include "wia/types.h"

inline constexpr CLSID kFakeWiaDriverClass = com::Guid("{4B7E9A10-2C3D-4E5F-8A9B-0C1D2E3F4A5B}");

// The bilevel test page: 64 x 8 pixels, 8 bytes per row; row r of page p holds the byte (p << 4) | r.
inline constexpr LONG kFakePageWidth = 64;
inline constexpr LONG kFakePageLines = 8;

struct FakeWiaLog {
  // Script.
  HRESULT lockResult = S_OK;
  int pages = 2;  // pages each acquisition delivers
  // What the driver saw.
  int liveObjects = 0;
  int lockCalls = 0;
  int unlockCalls = 0;
  int acquireCalls = 0;
  int writeItemPropertiesCalls = 0;
  int freeContextCalls = 0;
  int validateCalls = 0;
  HRESULT lastValidation = S_OK;
  // The horizontal resolution's change as the last validation saw it.
  WIAS_CHANGED_VALUE_INFO xres{};
  HRESULT acquireResult = S_OK;
  std::vector<HRESULT> callbackResults;  // every MiniDrvCallback / GetNextStream answer
};

using GetFakeWiaLogFunc = FakeWiaLog* (*)();
