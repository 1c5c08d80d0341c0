#include "ProfilesDlg.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "DataSource/CorvaneExceptions.h"
#include "DataSource/CorvaneMemory.h"
#include "DlgConfirmChange.h"
#include "LoadResString.h"
#include "Pelmo4700DataSource.h"
#include "SettingsDlg.h"
#include "afx/commdlg.h"
#include "afx/dialogs.h"
#include "win32/files.h"

namespace {

constexpr UINT kDefaultProfileText = 388;
constexpr UINT kWriteProfileError = 389;
constexpr UINT kImportTitle = 390;
constexpr UINT kImportError = 392;
constexpr UINT kExportProfileTitle = 393;
constexpr UINT kDeleteQuestion = 394;
constexpr UINT kOverwriteQuestion = 395;
constexpr UINT kExportSettingsTitle = 396;
constexpr UINT kExportSettingsError = 397;
constexpr UINT kLoadProfileError = 398;
constexpr UINT kDeleteError = 399;
constexpr UINT kErrorCaption = 10033;
constexpr UINT kNameHeader = 10090;

// A profile is the data source's configuration: far below this. A larger file is no profile and
// is never read into memory.
constexpr std::uint64_t kMaxProfileFileSize = 16u << 20;

std::string DefaultProfileName() { return LoadResString(kDefaultProfileText); }

bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A block of the data source's custom data, freed with the object.
struct SettingsBlock {
  TW_HANDLE handle = nullptr;
  TW_UINT32 size = 0;
  SettingsBlock() = default;
  SettingsBlock(const SettingsBlock&) = delete;
  SettingsBlock& operator=(const SettingsBlock&) = delete;
  ~SettingsBlock() {
    if (handle != nullptr) DSMFree(handle);
  }
  // The data source's current settings; false when it could not give them.
  bool Take(CPelmo4700DataSource* source) {
    try {
      source->GetCustomDSData(handle, size);
    } catch (const Corvane::CTWAINException&) {
      return false;
    }
    return handle != nullptr;
  }
  // Puts the settings back into the data source.
  void Restore(CPelmo4700DataSource* source) const {
    if (handle == nullptr) return;
    try {
      source->SetCustomDSData(handle);
    } catch (const Corvane::CTWAINException&) {
    }
  }
};

// The size of an open file, in 64 bits.
std::uint64_t SizeOf(HANDLE file) {
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return UINT64_MAX;
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The whole file in one read; false when it cannot be opened, is empty or too large, or is read short.
bool ReadWholeFile(const std::string& path, std::vector<BYTE>* data) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::uint64_t size = SizeOf(file);
  bool ok = size > 0 && size <= kMaxProfileFileSize;
  if (ok) {
    data->resize(static_cast<size_t>(size));
    DWORD read = 0;
    ok = ReadFile(file, data->data(), static_cast<DWORD>(size), &read, nullptr) && read == size;
  }
  CloseHandle(file);
  return ok;
}

// The bytes in one write into a file beside the target, which then takes the target's place: a
// write that fails leaves a file that was there as it was.
bool WriteWholeFile(const std::string& path, const void* data, DWORD size) {
  const std::string part = path + ".part";
  HANDLE file = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, data, size, &written, nullptr) && written == size;
  ok = CloseHandle(file) && ok;
  const DWORD target = GetFileAttributesA(path.c_str());
  if (ok && target != INVALID_FILE_ATTRIBUTES)
    ok = !(target & FILE_ATTRIBUTE_DIRECTORY) && DeleteFileA(path.c_str());
  ok = ok && MoveFileA(part.c_str(), path.c_str());
  if (!ok) DeleteFileA(part.c_str());
  return ok;
}

// The file's name without its folder and without its last extension.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

