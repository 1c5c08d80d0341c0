// Modules and their resources. LoadLibrary finds a module only in the module folders of the build
// or the installation (never the current directory) and opens it with dlopen; GetProcAddress is
// dlsym. Stand-in modules of the platform can be registered in-process under a name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

// A bare name ("Foo.dll", "Foo", "quenta.ds") is looked for in each folder of ModuleSearchPath()
// in turn, case-insensitively, as the file "Foo.dll" itself, then "libFoo.so", then "Foo.so"
// (the last extension, whatever it is, gives way to the host's naming; a name without one is
// taken as "Foo.dll", as Windows does). A name with a folder part is a path (mapped with MapPath)
// and is looked for only in that folder, under the same three names. A registered built-in
// module answers to its bare name and to its name in the Windows or System folder.
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryW(LPCWSTR name);
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002u
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008u
HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// nullptr is the program itself. A name finds a loaded module only (its count is not raised); the
// program answers to its file name, a ".exe" in the name giving way to the host's file name.
HMODULE GetModuleHandleA(LPCSTR name);
HMODULE GetModuleHandleW(LPCWSTR name);
// The Windows form of the module's path ("C:\Windows\System32\x.dll") when it lies under the
// system root, else its host path; a built-in module is named in the System folder. A result that
// does not fit is cut to size - 1 characters and ERROR_INSUFFICIENT_BUFFER is set.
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

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

// Version information of a module file.
#define VS_FFI_SIGNATURE 0xFEEF04BDu
#define VS_FFI_STRUCVERSION 0x00010000u
#define VOS_NT_WINDOWS32 0x00040004u
#define VFT_DLL 0x00000002u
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
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);
// The file is a module name or path as LoadLibrary takes it, or the path GetModuleFileName gave.
// A file that carries a version section (PELMO_PROGRAM_VERSION, below) answers from it without
// being loaded, running or not; otherwise a loaded module answers from its resources, and another
// module file is loaded just to read them. The block
// is self-contained: VerQueryValue works on any copy of it.
DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle);
DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR file, DWORD handle, DWORD size, LPVOID data);
BOOL GetFileVersionInfoW(LPCWSTR file, DWORD handle, DWORD size, LPVOID data);
// Sub-blocks "\" (VS_FIXEDFILEINFO), "\VarFileInfo\Translation" (language and code page words),
// "\StringFileInfo\<lang><cp>\<Name>".
// The length is in bytes for "\" and the translation, in characters with the NUL for texts.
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
  const char* name = nullptr;  // a resource named by text ("DRIVERSU") instead of a number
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
// The signature of a shared library's exported "PelmoModuleResources":
//   extern "C" PELMO_EXPORT const win32::ModuleResources* PelmoModuleResources();
using ModuleResourcesFunction = const ModuleResources* (*)();
// Registered resources take the place of the module's own (nullptr removes them again). Any
// module handle can carry them, the program's (GetModuleHandle(nullptr)) included.
void RegisterModuleResources(HMODULE module, const ModuleResources* resources);
const ModuleResources* GetModuleResources(HMODULE module);

// A program's version block, carried in a section of its own program file so that it can be read
// without running the program. The text is lines "<Field> <value>":
//   PELMOVER 1                      (first line, always)
//   Language 0409                   (hexadecimal; CodePage the same, e.g. 04B0)
//   FileVersion 2.0.1.0             (four decimal numbers of 16 bits; ProductVersion the same)
//   String ProductName=Scan Demo    (any number, UTF-8)
// A program states it once, at namespace scope of one of its sources:
//   PELMO_PROGRAM_VERSION("PELMOVER 1\nLanguage 0409\n...");
#define PELMO_VERSION_SECTION ".pelmo.version"
#define PELMO_PROGRAM_VERSION(text)                                                                    \
  extern "C" __attribute__((section(PELMO_VERSION_SECTION), used)) const char pelmo_program_version[] = \
      text
// At most this many bytes of version text are read.
constexpr size_t kMaxVersionText = 16384;
// Reads the named section of an ELF file through `read` (offset, buffer, count; false when it
// cannot give all the bytes), of a file of `fileSize` bytes; false when the file is no ELF file of
// this machine's kind, lacks the section, or the section is larger than `maxSize`. Every offset and
// count is checked against the file size, so a damaged file gives false, never a wild read.
bool ReadElfSection(const std::function<bool(uint64_t, void*, size_t)>& read, uint64_t fileSize,
                    const char* name, size_t maxSize, std::string* bytes);
// Parses the version text; false when it is not one (wrong first line, a bad number, an unknown
// field). The text may end with NULs.
bool ParseVersionText(std::string_view text, VersionInfo* version);

// An in-process stand-in module: LoadLibrary of its name returns it, GetProcAddress finds its
// functions. The name is compared case-insensitively, with or without ".dll".
HMODULE RegisterBuiltinModule(const std::string& name, const std::map<std::string, FARPROC>& exports,
                              const ModuleResources* resources = nullptr);
void UnregisterBuiltinModule(const std::string& name);

// A shared library that the host's own loader opened (a TWAIN data source that a data source
// manager loads with dlopen) makes itself known by its file, so that GetModuleFileName, its
// resources and its version answer for it. The entry takes no reference of its own: the library
// unloads when its loader lets it go, and forgets itself on the way (ForgetLoadedModule). A later
// LoadLibrary of the same file takes over the entry with a reference of its own.
HMODULE AdoptLoadedModule(const std::string& utf8Path, const ModuleResources* resources);
void ForgetLoadedModule(HMODULE module);

// An exported function as its real type: GetProcAddress(...) gives a FARPROC, and a direct cast to
// another function type draws -Wcast-function-type; the cast through void* does not.
template <class F>
F ProcAs(FARPROC proc) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

// The folders searched by LoadLibrary: $PELMO_MODULE_PATH (colon-separated), then the folder of
// the running program's modules in the build, then the modules of an installation (lib/pelmo/
// modules beside the platform libraries), then <root>/drives/c/Windows/System32. Only
// absolute folders count: an empty or relative entry (which would mean the current directory)
// is skipped. SetModuleSearchPath replaces the list (tests); an empty list restores the default.
std::vector<std::string> ModuleSearchPath();
void SetModuleSearchPath(const std::vector<std::string>& folders);

}  // namespace win32
