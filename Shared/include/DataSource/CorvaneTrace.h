// The trace log of the data source, one per process, and the names of TWAIN codes for the log and
// for messages.
#pragma once

#include <cstdarg>
#include <string>

#include "twain/twain.h"

// Switches tracing on when the DWORD values "DEBUG" or "DEBUGTIMING" under
// HKEY_CURRENT_USER\SOFTWARE\<keyName> are non-zero; the log is <temp>\<fileName>, started anew,
// and its path is stored in the value <valueName>.
void DebugTraceInit(const char* fileName, const char* keyName, const char* valueName);
void DebugTraceTerm();
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceV(const char* format, va_list args);
// The elapsed-time prefix " hh:mm:ss:mmm ".
void DebugTraceTime();
void DebugTraceWrite(const char* text);
// Tracing is on: text lines are written. Callers test this before they format anything.
bool IsDebugTraceOn();
// Callers put elapsed-time prefixes before their lines.
bool IsDebugTimingOn();
// The log file's path while tracing is on, else empty.
std::string GetDebugTracePath();

// Names of TWAIN codes, from the module's string table or the built-in table.
std::string LoadTWAINString(HMODULE module, TW_UINT32 id);
std::string GetReturnCodeText(HMODULE module, TW_UINT32 returnCode);
std::string GetConditionCodeText(HMODULE module, TW_UINT32 conditionCode);
std::string GetDGText(HMODULE module, TW_UINT32 dg);
std::string GetDATText(HMODULE module, TW_UINT32 dat);
std::string GetMSGText(HMODULE module, TW_UINT32 msg);
std::string GetCapabilityText(HMODULE module, TW_UINT32 capability);
std::string GetPixelTypeText(HMODULE module, TW_UINT32 pixelType);
std::string GetCompressionText(HMODULE module, TW_UINT32 compression);
std::string GetFileFormatText(HMODULE module, TW_UINT32 fileFormat);
std::string GetTripletText(HMODULE module, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg);
std::string GetOperationText(HMODULE module, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg, TW_UINT32 capability);
std::string FormatTWAINError(HMODULE module, TW_INT32 returnCode, TW_UINT32 dg, TW_UINT32 dat, TW_UINT32 msg,
                             TW_UINT32 conditionCode, TW_UINT32 capability);
TW_UINT16 GetSamplesPerPixel(TW_UINT32 pixelType);
