#include "twain/dsm.h"

#include "win32/modules.h"

namespace twain {

HMODULE LoadManagerModule() {
  // The module layer looks a bare module name up in the registered stand-ins and the module
  // folders only, so no file planted in the working directory can stand in for the manager.
  return LoadLibraryA(kManagerModuleName);
}

}  // namespace twain