const afx::DialogTemplate& CProfilesDlg::Template() {
  static const afx::DialogTemplate t = [] {
    afx::DialogTemplate page = PageTemplate(220, 160);
    page.items = {
        {u"SysListView32", u"", IDC_PROFILE_LIST,
         LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_NOSORTHEADER | WS_BORDER | WS_TABSTOP, 0, 0, 219, 121},
        {u"Button", u"Load the last used profile:", IDC_LOAD_LAST, BS_AUTOCHECKBOX | WS_TABSTOP, 2, 126, 112, 10},
        {u"Static", u"", IDC_LAST_USED, SS_LEFT | SS_NOPREFIX, 116, 127, 103, 8},
        {u"Button", u"Import...", IDC_IMPORT, BS_PUSHBUTTON | WS_TABSTOP, 0, 143, 40, 14},
        {u"Button", u"Export...", IDC_EXPORT, BS_PUSHBUTTON | WS_TABSTOP, 44, 143, 40, 14},
        {u"Button", u"Save", IDC_SAVE, BS_PUSHBUTTON | WS_TABSTOP, 89, 143, 40, 14},
        {u"Button", u"Save As...", IDC_SAVE_AS, BS_PUSHBUTTON | WS_TABSTOP, 134, 143, 40, 14},
        {u"Button", u"Delete", IDC_DELETE, BS_PUSHBUTTON | WS_TABSTOP, 179, 143, 40, 14},
    };
    return page;
  }();
  return t;
}

BEGIN_MESSAGE_MAP(CProfilesDlg, CSettingsPage)
  ON_BN_CLICKED(IDC_IMPORT, OnImport)
  ON_BN_CLICKED(IDC_LOAD_LAST, OnLoadLastUsed)
  ON_BN_CLICKED(IDC_SAVE, OnSave)
  ON_BN_CLICKED(IDC_SAVE_AS, OnSaveAsButton)
  ON_BN_CLICKED(IDC_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_EXPORT, OnExport)
  ON_NOTIFY(NM_CLICK, IDC_PROFILE_LIST, OnClickList)
  ON_NOTIFY(LVN_KEYDOWN, IDC_PROFILE_LIST, OnKeyDownList)
  ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_PROFILE_LIST, OnBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_PROFILE_LIST, OnEndLabelEdit)
  ON_NOTIFY(LVN_ITEMCHANGING, IDC_PROFILE_LIST, OnItemChangingList)
  ON_NOTIFY(NM_RCLICK, IDC_PROFILE_LIST, OnIgnoredListNotify)
  ON_NOTIFY(NM_DBLCLK, IDC_PROFILE_LIST, OnIgnoredListNotify)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_PROFILE_LIST, OnIgnoredListNotify)
  ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnToolTipText)
  ON_MESSAGE(WM_PROFILE_EDIT_NEW, OnEditNew)
  ON_MESSAGE(WM_PROFILE_SELECT, OnSelectPosted)
  ON_MESSAGE(WM_PROFILE_SAVE, OnSavePosted)
  ON_MESSAGE(WM_PROFILE_SAVE_AS, OnSaveAsPosted)
  ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CProfilesDlg::CProfilesDlg(CSettingsDlg* settings) : CSettingsPage(IDD, settings) {}

void CProfilesDlg::DoDataExchange(CDataExchange* dx) {
  CSettingsPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_PROFILE_LIST, m_List);
  DDX_Control(dx, IDC_IMPORT, m_Import);
  DDX_Control(dx, IDC_LOAD_LAST, m_LoadLast);
  DDX_Control(dx, IDC_SAVE, m_Save);
  DDX_Control(dx, IDC_SAVE_AS, m_SaveAs);
  DDX_Control(dx, IDC_DELETE, m_Delete);
  DDX_Control(dx, IDC_EXPORT, m_Export);
}

