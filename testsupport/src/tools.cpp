#include "testsupport/tools.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <sstream>

namespace pelmo::test {

ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string RunTool(const std::string& command) {
  std::string output = RunCommand(command).output;
  while (!output.empty() && std::isspace(static_cast<unsigned char>(output.back()))) output.pop_back();
  return output;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

bool ExportedSymbols(const std::string& nm, const std::string& library, std::set<std::string>* symbols) {
  const ToolRun run = RunCommand(nm + " -D --defined-only " + ShellQuote(library));
  if (run.status != 0) return false;
  std::istringstream lines(run.output);
  for (std::string text; std::getline(lines, text);) {
    while (!text.empty() && text.back() == '\r') text.pop_back();
    const size_t space = text.find_last_of(' ');
    symbols->insert(space == std::string::npos ? text : text.substr(space + 1));
  }
  return true;
}

}  // namespace pelmo::test
