// The description file "Delvins.INI" beside the program, and the three folders its values name
// through their leading macros.
#pragma once

#include <string>
#include <vector>

class CSetupIni {
 public:
  // The program's folder (ProgramFolderOf its module path), the Windows folder and the system
  // folder, each followed by a backslash.
  void Init();
  // The same with the program's folder given (tests, where the program is the test runner).
  void Init(const std::string& programFolder);
  bool Ready() const { return m_bReady; }
  void Reset() { *this = CSetupIni(); }

  // The value of [section] key in "Delvins.INI", empty when missing, with its leading macro
  // (SETUP_DIR, WIN_DIR, SYS_DIR, INF_DIR, IOSUBSYS_DIR) expanded.
  std::string GetString(const std::string& section, const std::string& key) const;
  // The entries ("key=value") of a section of any INI-style file; empty when the section is
  // missing or does not fit the largest buffer.
  std::vector<std::string> GetSection(const std::string& section, const std::string& file) const;
  // The value with its leading macro expanded.
  std::string Expand(const std::string& value) const;

  const std::string& ProgramFolder() const { return m_ProgramDir; }
  std::string IniPath() const { return m_ProgramDir + "Delvins.INI"; }

 private:
  bool m_bReady = false;
  std::string m_ProgramDir;
  std::string m_WindowsDir;
  std::string m_SystemDir;
};

// The folder of a module path up to its last separator ('\\' or '/', so also a host path),
// followed by a backslash; empty when the path has no separator.
std::string ProgramFolderOf(const std::string& modulePath);

// The program's one description file.
CSetupIni& SetupIni();