BOOL CProfilesDlg::OnInitDialog() {
  CSettingsPage::OnInitDialog();
  EnableToolTips(TRUE);

  CRect client;
  m_List.GetClientRect(&client);
  m_List.InsertColumn(0, LoadResString(kNameHeader).c_str(), LVCFMT_LEFT, client.Width() - 1);
  m_List.SetExtendedStyle(m_List.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  FillList();

  CSettingsDlg* settings = GetSettingsDlg();
  const std::string name = settings->GetLastUsedProfileName();
  int index = FindProfile(name);
  if (index >= 0) {
    SetLastUsedLabel(name);
  } else {
    settings->SaveLastUsedProfileName(DefaultProfileName());
    SetLastUsedLabel(DefaultProfileName());
    index = 0;
  }
  if (settings->GetLoadLastUsedProfile()) {
    m_LoadLast.SetCheck(BST_CHECKED);
    SelectProfile(index);
  } else {
    m_LoadLast.SetCheck(BST_UNCHECKED);
  }
  UpdateButtons();
  AdjustColumnWidth();
  return TRUE;
}

void CProfilesDlg::OnShowWindow(BOOL show, UINT status) { CDialog::OnShowWindow(show, status); }

std::string CProfilesDlg::ItemText(int index) const { return m_List.GetItemText(index, 0).str(); }

int CProfilesDlg::FindProfile(const std::string& name, int except) const {
  if (name.empty()) return -1;
  const int count = m_List.GetItemCount();
  for (int i = 0; i < count; ++i)
    if (i != except && EqualNoCase(ItemText(i), name)) return i;
  return -1;
}

std::string CProfilesDlg::ProfilePath(const std::string& name) const { return m_strProfileFolder + name + ".prf"; }

int CProfilesDlg::GetSelectedProfile() const { return m_List.GetNextItem(-1, LVNI_DROPHILITED); }

void CProfilesDlg::UpdateButtons() {
  const int marked = GetSelectedProfile();
  m_Save.EnableWindow(marked >= 0);
  m_Delete.EnableWindow(marked > 0);
}

int CProfilesDlg::Message(const std::string& text, UINT buttons) {
  return MessageBox(text.c_str(), LoadResString(kErrorCaption).c_str(), MB_SETFOREGROUND | MB_ICONWARNING | buttons);
}

int CProfilesDlg::MessageWithPath(UINT textId, const std::string& path) {
  // The format's only conversion is the path's "%s".
  const std::string format = LoadFormatString(textId);
  std::vector<char> text(format.size() + path.size() + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), path.c_str());
  return Message(text.data());
}

void CProfilesDlg::SetLastUsedLabel(const std::string& name) {
  m_strLastUsedName = name;
  SetDlgItemText(IDC_LAST_USED, name.c_str());
}

