// The hosts' page file names in an output folder that may hold earlier jobs' pages: a job's pages
// are numbered after the highest "page-NNN.<extension>" already there, and a multi-page file takes
// the first free name, so that a run never replaces (nor, on a failure, deletes) a file it did not
// write, and two jobs' pages never mix under one number.
#pragma once

#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>

namespace pelmo::hosts {

// The number of the job's first page file in `dir`: one after the highest page there, 1 when none.
inline int FirstFreePageNumber(const std::filesystem::path& dir) {
  int highest = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("page-", 0) != 0) continue;
    size_t digits = 5;
    int number = 0;
    while (digits < name.size() && digits < 5 + 9 && std::isdigit(static_cast<unsigned char>(name[digits])))
      number = number * 10 + (name[digits++] - '0');
    // "page-NNN.<extension>", not a page's temporary "page-NNN.<extension>.part"
    const bool page = digits > 5 && digits < name.size() && name[digits] == '.' &&
                      name.find('.', digits + 1) == std::string::npos;
    if (page && number > highest) highest = number;
  }
  return highest + 1;
}

// `stem` + `extension` in `dir` when free, else the first free `stem`-2, -3 ...
inline std::filesystem::path FreeFileName(const std::filesystem::path& dir, const std::string& stem,
                                          const std::string& extension) {
  std::error_code ec;
  std::filesystem::path path = dir / (stem + extension);
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000000; ++n) path = dir / (stem + "-" + std::to_string(n) + extension);
  return path;
}

}  // namespace pelmo::hosts
