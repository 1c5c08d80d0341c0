// The class library's common dialog classes.
#include <cstring>

#include "module.h"

CFileDialog::CFileDialog(BOOL openFileDialog, LPCTSTR defaultExt, LPCTSTR fileName, DWORD flags, LPCTSTR filter,
                         CWnd* parent, DWORD)
    : m_bOpenFileDialog(openFileDialog) {
  m_pParentWnd = parent;
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.lpstrFile = m_szFileName;
  m_ofn.nMaxFile = sizeof m_szFileName;
  m_ofn.lpstrFileTitle = m_szFileTitle;
  m_ofn.nMaxFileTitle = sizeof m_szFileTitle;
  m_ofn.lpstrDefExt = defaultExt;
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
  if (fileName != nullptr) {
    std::strncpy(m_szFileName, fileName, sizeof m_szFileName - 1);
  }
  if (filter != nullptr) {
    // "Text|*.ext|...||" becomes the system's "Text\0*.ext\0...\0\0".
    m_strFilter = filter;
    std::string f = m_strFilter.GetString();
    for (char& c : f)
      if (c == '|') c = '\0';
    m_strFilter = CString(f.data(), static_cast<int>(f.size()));
    m_ofn.lpstrFilter = m_strFilter.GetString();
  }
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = CWnd::GetSafeOwner(m_pParentWnd) != nullptr ? CWnd::GetSafeOwner(m_pParentWnd)->GetSafeHwnd() : nullptr;
  if (m_ofn.lpstrFile != nullptr && m_ofn.lpstrFile != m_szFileName) {
    // The caller's own buffer.
  }
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
  if (m_ofn.lpstrFile == nullptr) return CString();
  // With several files the buffer holds the folder first: the path of the first file then.
  if ((m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 && m_ofn.lpstrFile[m_ofn.nFileOffset - 1] == '\0') {
    POSITION p = GetStartPosition();
    return GetNextPathName(p);
  }
  return CString(m_ofn.lpstrFile);
}

CString CFileDialog::GetFileName() const {
  CString path = GetPathName();
  int slash = path.ReverseFind('\\');
  return slash < 0 ? path : path.Mid(slash + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

CString CFileDialog::GetFolderPath() const {
  CString path = GetPathName();
  int slash = path.ReverseFind('\\');
  return slash < 0 ? CString() : path.Left(slash);
}

POSITION CFileDialog::GetStartPosition() const {
  return m_ofn.lpstrFile != nullptr && m_ofn.lpstrFile[0] != 0 ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& position) const {
  const char* buffer = m_ofn.lpstrFile;
  const char* at = reinterpret_cast<const char*>(position);
  if (buffer == nullptr || at == nullptr) return CString();
  const bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && m_ofn.nFileOffset > 0 &&
                       buffer[m_ofn.nFileOffset - 1] == '\0';
  if (!several) {
    position = nullptr;
    return CString(buffer);
  }
  if (at == buffer) at = buffer + m_ofn.nFileOffset;
  CString path = CString(buffer) + "\\" + at;
  const char* next = at + std::strlen(at) + 1;
  position = *next != 0 ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
  return path;
}

CFontDialog::CFontDialog(LPLOGFONT initial, DWORD flags, CDC*, CWnd* parent) {
  m_pParentWnd = parent;
  m_cf.lStructSize = sizeof m_cf;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = flags | CF_ENABLEHOOK;
  if (initial != nullptr) {
    m_lf = *initial;
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

INT_PTR CFontDialog::DoModal() {
  CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd);
  m_cf.hwndOwner = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
  return ::ChooseFontA(&m_cf) ? IDOK : IDCANCEL;
}
