// CDialog: modal and modeless dialogs of the class library.
#include "module.h"

namespace {

INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, HandleSetFont)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {
  if (templateName != nullptr && IS_INTRESOURCE(templateName))
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName));
}

CDialog::~CDialog() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) DestroyWindow();
}

const afx::DialogTemplate* CDialog::FindTemplate() const {
  if (m_lpDialogTemplate != nullptr) return m_lpDialogTemplate;
  if (const afx::DialogTemplate* t = afx::FindDialogTemplate(AfxGetResourceHandle(), m_lpszTemplateName)) return t;
  return afx::FindDialogTemplate(AfxGetInstanceHandle(), m_lpszTemplateName);
}

BOOL CDialog::CreateDlgIndirect(const afx::DialogTemplate* dialog, CWnd* parent, HINSTANCE instance) {
  if (dialog == nullptr) return FALSE;
  afx::mfc::EnsureModuleHooks();
  afx::HookNextWindowCreate([this](HWND hwnd) {
    Attach(hwnd);
    PreSubclassWindow();
    auto old =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    if (old != &AfxWndProc) m_pfnSuper = old;
  });
  HWND hwnd = ::CreateDialogIndirectParamA(instance, dialog, AfxGetSafeHwnd(parent), &AfxDlgProc, 0);
  afx::UnhookWindowCreate();
  return hwnd != nullptr;
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent) {
  m_lpszTemplateName = templateName;
  if (templateName != nullptr && IS_INTRESOURCE(templateName) && m_nIDHelp == 0)
    m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(templateName));
  m_pParentWnd = parent;
  const afx::DialogTemplate* t = FindTemplate();
  if (t == nullptr) return FALSE;
  return CreateDlgIndirect(t, parent, AfxGetResourceHandle());
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::CreateIndirect(const afx::DialogTemplate* dialog, CWnd* parent) {
  m_pParentWnd = parent;
  return CreateDlgIndirect(dialog, parent, AfxGetInstanceHandle());
}

BOOL CDialog::InitModalIndirect(const afx::DialogTemplate* dialog, CWnd* parent) {
  m_lpDialogTemplate = dialog;
  m_pParentWnd = parent;
  return dialog != nullptr;
}

INT_PTR CDialog::DoModal() {
  const afx::DialogTemplate* t = FindTemplate();
  if (t == nullptr) return -1;
  HWND parent = nullptr;
  CWnd::GetSafeOwner(m_pParentWnd, &parent);
  bool enableParent = false;
  if (parent != nullptr && parent != ::GetDesktopWindow() && ::IsWindowEnabled(parent)) {
    ::EnableWindow(parent, FALSE);
    enableParent = true;
  }
  m_nModalResult = -1;
  m_nFlags |= WF_CONTINUEMODAL;
  try {
    if (CreateDlgIndirect(t, CWnd::FromHandle(parent), AfxGetResourceHandle())) {
      if (m_nFlags & WF_CONTINUEMODAL) {
        DWORD flags = MLF_SHOWONIDLE;
        if (GetStyle() & DS_NOIDLEMSG) flags |= MLF_NOIDLEMSG;
        RunModalLoop(flags);
      }
      if (m_hWnd != nullptr)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
  } catch (...) {
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    if (enableParent) ::EnableWindow(parent, TRUE);
    if (m_hWnd != nullptr) DestroyWindow();
    throw;
  }
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  if (enableParent) ::EnableWindow(parent, TRUE);
  if (parent != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(parent);
  if (m_hWnd != nullptr) DestroyWindow();
  return m_nModalResult;
}

void CDialog::EndDialog(int result) {
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(result);
  ::EndDialog(m_hWnd, result);
}

void CDialog::NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
void CDialog::PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control != nullptr) ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), 1);
}
void CDialog::SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

void CDialog::PreInitDialog() {}

BOOL CDialog::OnInitDialog() {
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnSetFont(CFont*) {}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  PreInitDialog();
  return OnInitDialog();
}

LRESULT CDialog::HandleSetFont(WPARAM wParam, LPARAM) {
  OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(wParam)));
  return Default();
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  if (CWnd::PreTranslateMessage(msg)) return TRUE;
  // Escape in a multi-line edit would be taken by the edit; the dialog gets it as Cancel.
  if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_CANCEL) &&
      (::GetWindowLongA(msg->hwnd, GWL_STYLE) & ES_MULTILINE)) {
    char cls[16] = {};
    ::GetClassNameA(msg->hwnd, cls, sizeof cls);
    if (CString(cls).CompareNoCase(WC_EDITA) == 0) {
      HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
      if (cancel == nullptr || ::IsWindowEnabled(cancel)) {
        SendMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      }
    }
  }
  return PreTranslateInput(msg);
}

BOOL AfxPaintMinimizedIcon(CWnd* window, HICON icon) {
  if (!window->IsIconic()) return FALSE;
  CPaintDC dc(window);
  CRect rect;
  window->GetClientRect(&rect);
  const int x = (rect.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (rect.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
  dc.DrawIcon(x, y, icon);
  return TRUE;
}
