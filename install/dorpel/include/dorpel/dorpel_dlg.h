// The remover's one dialog: the start checks, and on OK the removal of what Setup installed
// (registry keys, shortcuts, program files, image store, language folder, help file, settings
// file), then the self-removal through "ZYXDemoU.BAT" in the temporary folder.
#pragma once

#include <string>

#include "afx/afxwin.h"
#include "dorpel/dorpel_lng.h"

// Writes "ZYXDemoU.BAT" into the root's temporary folder (never through a link planted at that
// name) and starts it hidden at the lowest priority: it waits for the remover's program file to
// go, deletes it, removes the install folder when empty, and deletes itself. False, and nothing
// written or started, when the folder holds a double quote or a line break, or when the batch
// cannot be written or started.
bool StartSelfRemoval(LPCSTR installFolder);

class CDorpelDlg : public CDialog {
 public:
  explicit CDorpelDlg(CWnd* parent = nullptr);
  ~CDorpelDlg() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // What the run came to: a removal that succeeded (message 830), one that failed (831), or none.
  enum class Outcome { None, Removed, Failed };
  Outcome GetOutcome() const { return m_Outcome; }
  LPCSTR InstallFolder() const { return m_szInstallFolder; }
  LPCSTR SettingsFile() const { return m_szSettingsFile; }
  const dorpel::CWynLng& Language() const { return m_Lng; }

 protected:
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();
  DECLARE_MESSAGE_MAP()

 private:
  struct Shortcuts;
  void FindInstallFolder();
  void Relabel();
  void SetStatus(UINT id);
  Shortcuts ReadShortcuts() const;
  void RemoveRegistryKeys() const;
  bool RemoveShortcuts(const Shortcuts& s);
  bool RemoveProgramFiles();

  dorpel::CWynLng m_Lng;
  HICON m_hIcon = nullptr;
  char m_szInstallFolder[MAX_PATH] = {};
  char m_szToolkitIni[MAX_PATH] = {};
  char m_szSettingsFile[MAX_PATH] = {};
  Outcome m_Outcome = Outcome::None;
};
