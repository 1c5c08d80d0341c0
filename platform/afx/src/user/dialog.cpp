// Dialogs: creation from templates in dialog units, the default dialog procedure, modal loops,
// EndDialog, and the dialog item helpers.
#include <algorithm>
#include <cstring>

#include "internal.h"
#include "win32/modules.h"
#include "win32/system.h"

namespace afx {

POINT DialogBaseUnits(WORD pointSize) {
  int pt = pointSize == 0 ? 8 : pointSize;
  return POINT{(6 * pt + 4) / 8, (13 * pt + 4) / 8};
}

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
  HRSRC res = FindResourceA(instance, name, MAKEINTRESOURCEA(RT_DIALOG));
  if (res == nullptr) return nullptr;
  HGLOBAL data = LoadResource(instance, res);
  if (data == nullptr) return nullptr;
  return static_cast<const DialogTemplate*>(LockResource(data));
}

}  // namespace afx

namespace afx::detail {
namespace {

std::string Narrow(const char16_t* text) { return text != nullptr ? win32::WideToAnsi(text) : std::string(); }

// A text "#<number>" names a resource.
bool ResourceOrdinal(const std::string& text, WORD* id) {
  if (text.size() < 2 || text[0] != '#') return false;
  unsigned v = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<unsigned>(text[i] - '0');
    if (v > 0xFFFF) return false;
  }
  *id = static_cast<WORD>(v);
  return true;
}

BOOL DialogBoxPump() {
  MSG m;
  if (!GetMessageA(&m, nullptr, 0, 0)) return FALSE;
  ThreadState& ts = Thread();
  HWND dialog = ts.modal.empty() ? nullptr : ts.modal.back().hwnd;
  if (dialog == nullptr || !IsWindow(dialog) || !IsDialogMessageA(dialog, &m)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return TRUE;
}

void RestoreFocus(HWND dialog, DialogState* st) {
  HWND saved = st->savedFocus;
  if (saved != nullptr && IsWindow(saved) && IsChild(dialog, saved) && IsWindowEnabled(saved)) {
    SetFocus(saved);
    CheckDefaultButtons(dialog, saved);
    return;
  }
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (first != nullptr) DialogSetFocus(dialog, first);
}

void SaveFocus(HWND dialog, DialogState* st) {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(dialog, focus)) st->savedFocus = focus;
}

LRESULT DefaultDialogHandling(HWND dialog, DialogState* st, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      // The dialog's background is the brush its WM_CTLCOLORDLG gives.
      HDC hdc = reinterpret_cast<HDC>(wParam);
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (brush == nullptr) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT r = ClientRectOf(dialog);
      if (hdc != nullptr) FillRect(hdc, &r, brush);
      return 1;
    }
    case WM_SHOWWINDOW:
      if (!wParam) SaveFocus(dialog, st);
      return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        SaveFocus(dialog, st);
      } else {
        RestoreFocus(dialog, st);
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(dialog, st);
      return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel))
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID:
      return st->defId != 0 ? MAKELRESULT(static_cast<WORD>(st->defId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
      st->defId = static_cast<UINT>(wParam);
      CheckDefaultButtons(dialog, GetFocus());
      return TRUE;
    case DM_REPOSITION: {
      RECT r;
      GetWindowRect(dialog, &r);
      RECT work = WorkArea();
      int dx = 0, dy = 0;
      if (r.right > work.right) dx = work.right - r.right;
      if (r.left + dx < work.left) dx = work.left - r.left;
      if (r.bottom > work.bottom) dy = work.bottom - r.bottom;
      if (r.top + dy < work.top) dy = work.top - r.top;
      if (dx != 0 || dy != 0)
        SetWindowPos(dialog, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (target != nullptr) DialogSetFocus(dialog, target);
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(st->font);
    case WM_SETFONT:
      st->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_NCDESTROY:
      if (st->ownsFont && st->font != nullptr) DeleteObject(st->font);
      st->font = nullptr;
      st->ownsFont = false;
      return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
      return -1;
    default:
      return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

bool ResultIsDirect(UINT message) {
  return message == WM_INITDIALOG || message == WM_QUERYDRAGICON || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
         (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
}

}  // namespace

DialogState* DialogOf(HWND hwnd) {
  auto w = GetQuiet(hwnd);
  return w ? w->dialog.get() : nullptr;
}

HWND DialogAncestor(HWND hwnd) {
  for (HWND h = hwnd; h != nullptr; h = GetAncestor(h, GA_PARENT)) {
    if (IsDesktop(h)) return nullptr;
    if (DialogOf(h) != nullptr) return h;
  }
  return nullptr;
}

HWND CreateDialogImpl(HINSTANCE instance, const afx::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      bool messageBox) {
  const WORD pointSize = t.fontFace != nullptr ? t.pointSize : 8;
  const POINT base = afx::DialogBaseUnits(pointSize);
  HFONT font = afx::DefaultGuiFont();
  bool ownsFont = false;
  if (t.fontFace != nullptr) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDivRound(pointSize, 96, 72);
    lf.lfWeight = t.weight != 0 ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::string face = Narrow(t.fontFace);
    std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    font = CreateFontIndirectA(&lf);
    ownsFont = true;
  }
  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;
  const bool child = (style & WS_CHILD) != 0;
  auto mapX = [&](int v) { return MulDivRound(v, base.x, 4); };
  auto mapY = [&](int v) { return MulDivRound(v, base.y, 8); };

  RECT frame{0, 0, mapX(t.cx), mapY(t.cy)};
  AdjustWindowRectEx(&frame, style, !child && t.menuId != 0, exStyle);
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  int x = mapX(t.x);
  int y = mapY(t.y);
  if (style & DS_CENTER) {
    RECT area = WorkArea();
    if (child && parent != nullptr) area = ClientRectOf(parent);
    x = area.left + ((area.right - area.left) - width) / 2;
    y = area.top + ((area.bottom - area.top) - height) / 2;
  } else if (!child && !(style & DS_ABSALIGN) && parent != nullptr) {
    POINT o = ClientOriginOnScreen(parent);
    x += o.x;
    y += o.y;
  }

  std::string className = t.className != nullptr ? Narrow(t.className) : std::string(WC_DIALOGNAME);
  std::string caption = Narrow(t.caption);
  CreateParams p;
  p.exStyle = exStyle;
  p.className = className.c_str();
  p.windowName = caption.c_str();
  p.style = style & ~WS_VISIBLE;
  p.x = x;
  p.y = y;
  p.cx = width;
  p.cy = height;
  p.parent = parent;
  p.instance = instance;
  p.param = reinterpret_cast<LPVOID>(param);
  p.init = [&](Window& w) {
    auto st = std::make_unique<DialogState>();
    st->baseX = base.x;
    st->baseY = base.y;
    st->font = font;
    st->ownsFont = ownsFont;
    st->messageBox = messageBox;
    w.dialog = std::move(st);
    if (w.extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR)) {
      auto v = reinterpret_cast<LONG_PTR>(proc);
      std::memcpy(w.extra.data() + DWLP_DLGPROC, &v, sizeof v);
    }
  };
  if (!child && t.menuId != 0) p.menu = LoadMenuA(instance, MAKEINTRESOURCEA(t.menuId));
  HWND dialog = CreateWindowImpl(p);
  if (dialog == nullptr) {
    if (ownsFont) DeleteObject(font);
    return nullptr;
  }
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  for (const afx::DialogItem& item : t.items) {
    std::string itemClass = Narrow(item.className);
    std::string itemText = Narrow(item.text);
    WORD ordinal = 0;
    const bool image = ResourceOrdinal(itemText, &ordinal) && EqualNoCase(itemClass, WC_STATICA) &&
                       ((item.style & SS_TYPEMASK) == SS_BITMAP || (item.style & SS_TYPEMASK) == SS_ICON);
    DWORD itemStyle = item.style;
    if (!(itemStyle & WS_POPUP)) itemStyle |= WS_CHILD;
    if (!item.hidden) itemStyle |= WS_VISIBLE;
    CreateParams cp;
    cp.exStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
    cp.className = itemClass.c_str();
    cp.windowName = image ? "" : itemText.c_str();
    cp.style = itemStyle;
    cp.x = mapX(item.x);
    cp.y = mapY(item.y);
    cp.cx = mapX(item.cx);
    cp.cy = mapY(item.cy);
    cp.parent = dialog;
    cp.menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id));
    cp.instance = instance;
    HWND control = CreateWindowImpl(cp);
    if (control == nullptr) {
      if (!(style & DS_NOFAILCREATE)) {
        DestroyWindow(dialog);
        return nullptr;
      }
      continue;
    }
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (image && (item.style & SS_TYPEMASK) == SS_BITMAP) {
      HBITMAP bitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(ordinal));
      if (bitmap != nullptr) {
        SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
        StaticOwnsImage(control);
      }
    }
    if (image && (item.style & SS_TYPEMASK) == SS_ICON) {
      SendMessageA(control, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(instance, MAKEINTRESOURCEA(ordinal))), 0);
    }
    if (EqualNoCase(itemClass, WC_BUTTONA) && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      if (auto* st = DialogOf(dialog)) st->defId = static_cast<UINT>(item.id);
  }
  if (!IsWindow(dialog)) return nullptr;

  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  LRESULT r = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  if (r != 0 && first != nullptr && IsWindow(first)) DialogSetFocus(dialog, first);
  if (t.style & WS_VISIBLE) ShowWindow(dialog, child ? SW_SHOW : SW_SHOWNORMAL);
  return IsWindow(dialog) ? dialog : nullptr;
}

