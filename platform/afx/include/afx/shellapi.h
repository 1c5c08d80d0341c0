// The shell's ShellExecute. Every request is recorded (afx::ShellRequests) for tests. A program
// starter may be installed to carry requests out (the installation tools' platform layer installs
// one that starts programs); without one nothing is started: the result is above 32 when the file
// exists (paths mapped as files are), else SE_ERR_FNF.
#pragma once

#include <string>
#include <vector>

#include "afx/winuser.h"

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_NOASSOC 31

HINSTANCE ShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);

namespace afx {

struct ShellRequest {
  std::string verb;  // empty for a null verb
  std::string file;
  std::string parameters;
  std::string folder;
  INT show;
};
std::vector<ShellRequest> ShellRequests();
void ClearShellRequests();

// Carries out the requests after they are recorded; null: nothing is started.
using ShellStarter = HINSTANCE (*)(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, INT show);
void SetShellStarter(ShellStarter starter);

}  // namespace afx
