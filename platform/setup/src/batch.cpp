// The batch runner: a strict reader of the few batch commands programs of the root write, and
// their execution through the root's file functions and clock, with loops bounded in time.
#include "setup/batch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"
#include "win32/time.h"

namespace setup::batch {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsLabel(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
  });
}

// The next word (up to a blank) of `rest`, which then holds what follows it.
std::string_view TakeWord(std::string_view& rest) {
  rest = Trim(rest);
  const size_t end = std::min(rest.find_first_of(kBlanks), rest.size());
  std::string_view word = rest.substr(0, end);
  rest = rest.substr(end);
  return word;
}

// A path in double quotes at the start of `rest`; false when there is none.
bool TakeQuoted(std::string_view& rest, std::string& path) {
  rest = Trim(rest);
  if (rest.size() < 2 || rest[0] != '"') return false;
  const size_t close = rest.find('"', 1);
  if (close == std::string_view::npos || close == 1) return false;
  path.assign(rest.substr(1, close - 1));
  rest = rest.substr(close + 1);
  return true;
}

bool TakeLabel(std::string_view& rest, std::string& label) {
  std::string_view word = TakeWord(rest);
  if (!word.empty() && word[0] == ':') word.remove_prefix(1);
  if (!IsLabel(word)) return false;
  label.assign(word);
  return true;
}

// One line as a command; the error text when it is none of the known ones.
std::string ParseLine(std::string_view text, Command& c) {
  if (text[0] == ':') {
    std::string_view name = text.substr(1);
    if (!IsLabel(name)) return "a label of letters, digits, '_', '-' or '.' expected";
    c.op = Op::Label;
    c.label.assign(name);
    return {};
  }
  std::string_view rest = text;
  const std::string_view word = TakeWord(rest);
  if (EqualNoCase(word, "goto")) {
    c.op = Op::Goto;
    if (!TakeLabel(rest, c.label)) return "goto needs a label";
  } else if (EqualNoCase(word, "del") || EqualNoCase(word, "cd") || EqualNoCase(word, "rmdir")) {
    c.op = EqualNoCase(word, "del") ? Op::Del : EqualNoCase(word, "cd") ? Op::Cd : Op::Rmdir;
    if (!TakeQuoted(rest, c.path)) return std::string(word) + " needs one path in double quotes";
  } else if (EqualNoCase(word, "if")) {
    c.op = Op::IfExistGoto;
    if (!EqualNoCase(TakeWord(rest), "exist")) return "only \"if exist\" is known";
    if (!TakeQuoted(rest, c.path)) return "if exist needs a path in double quotes";
    if (!EqualNoCase(TakeWord(rest), "goto") || !TakeLabel(rest, c.label)) return "if exist needs \"goto label\"";
  } else {
    return "unknown command";
  }
  if (!Trim(rest).empty()) return "unexpected text after the command";
  return {};
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Report(std::ostream& err, const Command& c, const std::string& what) {
  err << "line " << c.line << ": " << what << '\n';
}

void Delete(const Command& c, std::ostream& err) {
  const DWORD attributes = GetFileAttributesA(c.path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    Report(err, c, "could not find " + c.path);
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Report(err, c, c.path + " is a folder, not deleted");
  } else if (!DeleteFileA(c.path.c_str())) {
    Report(err, c, "cannot delete " + c.path + ", error " + std::to_string(GetLastError()));
  }
}

// Where a jump from `pc` goes on: its target, or the next command once loops are given up.
class Loops {
 public:
  explicit Loops(const Limits& limits) : limits_(limits) {}
  size_t Jump(const Command& c, size_t pc, std::ostream& err) {
    const size_t target = static_cast<size_t>(c.target);
    if (target > pc) return target;
    if (gaveUp_) return pc + 1;
    const uint64_t now = GetTickCount64();
    if (passes_ == 0) start_ = now;
    ++passes_;
    // The count of passes bounds the loop even on a clock that does not move.
    const uint64_t maxPasses = limits_.giveUpMs / std::max<uint32_t>(limits_.pauseMs, 1) + 1;
    if (now - start_ >= limits_.giveUpMs || passes_ > maxPasses) {
      gaveUp_ = true;
      Report(err, c, "gave up waiting after " + std::to_string((now - start_) / 1000) + " s");
      return pc + 1;
    }
    Sleep(limits_.pauseMs);
    return target;
  }
  bool GaveUp() const { return gaveUp_; }

 private:
  const Limits limits_;
  uint64_t start_ = 0;
  uint64_t passes_ = 0;
  bool gaveUp_ = false;
};

}  // namespace

Parsed Parse(std::string_view text) {
  Parsed out;
  if (text.size() > kMaxBatchSize) {
    out.error = "the file is larger than " + std::to_string(kMaxBatchSize) + " bytes";
    return out;
  }
  int number = 0;
  while (!text.empty()) {
    const size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty()) continue;
    if (std::any_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 && ch != '\t'; })) {
      out.error = "line " + std::to_string(number) + ": a control character";
      return out;
    }
    Command c;
    c.line = number;
    if (std::string error = ParseLine(line, c); !error.empty()) {
      out.error = "line " + std::to_string(number) + ": " + error;
      return out;
    }
    out.script.commands.push_back(std::move(c));
  }
  std::vector<Command>& commands = out.script.commands;
  for (Command& c : commands) {
    if (c.op != Op::Goto && c.op != Op::IfExistGoto) continue;
    auto label = std::find_if(commands.begin(), commands.end(),
                              [&](const Command& l) { return l.op == Op::Label && EqualNoCase(l.label, c.label); });
    if (label == commands.end()) {
      out.error = "line " + std::to_string(c.line) + ": no label " + c.label;
      return out;
    }
    c.target = static_cast<int>(label - commands.begin());
  }
  out.ok = true;
  return out;
}

int Run(const Script& script, std::ostream& err, const Limits& limits) {
  Loops loops(limits);
  size_t pc = 0;
  const std::vector<Command>& commands = script.commands;
  while (pc < commands.size()) {
    const Command& c = commands[pc];
    switch (c.op) {
      case Op::Label:
        ++pc;
        break;
      case Op::Goto:
        pc = loops.Jump(c, pc, err);
        break;
      case Op::IfExistGoto:
        pc = Exists(c.path) ? loops.Jump(c, pc, err) : pc + 1;
        break;
      case Op::Del:
        Delete(c, err);
        ++pc;
        break;
      case Op::Cd:
        if (!SetCurrentDirectoryA(c.path.c_str())) Report(err, c, "cannot change to " + c.path);
        ++pc;
        break;
      case Op::Rmdir:
        if (!RemoveDirectoryA(c.path.c_str()))
          Report(err, c, "cannot remove " + c.path + ", error " + std::to_string(GetLastError()));
        ++pc;
        break;
    }
  }
  return loops.GaveUp() ? kGaveUp : kDone;
}

int RunFile(const std::string& path, std::ostream& err, const Limits& limits) {
  std::ifstream in(win32::MapUserPath(std::string_view(path)), std::ios::binary);
  if (!in) {
    err << "cannot read " << path << '\n';
    return kUnreadable;
  }
  std::string text(kMaxBatchSize + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  const Parsed parsed = Parse(text);
  if (!parsed.ok) {
    err << path << ": " << parsed.error << '\n';
    return kRefused;
  }
  return Run(parsed.script, err, limits);
}

}  // namespace setup::batch