INT_PTR DialogBoxImpl(HINSTANCE instance, const afx::DialogTemplate& t, HWND parent, DLGPROC proc, LPARAM param,
                      ModalKind kind) {
  HWND owner = parent != nullptr && IsWindow(parent) ? GetAncestor(parent, GA_ROOT) : nullptr;
  afx::DialogTemplate modal = t;
  modal.style &= ~WS_CHILD;
  HWND dialog = CreateDialogImpl(instance, modal, owner, proc, param, kind == ModalKind::MessageBox);
  if (dialog == nullptr) return -1;
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    if (auto* st = DialogOf(dialog)) st->disabledOwner = owner;
  }
  ThreadState& ts = Thread();
  ts.modal.push_back(ModalFrame{dialog, kind, &DialogBoxPump});
  const size_t depth = ts.modal.size();
  for (;;) {
    DialogState* st = DialogOf(dialog);
    if (st == nullptr || st->ended) break;
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
      if (owner != nullptr && !(t.style & DS_NOIDLEMSG) && IsWindow(dialog))
        SendMessageA(owner, WM_ENTERIDLE, 0 /* MSGF_DIALOGBOX */, reinterpret_cast<LPARAM>(dialog));
      st = DialogOf(dialog);
      if (st == nullptr || st->ended) break;
    }
    if (!DialogBoxPump()) {
      PostQuitMessage(LastQuitCode());
      break;
    }
  }
  if (ts.modal.size() >= depth) ts.modal.resize(depth - 1);
  INT_PTR result = -1;
  if (DialogState* st = DialogOf(dialog)) {
    if (st->ended) result = st->result;
    if (st->disabledOwner != nullptr) {
      EnableWindow(st->disabledOwner, TRUE);
      st->disabledOwner = nullptr;
    }
    DestroyWindow(dialog);
  }
  return result;
}