void CProfilesDlg::FillList() {
  m_List.DeleteAllItems();
  m_List.InsertItem(0, DefaultProfileName().c_str());
  // The folder is made as the settings dialog makes it, which leaves the current directory as it
  // was; the files are found by their full paths.
  m_strProfileFolder = GetSettingsDlg()->GetProfileFolder();
  if (m_strProfileFolder.empty()) return;

  // Each file is tried by loading it; the settings of the moment come back afterwards.
  CPelmo4700DataSource* source = GetDataSource();
  SettingsBlock saved;
  if (!saved.Take(source)) return;
  bool tried = false;
  WIN32_FIND_DATAA found{};
  HANDLE find = FindFirstFileA((m_strProfileFolder + "*.prf").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::uint64_t size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
      if (size == 0 || size > kMaxProfileFileSize) continue;
      std::string file = found.cFileName;
      std::string name = file.substr(0, std::min(file.size(), file.find_last_of('.')));
      if (!IsPlainProfileName(name)) continue;
      tried = true;
      if (LoadsProfile(m_strProfileFolder + file)) m_List.InsertItem(m_List.GetItemCount(), name.c_str());
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  if (tried) saved.Restore(source);
}

bool CProfilesDlg::LoadsProfile(const std::string& path) {
  try {
    return GetSettingsDlg()->LoadProfileFile(path);
  } catch (const Corvane::CTWAINException&) {
    return false;
  }
}

void CProfilesDlg::SelectProfile(int index) {
  CSettingsDlg* settings = GetSettingsDlg();
  const int count = m_List.GetItemCount();
  if (count == 0) {
    settings->SetCurrentProfile("");
    UpdateButtons();
    return;
  }
  for (int i = 0; i < count; ++i) m_List.SetItemState(i, i == index ? LVIS_DROPHILITED : 0, LVIS_DROPHILITED);
  if (index >= 0 && index < count)
    ApplyProfile(index);
  else
    settings->SetCurrentProfile("");
  UpdateButtons();
}

bool CProfilesDlg::ApplyProfile(int index) {
  CSettingsDlg* settings = GetSettingsDlg();
  const std::string name = ItemText(index);
  if (index > 0) {
    const std::string path = ProfilePath(name);
    if (m_strProfileFolder.empty() || !LoadsProfile(path)) {
      Message(LoadResString(kLoadProfileError));
      DeleteProfile(index);
      return false;
    }
  } else {
    settings->ResetToDefaults();
  }
  settings->SaveLastUsedProfileName(name);
  SetLastUsedLabel(name);
  CPelmo4700DataSource* source = GetDataSource();
  source->RefreshScanMode();
  source->TrnasferAPItoUImode();
  settings->RebuildTree(true);
  settings->SetCurrentProfile(name);
  return true;
}

bool CProfilesDlg::ConfirmChange(int marked, bool saveAsGoesOn) {
  CDlgConfirmChange confirm;
  switch (confirm.DoModal()) {
    case CDlgConfirmChange::ID_SAVE:
      PostMessage(WM_PROFILE_SAVE, static_cast<WPARAM>(marked), 0);
      return false;
    case CDlgConfirmChange::ID_SAVE_AS:
      if (saveAsGoesOn) return true;
      PostMessage(WM_PROFILE_SAVE_AS);
      return false;
    case CDlgConfirmChange::ID_NO:
      return true;
    default:
      return false;
  }
}

void CProfilesDlg::ClickProfile(int index) {
  const int marked = GetSelectedProfile();
  if (marked > 0) {
    if (index == marked) return;
    if (GetSettingsDlg()->IsProfileChanged() && !ConfirmChange(marked, false)) return;
  }
  if (index != marked) SelectProfile(index);
}

void CProfilesDlg::OnClickList(NMHDR* notify, LRESULT* result) {
  *result = 0;
  ClickProfile(reinterpret_cast<NMITEMACTIVATE*>(notify)->iItem);
}

void CProfilesDlg::OnKeyDownList(NMHDR* notify, LRESULT* result) {
  *result = 0;
  const int marked = GetSelectedProfile();
  const int last = m_List.GetItemCount() - 1;
  switch (reinterpret_cast<NMLVKEYDOWN*>(notify)->wVKey) {
    case VK_UP:
      ClickProfile(marked < 0 ? last : marked - 1);
      break;
    case VK_DOWN:
      ClickProfile(marked == last ? -1 : marked + 1);
      break;
    default:
      ClickProfile(-1);
      break;
  }
}

void CProfilesDlg::OnItemChangingList(NMHDR* notify, LRESULT* result) {
  const auto* change = reinterpret_cast<NMLISTVIEW*>(notify);
  const bool selects = (change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                       !(change->uOldState & LVIS_SELECTED);
  *result = selects ? 1 : 0;
}

void CProfilesDlg::OnIgnoredListNotify(NMHDR*, LRESULT* result) { *result = 0; }

BOOL CProfilesDlg::OnToolTipText(UINT, NMHDR* notify, LRESULT* result) {
  auto* tip = reinterpret_cast<NMTTDISPINFOA*>(notify);
  UINT_PTR tool = notify->idFrom;
  if (tip->uFlags & TTF_IDISHWND) tool = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(tool)));
  if (tool != IDC_LOAD_LAST || m_strLastUsedName.empty()) return FALSE;
  tip->lpszText = const_cast<char*>(m_strLastUsedName.c_str());
  *result = 0;
  return TRUE;
}

void CProfilesDlg::OnLoadLastUsed() { GetSettingsDlg()->SetLoadLastUsedProfile(m_LoadLast.GetCheck() == BST_CHECKED); }

void CProfilesDlg::OnSave() {
  const int marked = GetSelectedProfile();
  if (marked > 0)
    SaveProfile(marked);
  else
    OnSaveAsButton();
}

void CProfilesDlg::OnSaveAsButton() {
  const int marked = GetSelectedProfile();
  if (marked > 0 && GetSettingsDlg()->IsProfileChanged() && !ConfirmChange(marked, true)) return;
  SaveAs();
}

void CProfilesDlg::SaveAs() {
  m_bNaming = true;
  m_List.InsertItem(m_List.GetItemCount(), "");
  PostMessage(WM_PROFILE_EDIT_NEW);
}

void CProfilesDlg::OnBeginLabelEdit(NMHDR* notify, LRESULT* result) {
  const int index = reinterpret_cast<NMLVDISPINFOA*>(notify)->item.iItem;
  *result = index != 0 && m_bNaming ? 0 : 1;
}

