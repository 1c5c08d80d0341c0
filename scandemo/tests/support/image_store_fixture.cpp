#include "image_store_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace scandemo::test {

namespace fs = std::filesystem;

namespace {

bool SetImmutable(const fs::path& folder, bool on) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

}  // namespace

FolderLock::FolderLock(const std::string& windowsPath) : path_(windowsPath) {
  const fs::path host = win32::MapPath(std::string_view(windowsPath));
  if (geteuid() == 0) {
    immutable_ = locked_ = SetImmutable(host, true);
  } else {
    locked_ = chmod(host.c_str(), 0555) == 0;
  }
}

FolderLock::~FolderLock() {
  if (!locked_) return;
  const fs::path host = win32::MapPath(std::string_view(path_));
  if (immutable_)
    SetImmutable(host, false);
  else
    chmod(host.c_str(), 0755);
}

void ImageStoreTest::SetUp() {
  ScanDemoTest::SetUp();
  fs::create_directories(Host("C:\\ProgramData\\Orvit\\ScanDemo"));
  ASSERT_TRUE(lng_.Create(owner_, "English", 0x10000));
  ASSERT_TRUE(store_.Open(&lng_, owner_, kProgramFolder, kSettingsFile));
  ASSERT_TRUE(fs::is_directory(Host(kImages)));
}

std::string ImageStoreTest::Numbered(const std::string& folder, int number, const std::string& extension) {
  char name[32];
  std::snprintf(name, sizeof name, "%08d.%s", number, extension.c_str());
  return folder + "\\" + name;
}

void ImageStoreTest::MakeImage(const std::string& folder, int number, const std::string& extension,
                               const std::string& tag, bool withResult) {
  WriteFile(Numbered(folder, number, extension), "image " + tag);
  if (withResult)
    WriteFile(Numbered(folder, number, "INI"),
              "[Image]\r\nName=" + tag + "\r\nSize=" + std::to_string(number) + "\r\n");
}

std::vector<std::string> ImageStoreTest::Order() {
  std::vector<std::string> out;
  for (int i = 0; i < store_.GetCount(); ++i) {
    char path[MAX_PATH];
    const std::string bytes = store_.GetImage(i, path, nullptr, nullptr) ? ReadFile(path) : "";
    out.push_back(bytes.rfind("image ", 0) == 0 ? bytes.substr(6) : "?");
  }
  return out;
}

std::vector<std::string> ImageStoreTest::Names() {
  std::vector<std::string> out;
  for (int i = 0; i < store_.GetCount(); ++i) {
    char path[MAX_PATH], name[31];
    out.push_back(store_.GetImage(i, path, name, nullptr) ? name : "?");
  }
  return out;
}

std::vector<std::string> ImageStoreTest::Entries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(Host(folder))) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

int ImageStoreTest::Reopen() {
  afx::sim::ClearMessageBoxes();
  return store_.OpenDocument(owner_, 0);
}

}  // namespace scandemo::test
