#include "python_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/tools.h"

namespace utilities::test {

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

// Splits the printed text into lines of space-separated hexadecimal fields.
std::vector<std::vector<std::string>> HexLines(const std::string& printed) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(printed);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;) fields.push_back(word == "-" ? std::string() : FromHex(word));
    lines.push_back(std::move(fields));
  }
  return lines;
}

}  // namespace

std::optional<std::string> RunPython(const std::string& program, const std::vector<std::string>& arguments) {
  char scriptName[] = "/tmp/pelmo-python-XXXXXX";
  int fd = mkstemp(scriptName);
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a script file";
    return std::nullopt;
  }
  close(fd);
  std::ofstream(scriptName) << program;
  std::string command = "python3 " + pelmo::test::ShellQuote(scriptName);
  for (const std::string& argument : arguments) command += " " + pelmo::test::ShellQuote(argument);
  const pelmo::test::ToolRun run = pelmo::test::RunCommand(command);
  unlink(scriptName);
  if (run.status != 0) {
    ADD_FAILURE() << "python3 failed (" << run.status << "): " << run.output;
    return std::nullopt;
  }
  return run.output;
}

std::optional<IniFile> ReadIniWithPython(const std::filesystem::path& file) {
  // Each option prints as "<section> <option> <value>", every field in hexadecimal ("-" when
  // empty), so that any byte comes back unchanged.
  static const char kProgram[] = R"(import configparser, sys
h = lambda s: s.encode('latin-1').hex() or '-'
parser = configparser.ConfigParser(interpolation=None)
with open(sys.argv[1], encoding='latin-1') as f:
    parser.read_file(f)
for section in parser.sections():
    for option, value in parser.items(section):
        print(h(section), h(option), h(value))
)";
  std::optional<std::string> printed = RunPython(kProgram, {file.string()});
  if (!printed) return std::nullopt;
  IniFile ini;
  for (const auto& fields : HexLines(*printed)) {
    if (fields.size() != 3) {
      ADD_FAILURE() << "unexpected line from configparser";
      return std::nullopt;
    }
    ini[fields[0]][fields[1]] = fields[2];
  }
  return ini;
}

std::optional<std::vector<CsvFile>> ReadCsvWithPython(const std::vector<std::filesystem::path>& files) {
  // Each record prints as one line of its fields in hexadecimal ("-" when empty); a line "=" ends
  // each file.
  static const char kProgram[] = R"(import csv, sys
h = lambda s: s.encode('latin-1').hex() or '-'
for name in sys.argv[1:]:
    with open(name, newline='', encoding='latin-1') as f:
        for record in csv.reader(f, strict=True):
            print(' '.join(h(field) for field in record))
    print('=')
)";
  std::vector<std::string> names;
  for (const auto& file : files) names.push_back(file.string());
  std::optional<std::string> printed = RunPython(kProgram, names);
  if (!printed) return std::nullopt;
  std::vector<CsvFile> result(1);
  std::istringstream in(*printed);
  for (std::string line; std::getline(in, line);) {
    if (line == "=") {
      result.emplace_back();
      continue;
    }
    auto fields = HexLines(line + "\n");
    result.back().push_back(fields.empty() ? std::vector<std::string>() : fields.front());
  }
  result.pop_back();
  if (result.size() != files.size()) {
    ADD_FAILURE() << "csv read " << result.size() << " of " << files.size() << " files";
    return std::nullopt;
  }
  return result;
}

}  // namespace utilities::test
