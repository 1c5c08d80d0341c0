// Shared between the module loader and the resource functions.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win32/modules.h"

namespace win32::detail {

// Calls `use` with the resources of a module file named as LoadLibrary takes it (UTF-8) or by a
// loaded module's path: a loaded module's own, else those of the file, loaded just for this.
// Returns false and sets *error when no such module can be found or loaded.
bool WithFileResources(const std::string& utf8File, const std::function<void(const ModuleResources*)>& use,
                       DWORD* error);

// The host folders modules come from: the module search path and the folders of the modules
// loaded from files. A path from the program's data may name files there (read only).
std::vector<std::string> ModuleFolders();

}  // namespace win32::detail
