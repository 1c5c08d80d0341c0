// The library quenta: its one export DS_Entry, its application object, and the class library's
// attach and detach, which run when the library is loaded and unloaded however that happens (a
// data source manager's dlopen or the platform's LoadLibrary).
#include <dlfcn.h>
#include <stdlib.h>

#include <climits>
#include <string>

#include "Pelmo4700DSApp.h"
#include "Pelmo4700DataSource.h"

namespace {

CPelmo4700DSApp theApp;

// After the application object: the library finds its own file, makes itself known to the
// module layer (with its string table and version) and runs the class library's attach.
class CModuleAttach {
 public:
  CModuleAttach() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnFile), &info) == 0 || info.dli_fname == nullptr) return;
    char path[PATH_MAX] = {};
    if (realpath(info.dli_fname, path) == nullptr) return;
    m_hModule = win32::AdoptLoadedModule(path, &QuentaResources());
    if (m_hModule != nullptr) m_bAttached = AfxDllProcessAttach(m_hModule) != FALSE;
  }
  ~CModuleAttach() {
    if (m_bAttached) AfxDllProcessDetach();
    if (m_hModule != nullptr) win32::ForgetLoadedModule(m_hModule);
  }
  static void OwnFile() {}

 private:
  HMODULE m_hModule = nullptr;
  bool m_bAttached = false;
};

CModuleAttach theAttach;

}  // namespace

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                                                      TW_UINT16 msg, TW_MEMREF data) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (g_pDataSource == nullptr) return TWRC_FAILURE;
  return g_pDataSource->DSEntry(origin, dg, dat, msg, data);
}
