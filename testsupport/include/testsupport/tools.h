// Outside tools in tests: a command line run through the shell, its standard output and status.
#pragma once

#include <set>
#include <string>

namespace pelmo::test {

struct ToolRun {
  int status = -1;     // the exit status; -1 when the command did not run or was killed
  std::string output;  // its standard output, byte for byte
};

// Runs a shell command line and collects its standard output.
ToolRun RunCommand(const std::string& command);

// The standard output of a command line with its trailing white space removed.
std::string RunTool(const std::string& command);

// A word for the shell that stands for the text exactly: 'text', with quotes inside escaped.
std::string ShellQuote(const std::string& text);

// The names a shared library exports (`nm -D --defined-only`, with the nm given); false when nm
// fails.
bool ExportedSymbols(const std::string& nm, const std::string& library, std::set<std::string>* symbols);

}  // namespace pelmo::test