void DialogSetFocus(HWND dialog, HWND control) {
  if (control == nullptr || !IsWindow(control)) return;
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  if (IsWindow(dialog)) CheckDefaultButtons(dialog, control);
}

bool IsPushButton(HWND hwnd) {
  return hwnd != nullptr &&
         (SendMessageA(hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

void CheckDefaultButtons(HWND dialog, HWND newFocus) {
  DialogState* st = DialogOf(dialog);
  if (st == nullptr) return;
  HWND wanted = nullptr;
  if (newFocus != nullptr && IsChild(dialog, newFocus) && IsPushButton(newFocus)) {
    wanted = newFocus;
  } else {
    HWND def = GetDlgItem(dialog, static_cast<int>(st->defId));
    if (def != nullptr && IsPushButton(def)) wanted = def;
  }
  std::vector<HWND> children;
  for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (HWND c : children) {
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_DEFPUSHBUTTON) && c != wanted) SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  if (wanted != nullptr && (SendMessageA(wanted, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
    SendMessageA(wanted, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

}  // namespace afx::detail

using namespace afx::detail;

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND parent, DLGPROC proc, LPARAM param) {
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateDialogImpl(instance, *dialog, parent, proc, param, false);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const afx::DialogTemplate* t = afx::FindDialogTemplate(instance, templateName);
  if (t == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return CreateDialogImpl(instance, *t, parent, proc, param, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  if (templateName == nullptr || IS_INTRESOURCE(templateName))
    return CreateDialogParamA(instance, reinterpret_cast<LPCSTR>(templateName), parent, proc, param);
  std::string name = win32::WideToAnsi(templateName);
  return CreateDialogParamA(instance, name.c_str(), parent, proc, param);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATE dialog, HWND parent, DLGPROC proc, LPARAM param) {
  if (dialog == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return DialogBoxImpl(instance, *dialog, parent, proc, param, ModalKind::Dialog);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  const afx::DialogTemplate* t = afx::FindDialogTemplate(instance, templateName);
  if (t == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return DialogBoxImpl(instance, *t, parent, proc, param, ModalKind::Dialog);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM param) {
  if (templateName == nullptr || IS_INTRESOURCE(templateName))
    return DialogBoxParamA(instance, reinterpret_cast<LPCSTR>(templateName), parent, proc, param);
  std::string name = win32::WideToAnsi(templateName);
  return DialogBoxParamA(instance, name.c_str(), parent, proc, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* st = DialogOf(dialog);
  if (st == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  st->ended = true;
  st->result = result;
  if (st->disabledOwner != nullptr) {
    HWND owner = st->disabledOwner;
    st->disabledOwner = nullptr;
    EnableWindow(owner, TRUE);
  }
  ShowWindow(dialog, SW_HIDE);
  PostMessageA(dialog, WM_NULL, 0, 0);  // wakes the modal loop
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState* st = DialogOf(dialog);
  if (st == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  rect->left = MulDivRound(rect->left, st->baseX, 4);
  rect->right = MulDivRound(rect->right, st->baseX, 4);
  rect->top = MulDivRound(rect->top, st->baseY, 8);
  rect->bottom = MulDivRound(rect->bottom, st->baseY, 8);
  return TRUE;
}

LONG GetDialogBaseUnits() { return static_cast<LONG>(MAKELONG(8, 16)); }

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto w = GetQuiet(dialog);
  if (!w) return 0;
  DLGPROC proc = nullptr;
  if (w->extra.size() >= DWLP_DLGPROC + sizeof(LONG_PTR)) {
    LONG_PTR v;
    std::memcpy(&v, w->extra.data() + DWLP_DLGPROC, sizeof v);
    proc = reinterpret_cast<DLGPROC>(v);
  }
  if (w->extra.size() >= DWLP_MSGRESULT + sizeof(LONG_PTR)) std::memset(w->extra.data() + DWLP_MSGRESULT, 0, sizeof(LONG_PTR));
  INT_PTR handled = proc != nullptr ? proc(dialog, message, wParam, lParam) : 0;
  if (handled != 0) {
    if (ResultIsDirect(message)) return handled;
    return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
  }
  if (!IsWindow(dialog)) return 0;
  DialogState* st = DialogOf(dialog);
  if (st == nullptr) return DefWindowProcA(dialog, message, wParam, lParam);
  return DefaultDialogHandling(dialog, st, message, wParam, lParam);
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcA(dialog, message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// Dialog items.

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return FALSE;
  SendMessageA(item, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  for (int id = first; id <= last; ++id) {
    if (HWND item = GetDlgItem(dialog, id)) SendMessageA(item, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(GetWindowTextA(item, buffer, size)) : 0;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  if (buffer != nullptr && size > 0) buffer[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(GetWindowTextW(item, buffer, size)) : 0;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND item = GetDlgItem(dialog, id);
  if (item == nullptr) return 0;
  std::string text(static_cast<size_t>(GetWindowTextLengthA(item)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(item, text.data(), static_cast<int>(text.size()))));
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (isSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (digits == 0 || i != text.size()) return 0;
  if (isSigned) {
    if ((!negative && v > 0x7FFFFFFFull) || (negative && v > 0x80000000ull)) return 0;
    if (translated != nullptr) *translated = TRUE;
    return static_cast<UINT>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
  }
  if (translated != nullptr) *translated = TRUE;
  return static_cast<UINT>(v);
}