void CProfilesDlg::OnEndLabelEdit(NMHDR* notify, LRESULT* result) {
  const auto* edit = reinterpret_cast<NMLVDISPINFOA*>(notify);
  *result = 0;
  const int edited = edit->item.iItem;
  const bool typed = edit->item.pszText != nullptr;
  const std::string name = typed ? edit->item.pszText : "";
  int existing = -1;
  if (typed) {
    existing = FindProfile(name, edited);
    if (existing >= 0) {
      if (Message(LoadResString(kOverwriteQuestion), MB_YESNO) != IDYES) {
        if (m_bNaming && edited >= 0) m_List.DeleteItem(edited);
        m_bNaming = false;
        return;
      }
    } else {
      *result = 1;
    }
  }
  if (!m_bNaming) return;
  m_bNaming = false;
  if (edited < 0) return;
  if (!typed) {
    m_List.DeleteItem(edited);
    return;
  }
  if (existing < 0) {
    if (SaveNewProfile(name)) {
      PostMessage(WM_PROFILE_SELECT, static_cast<WPARAM>(edited));
    } else {
      *result = 0;
      m_List.DeleteItem(edited);
    }
    return;
  }
  m_List.DeleteItem(edited);
  if (SaveProfile(existing)) SelectProfile(existing);
}

bool CProfilesDlg::SaveNewProfile(const std::string& name) {
  const std::string path = ProfilePath(name);
  // Only a plain name inside the profile folder: nothing is written elsewhere.
  if (m_strProfileFolder.empty() || !IsPlainProfileName(name) || !SaveSettingsToFile(path)) {
    MessageWithPath(kWriteProfileError, path);
    return false;
  }
  return true;
}

bool CProfilesDlg::SaveProfile(int index) {
  const std::string name = ItemText(index);
  const std::string path = ProfilePath(name);
  if (!m_strProfileFolder.empty() && SaveSettingsToFile(path)) {
    GetSettingsDlg()->SetCurrentProfile(name);
    return true;
  }
  MessageWithPath(kWriteProfileError, path);
  DeleteProfile(index);
  return false;
}

bool CProfilesDlg::SaveSettingsToFile(const std::string& path) {
  SettingsBlock block;
  if (!block.Take(GetDataSource()) || block.size == 0) return false;
  const void* data = DSMLock(block.handle);
  if (data == nullptr) return false;
  const bool written = WriteWholeFile(path, data, block.size);
  DSMUnlock(block.handle);
  return written;
}

void CProfilesDlg::OnDelete() {
  const int marked = GetSelectedProfile();
  if (marked > 0) DeleteProfile(marked);
}

void CProfilesDlg::DeleteProfile(int index) {
  if (index <= 0 || index >= m_List.GetItemCount()) return;
  if (Message(LoadResString(kDeleteQuestion), MB_YESNO) != IDYES) return;
  const std::string name = ItemText(index);
  if (m_strProfileFolder.empty() || !DeleteFileA(ProfilePath(name).c_str())) {
    Message(LoadResString(kDeleteError));
    return;
  }
  m_List.DeleteItem(index);
  CSettingsDlg* settings = GetSettingsDlg();
  if (EqualNoCase(name, settings->GetLastUsedProfileName())) {
    settings->SaveLastUsedProfileName(DefaultProfileName());
    SetLastUsedLabel(DefaultProfileName());
    settings->SetCurrentProfile("");
  }
  UpdateButtons();
  AdjustColumnWidth();
}

std::string CProfilesDlg::AskFileName(bool save, UINT titleId, DWORD* error) {
  static const char kFilter[] = "*.prf\0*.prf\0*.*\0*.*\0";
  std::string folder;
  char documents[MAX_PATH] = {};
  if (SHGetSpecialFolderPathA(m_hWnd, documents, CSIDL_PERSONAL, TRUE)) {
    folder = documents;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
  }
  const std::string title = LoadResString(titleId);
  char file[MAX_PATH] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_hWnd;
  dialog.lpstrFilter = kFilter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = sizeof file;
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = "prf";
  dialog.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST
                      : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
  *error = chosen ? 0 : CommDlgExtendedError();
  if (!chosen) return std::string();
  return std::string(file, strnlen(file, sizeof file));
}

