// ShellExecute: recorded, then handed to the installed program starter, if any.
#include <filesystem>
#include <mutex>

#include "afx/shellapi.h"
#include "win32/root.h"

namespace {

struct Shell {
  std::mutex m;
  std::vector<afx::ShellRequest> requests;
  afx::ShellStarter starter = nullptr;
};
Shell& S() {
  static Shell* s = new Shell;
  return *s;
}

HINSTANCE Result(int code) { return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(code)); }

}  // namespace

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show) {
  afx::ShellStarter starter = nullptr;
  {
    std::lock_guard<std::mutex> g(S().m);
    S().requests.push_back(afx::ShellRequest{verb != nullptr ? verb : "", file != nullptr ? file : "",
                                             parameters != nullptr ? parameters : "", folder != nullptr ? folder : "",
                                             show});
    starter = S().starter;
  }
  if (starter != nullptr) return starter(owner, verb, file, parameters, folder, show);
  if (file == nullptr || file[0] == 0) return Result(SE_ERR_FNF);
  std::error_code ec;
  return Result(std::filesystem::exists(win32::MapPath(std::string_view(file)), ec) ? 42 : SE_ERR_FNF);
}

namespace afx {

std::vector<ShellRequest> ShellRequests() {
  std::lock_guard<std::mutex> g(S().m);
  return S().requests;
}

void ClearShellRequests() {
  std::lock_guard<std::mutex> g(S().m);
  S().requests.clear();
}

void SetShellStarter(ShellStarter starter) {
  std::lock_guard<std::mutex> g(S().m);
  S().starter = starter;
}

}  // namespace afx
