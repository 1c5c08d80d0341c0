// The COM library: per-thread initialisation, task memory, and activation of in-process servers
// through HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 (the module's name, loaded with the Win32
// layer's LoadLibrary, then its "DllGetClassObject").
#pragma once

#include <string>

#include "com/guid.h"
#include "com/unknown.h"
#include "win32/types.h"

#define COINIT_MULTITHREADED 0x0u
#define COINIT_APARTMENTTHREADED 0x2u
#define COINIT_DISABLE_OLE1DDE 0x4u
#define COINIT_SPEED_OVER_MEMORY 0x8u

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_REMOTE_SERVER 0x10u
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

#define RPC_E_CHANGED_MODE MAKE_HRESULT_VALUE(0x80010106u)

// S_OK for the thread's first initialisation, S_FALSE for each further one (each needs its
// CoUninitialize); RPC_E_CHANGED_MODE when the thread is already in the other concurrency model.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// The thread's last CoUninitialize also frees the servers that say they can be unloaded.
void CoUninitialize();

// Task memory: plain heap blocks that any module of the process may free.
LPVOID CoTaskMemAlloc(SIZE_T bytes);
LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T bytes);
void CoTaskMemFree(LPVOID block);

// Activation. Both need CoInitialize(Ex) on the calling thread (CO_E_NOTINITIALIZED otherwise) and
// the in-process server context; REGDB_E_CLASSNOTREG when the class has no InprocServer32 key,
// CO_E_DLLNOTFOUND when its module does not load, CO_E_ERRORINDLL when it lacks
// "DllGetClassObject"; otherwise the server's own result.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* object);
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);
// Frees every loaded server whose DllCanUnloadNow returns S_OK.
void CoFreeUnusedLibraries();

// Handing an interface to another thread. The platform makes no proxies: every in-process object
// is called directly from any thread, as an object registered with ThreadingModel "Both" is. The
// stream carries the interface with a reference of its own; CoGetInterfaceAndReleaseStream, on a
// thread that initialised COM, asks the object for the interface wanted, drops the stream's
// reference and releases the stream (also when it fails).
struct IStream;
HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, LPUNKNOWN object, IStream** stream);
HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID iid, LPVOID* object);

namespace com {

// The same activation without the per-thread initialisation check, for the platform's own
// services (the Still Image service loads its drivers this way).
HRESULT GetClassObjectFromRegistry(REFCLSID clsid, REFIID iid, void** object);
HRESULT CreateInstanceFromRegistry(REFCLSID clsid, IUnknown* outer, REFIID iid, void** object);

// The module name registered for a class ("" when none).
std::u16string InprocServerOf(REFCLSID clsid);
// Writes HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 = module (and "ThreadingModel" when given);
// what a server's DllRegisterServer does.
HRESULT RegisterInprocServer(REFCLSID clsid, const std::u16string& module,
                             const std::u16string& threadingModel = u"", const std::u16string& description = u"");
HRESULT UnregisterInprocServer(REFCLSID clsid);

// Whether the calling thread has initialised COM (and not uninitialised it again).
bool ThreadInitialized();

// Number of server modules held loaded by activation in this process.
size_t LoadedServerCount();

// Makes `count` task-memory and BSTR allocations of this module fail after the next `after` ones
// succeeded, for out-of-memory tests.
void FailNextAllocations(int count, int after = 0);
// True (and one failure used up) when an injected failure is due.
bool ConsumeInjectedFailure();

}  // namespace com
