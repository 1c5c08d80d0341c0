// A document folder as anyone could fill it: one file per line of the input (names made of the
// printable characters a Windows file name may hold; a first '+' makes a folder). Opening the
// document packs what it takes for images, and a move there and back follows. No image file is
// ever lost, every counted image exists, and the count stays within the store's limit.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ImageStore.h"
#include "win32/windows.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDocument = "C:\\Demo\\Images\\00000001";
constexpr size_t kMaxFiles = 64;

// The files of the folder whose names are not numbered result files: the images and the others.
size_t CountKept(const fs::path& folder) {
  size_t n = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    std::string extension = name.size() == 12 ? name.substr(9) : "";
    for (char& c : extension) c = static_cast<char>(c | 0x20);
    const bool result =
        name.size() == 12 && name[8] == '.' && name.find_first_not_of("0123456789") == 8 && extension == "ini";
    if (!result) ++n;
  }
  return n;
}

void CheckCounted(const CImageStore& store) {
  if (store.GetCount() < 0 || store.GetCount() > CImageStore::kMaxImages) std::abort();
  for (int i = 0; i < store.GetCount(); ++i) {
    char path[MAX_PATH];
    if (!store.GetImage(i, path, nullptr, nullptr) || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static win32::ScopedSystemRoot* root = new win32::ScopedSystemRoot;
  const fs::path folder = win32::MapPath(std::string_view(kDocument));
  fs::remove_all(folder);
  fs::create_directories(folder);
  SetCurrentDirectoryA("C:\\Demo");
  std::string line;
  size_t files = 0;
  for (size_t i = 0; i <= size && files < kMaxFiles; ++i) {
    if (i < size && data[i] != '\n') {
      // Printable characters a Windows file name may hold; any other byte becomes a digit.
      const char c = static_cast<char>(data[i]);
      line += data[i] < 0x20 || data[i] > 0x7e || std::string("/\\:*?\"<>|").find(c) != std::string::npos ? '0' : c;
      if (line.size() > 40) line.resize(40);
      continue;
    }
    // The first byte chooses: '+' a folder, anything else a file with the line as its bytes.
    const bool asFolder = !line.empty() && line[0] == '+';
    const std::string name = asFolder ? line.substr(1) : line;
    line.clear();
    if (name.empty() || name == "." || name == "..") continue;
    std::error_code error;
    if (asFolder)
      fs::create_directory(folder / name, error);
    else
      std::ofstream(folder / name, std::ios::binary) << name;
    ++files;
  }
  const size_t kept = CountKept(folder);
  CImageStore store;
  if (!store.Open(nullptr, nullptr, "C:\\Demo", "C:\\Demo\\ZYXDemo.ini")) std::abort();
  const int count = store.OpenDocument(nullptr, 0);
  if (count != store.GetCount() || CountKept(folder) != kept) std::abort();
  CheckCounted(store);
  if (count > 1) {
    store.MoveImage(nullptr, count - 1, 0);
    store.MoveImage(nullptr, 0, count - 1);
    if (store.GetCount() != count || CountKept(folder) != kept) std::abort();
    CheckCounted(store);
  }
  (void)root;
  return 0;
}
