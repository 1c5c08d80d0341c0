// The WIA host's pages on disk as the driver delivers them: each page goes into its own BMP
// file while it arrives (a file stream per page under WIA 2.0, the callback's data as it comes
// under WIA 1.0), nothing of it stays in memory, and its line is printed the moment it is whole.
// A page is written under a temporary name and renamed into place only when complete, so a page
// cut short by a failure or a cancel leaves no file and no earlier file of that name is lost.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "wia/service.h"

namespace wiahost {

class PageFiles final : public wia::PageSink {
 public:
  // Pages go to `dir`/page-001.bmp ..., numbered after the pages earlier jobs left there; `memoryBitmaps` for WIA 1.0 callback data (a bitmap
  // without its file header), else the driver writes whole BMP files (WIA 2.0). A line per page
  // goes to `out`.
  PageFiles(std::filesystem::path dir, bool memoryBitmaps, std::ostream& out);
  ~PageFiles() override;
  PageFiles(const PageFiles&) = delete;
  PageFiles& operator=(const PageFiles&) = delete;

  HRESULT OpenPage(IStream** stream) override;
  HRESULT PageData(LONG offset, const BYTE* bytes, LONG length) override;
  void PageEnd() override;

  int Pages() const { return pages_; }
  uint64_t Bytes() const { return bytes_; }
  // The first file that could not be written, with the reason; empty when none.
  const std::string& WriteError() const { return writeError_; }

 private:
  HRESULT Begin();
  void Discard();
  std::filesystem::path PagePath(int number) const;  // the job's page `number` (from 1)

  std::filesystem::path dir_;
  bool memoryBitmaps_;
  std::ostream& out_;
  int firstFile_;  // the number of the job's first page file
  int fd_ = -1;          // the open page's temporary file
  class FileStream* stream_ = nullptr;  // WIA 2.0: the open page's stream
  uint64_t received_ = 0;  // WIA 1.0: bitmap bytes of the open page (its end offset)
  int pages_ = 0;
  uint64_t bytes_ = 0;
  std::string writeError_;
};

}  // namespace wiahost
