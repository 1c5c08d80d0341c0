// The application object of quenta: at load it creates and initialises the one data source,
// chooses the user-interface language and its resource library, and starts the trace log; at
// unload it takes all of that down again.
#pragma once

#include <string>

#include "afx/afxapp.h"
#include "win32/modules.h"

class CPelmo4700DataSource;

// The one data source of the process; null before InitInstance and after ExitInstance.
extern CPelmo4700DataSource* g_pDataSource;

// The library's own string table, version and resources.
const win32::ModuleResources& QuentaResources();

class CPelmo4700DSApp : public CWinApp {
 public:
  CPelmo4700DSApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

  // The language abbreviation to use: a "Language" value of at most three ASCII letters under
  // HKEY_CURRENT_USER\Software\PELMO, else the user's interface language; empty when neither
  // gives one.
  static bool SelectLanguageName(std::string* abbreviation);
  void SelectLanguage();
  // Loads "PelmoRes<abbreviation>.dll" beside the library at `libraryPath` (a Windows or host
  // path) when it exists, and makes it the resource module.
  void LoadResourceLibrary(const std::string& libraryPath, const std::string& abbreviation);
  HMODULE GetLanguageLibrary() const { return m_hLanguageLibrary; }

 private:
  HMODULE m_hLanguageLibrary = nullptr;
};
