#include "host_files.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "win32/root.h"

namespace jpegdecode {

FILE* OpenHostFile(const char* windowsPath, const char* mode) noexcept {
  try {
    std::filesystem::path host = win32::MapUserPath(std::string_view(windowsPath));
    return std::fopen(host.c_str(), mode);
  } catch (...) {
    return nullptr;
  }
}

void DeleteHostFile(const char* windowsPath) noexcept {
  try {
    std::error_code ignored;
    std::filesystem::remove(win32::MapUserPath(std::string_view(windowsPath)), ignored);
  } catch (...) {
  }
}

}  // namespace jpegdecode
