// The image store's test fixture: the program's folder with an English language manager and a
// store opened there on document 1, builders of numbered image files (each file holds "image
// <tag>", its result file names the same tag), readers of the document's order, and a folder
// lock that makes every change inside a folder fail (a read-only folder).
#pragma once

#include <string>
#include <vector>

#include "ImageStore.h"
#include "WynLng.h"
#include "scandemo_fixture.h"

namespace scandemo::test {

constexpr const char* kImages = "C:\\Orvit\\ZYX Demo\\Images";
constexpr const char* kDocument = "C:\\Orvit\\ZYX Demo\\Images\\00000001";
constexpr const char* kSettingsFile = "C:\\ProgramData\\Orvit\\ScanDemo\\ZYXDemo.ini";

// Makes a folder refuse every change of its entries while the object lives: read-only for a
// user, immutable for root (whom file modes do not stop). `locked()` is false when the system
// offers neither.
class FolderLock {
 public:
  explicit FolderLock(const std::string& windowsPath);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool locked() const { return locked_; }

 private:
  std::string path_;
  bool locked_ = false;
  bool immutable_ = false;
};

class ImageStoreTest : public ScanDemoTest {
 protected:
  void SetUp() override;

  // "<folder>\<number in eight digits>.<extension>".
  static std::string Numbered(const std::string& folder, int number, const std::string& extension);
  // An image file holding "image <tag>" and, when asked, its result file naming the tag.
  static void MakeImage(const std::string& folder, int number, const std::string& extension, const std::string& tag,
                        bool withResult = true);
  // The tags of the document's images in the store's order ("?" for an unreadable one).
  std::vector<std::string> Order();
  // The [Image] Name of each image's result file, in the store's order.
  std::vector<std::string> Names();
  // The names of the document folder's entries, sorted.
  static std::vector<std::string> Entries(const std::string& folder = kDocument);
  // Opens document 1 again, as the next start of the program would.
  int Reopen();

  CWynLng lng_;
  CImageStore store_;
};

}  // namespace scandemo::test
