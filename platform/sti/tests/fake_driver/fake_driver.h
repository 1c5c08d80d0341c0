// What the fake still-image driver records and how the tests script it. The driver module
// exports "GetFakeDriverLog", which returns its one log.
#pragma once

#include "sti/sti.h"

inline constexpr CLSID kFakeDriverClass = com::Guid("{6A0F3B1C-2D4E-4F50-8172-93A4B5C6D7E8}");

struct FakeDriverLog {
  // Scripted answers.
  HRESULT initializeResult = S_OK;
  HRESULT lockResult = S_OK;
  HRESULT unlockResult = S_OK;
  HRESULT escapeResult = S_OK;
  // Reported by objects whose "MatchingDeviceId" does not contain "&mi_01"; those report 1.
  DWORD genericCaps = STI_GENCAP_NOTIFICATIONS | STI_GENCAP_WIA;
  // What the driver saw.
  int liveObjects = 0;
  int initializeCalls = 0;
  int lockCalls = 0;
  int unlockCalls = 0;
  DWORD stiVersion = 0;
  DWORD openMode = 0;
  WCHAR portName[MAX_PATH] = {};
  WCHAR matchingDeviceId[MAX_PATH] = {};
  HRESULT smallBufferResult = S_OK;  // GetMyDevicePortName into 4 characters
  WCHAR smallBuffer[4] = {};
  STI_RAW_CONTROL_CODE escapeCode = 0;
  DWORD escapeInSize = 0;
  DWORD escapeOutSize = 0;
};

using FakeDriverLogFunc = FakeDriverLog* (*)();