void CProfilesDlg::OnImport() {
  const int marked = GetSelectedProfile();
  if (marked > 0 && GetSettingsDlg()->IsProfileChanged() && !ConfirmChange(marked, false)) return;
  ImportProfile();
}

void CProfilesDlg::ImportProfile() {
  CPelmo4700DataSource* source = GetDataSource();
  SettingsBlock saved;
  if (!saved.Take(source)) {
    Message(LoadResString(kImportError));
    return;
  }
  DWORD error = 0;
  const std::string chosen = AskFileName(false, kImportTitle, &error);
  if (chosen.empty()) {
    saved.Restore(source);
    if (error != 0) Message(LoadResString(kImportError));
    return;
  }
  // The profile takes the file's name, which must make a plain name inside the profile folder.
  const std::string name = BaseName(chosen);
  if (m_strProfileFolder.empty() || !IsPlainProfileName(name)) {
    saved.Restore(source);
    Message(LoadResString(kImportError));
    return;
  }
  int index = FindProfile(name);
  if (index >= 0 && Message(LoadResString(kOverwriteQuestion), MB_YESNO) != IDYES) return;

  bool done = LoadsProfile(chosen);
  if (done) {
    if (index < 0) {
      index = m_List.InsertItem(m_List.GetItemCount(), name.c_str());
      AdjustColumnWidth();
    }
    done = SaveSettingsToFile(ProfilePath(name));
  }
  if (!done) {
    saved.Restore(source);
    Message(LoadResString(kImportError));
    return;
  }
  SelectProfile(index);
}

void CProfilesDlg::OnExport() {
  const int marked = GetSelectedProfile();
  if (marked <= 0)
    ExportCurrentSettings();
  else
    ExportProfile(marked);
}

void CProfilesDlg::ExportCurrentSettings() {
  DWORD error = 0;
  const std::string chosen = AskFileName(true, kExportSettingsTitle, &error);
  if (chosen.empty()) return;
  if (!SaveSettingsToFile(chosen)) MessageWithPath(kExportSettingsError, chosen);
}

void CProfilesDlg::ExportProfile(int index) {
  DWORD error = 0;
  const std::string chosen = AskFileName(true, kExportProfileTitle, &error);
  if (chosen.empty()) return;
  std::vector<BYTE> data;
  const bool copied = !m_strProfileFolder.empty() && ReadWholeFile(ProfilePath(ItemText(index)), &data) &&
                      WriteWholeFile(chosen, data.data(), static_cast<DWORD>(data.size()));
  if (!copied) MessageWithPath(kWriteProfileError, chosen);
}

void CProfilesDlg::AdjustColumnWidth() {
  int needed = 0;
  const int count = m_List.GetItemCount();
  for (int i = 0; i < count; ++i) needed = std::max(needed, m_List.GetStringWidth(ItemText(i).c_str()));
  needed += 10;
  CRect client;
  m_List.GetClientRect(&client);
  const int width = m_List.GetColumnWidth(0);
  if (width < needed)
    m_List.SetColumnWidth(0, needed);
  else if (width > needed && width > client.Width() - 1)
    m_List.SetColumnWidth(0, client.Width() - 1);
}

LRESULT CProfilesDlg::OnEditNew(WPARAM, LPARAM) {
  SetFocus();
  m_List.SetFocus();
  m_List.EditLabel(m_List.GetItemCount() - 1);
  return 0;
}

LRESULT CProfilesDlg::OnSelectPosted(WPARAM wParam, LPARAM) {
  SelectProfile(static_cast<int>(wParam));
  AdjustColumnWidth();
  return 0;
}

LRESULT CProfilesDlg::OnSavePosted(WPARAM wParam, LPARAM lParam) {
  int index = static_cast<int>(wParam);
  if (lParam != 0) {
    const int named = FindProfile(GetSettingsDlg()->GetCurrentProfileName());
    if (named >= 0) index = named;
  }
  if (index > 0 && index < m_List.GetItemCount()) SaveProfile(index);
  return 0;
}

LRESULT CProfilesDlg::OnSaveAsPosted(WPARAM, LPARAM) {
  SaveAs();
  return 0;
}
