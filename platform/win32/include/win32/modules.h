// Modules and their resources. LoadLibrary finds a module only in the module folders of the build
// or the installation (never the current directory) and opens it with dlopen; GetProcAddress is
// dlsym. Stand-in modules of the platform can be registered in-process under a name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "win32/types.h"

HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// nullptr is the program itself.
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

// Resources. A string id's text; the size is in characters, the result the length copied
// (a size of 0 with the W form returns a read-only pointer to the text in *buffer, as Windows).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// Typed resources (dialogs, menus, bitmaps ...), found by type and id.
constexpr uintptr_t MAKEINTRESOURCE_VALUE(uint16_t id) { return id; }
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<uintptr_t>(p) >> 16) == 0)
#define RT_CURSOR 1
#define RT_BITMAP 2
#define RT_ICON 3
#define RT_MENU 4
#define RT_DIALOG 5
#define RT_STRING 6
#define RT_ACCELERATOR 9
#define RT_RCDATA 10
#define RT_VERSION 16
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Version information of a module file.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature;
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;
  DWORD dwFileVersionLS;
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
// Sub-blocks "\" (VS_FIXEDFILEINFO), "\VarFileInfo\Translation" (language and code page words),
// "\StringFileInfo\<lang><cp>\<Name>".
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* value, PUINT length);
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* value, PUINT length);

namespace win32 {

// A module's resources as C++ tables. A shared library publishes them through the exported
// function "PelmoModuleResources" (returning const ModuleResources*); code linked into a program
// registers them with RegisterModuleResources. A language module replaces them for its user.
struct ResourceEntry {
  uintptr_t type;     // RT_* number
  uintptr_t id;       // resource id
  const void* data;   // the layer that owns the type knows what it points to
  size_t size;
};
struct StringEntry {
  UINT id;
  const char16_t* text;
};
struct VersionInfo {
  WORD language;   // e.g. 0x0409
  WORD codePage;   // e.g. 1200 or 1252
  DWORD fileVersionMS, fileVersionLS, productVersionMS, productVersionLS;
  std::vector<std::pair<std::u16string, std::u16string>> strings;  // "FileVersion", "ProductName" ...
};
struct ModuleResources {
  std::vector<StringEntry> strings;
  std::vector<ResourceEntry> entries;
  const VersionInfo* version = nullptr;
};
void RegisterModuleResources(HMODULE module, const ModuleResources* resources);
const ModuleResources* GetModuleResources(HMODULE module);

// An in-process stand-in module: LoadLibrary of its name returns it, GetProcAddress finds its
// functions. The name is compared case-insensitively, with or without ".dll".
HMODULE RegisterBuiltinModule(const std::string& name, const std::map<std::string, FARPROC>& exports,
                              const ModuleResources* resources = nullptr);
void UnregisterBuiltinModule(const std::string& name);

// The folders searched by LoadLibrary: $PELMO_MODULE_PATH (colon-separated), then the folder of
// the running program's modules in the build, then <root>/drives/c/Windows/System32.
std::vector<std::string> ModuleSearchPath();
void SetModuleSearchPath(const std::vector<std::string>& folders);

}  // namespace win32
