// Reads files the tools write with Python's standard parsers, as any other program would.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace utilities::test {

// Runs a Python 3 program with the arguments and returns what it printed; nullopt (and a test
// failure) when python3 cannot run it or it fails.
std::optional<std::string> RunPython(const std::string& program, const std::vector<std::string>& arguments);

// The sections of an ini file as configparser reads it with interpolation off: section ->
// option -> value (options in lower case, as configparser keeps them). Bytes are kept as they are.
using IniFile = std::map<std::string, std::map<std::string, std::string>>;
std::optional<IniFile> ReadIniWithPython(const std::filesystem::path& file);

// The records of each CSV file as Python's csv module reads them; one entry per file.
using CsvFile = std::vector<std::vector<std::string>>;
std::optional<std::vector<CsvFile>> ReadCsvWithPython(const std::vector<std::filesystem::path>& files);

}  // namespace utilities::test
