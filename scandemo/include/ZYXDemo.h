// ZYXDemo, the scan demonstration program: its application object, the path of its settings file,
// and its one contact with the toolkit's info object, in which it keeps the temporary "File
// Import" image source while its view lives.
#pragma once

#include "afx/afxwin.h"

// The settings file ("ZYXDemo.ini"), fixed when the application object is made and never changed
// afterwards: "<common application data>\Orvit\ScanDemo\ZYXDemo.ini", or ".\zyxdemo.ini" (the
// current directory's) when that folder is not there (and cannot be made below an existing "\Orvit")
// or the path would not fit its 259 characters.
extern char g_szSettingsPath[MAX_PATH];
// The name of the File Import source and the scanner name of the File Import control; both must
// stay equal.
constexpr const char* kFileImportName = "File Import";
constexpr const char* kFileImportDescription = "Orvit Scan Demo temporary image process";
constexpr const char* kFileImportType = "SWI32NIP";

// Fills g_szSettingsPath (the application object's constructor calls it).
void BuildSettingsPath();
// The shell's location of the special folder `folder` (a CSIDL) as a path: at most `size` bytes
// copied into the buffer; on failure the buffer is left as it was.
void GetShellFolderPath(int folder, LPSTR buffer, int size);

// The info object, created on first use ("Cannot create ZYXInfo" when it cannot be made).
void GetInfoObject();
// The frame lets go of it when it is destroyed.
void ReleaseInfoObject();
// Whether the info object is held now (tests).
bool HasInfoObject();
// The view's File Import source: created just before the File Import control ("Cannot create
// source" on failure), deleted when the view is destroyed ("Cannot delete source").
void CreateFileImportSource();
void DeleteFileImportSource();

class CZYXDemoApp : public CWinApp {
 public:
  CZYXDemoApp();
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  bool comStarted_ = false;
};
