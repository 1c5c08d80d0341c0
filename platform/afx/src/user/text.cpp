// Text helpers of the user library (code page 1252 case rules, wsprintf), the clipboard, cursors
// and icons by name, and beeps.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "../display/display.h"
#include "../gdi/gdi_internal.h"
#include "internal.h"
#include "win32/memory.h"
#include "win32/modules.h"
#include "win32/system.h"

namespace afx::detail {

char ToUpperAnsi(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);
  if (u == 0xFF) return static_cast<char>(0x9F);
  return c;
}

namespace {
char ToLowerAnsi(char c) {
  auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
  if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
  if (u == 0x9F) return static_cast<char>(0xFF);
  return c;
}
}  // namespace

int CopyText(const std::string& text, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(ToUpperAnsi(a[i]));
    auto y = static_cast<unsigned char>(ToUpperAnsi(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

std::string StripMnemonic(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string NumberedName(const void* id) {
  std::string name(1, '#');
  name += std::to_string(reinterpret_cast<uintptr_t>(id));
  return name;
}

char MnemonicOf(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return ToUpperAnsi(text[i + 1]);
  }
  return 0;
}

int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t p = static_cast<int64_t>(a) * b;
  int64_t half = (c < 0 ? -c : c) / 2;
  if ((p < 0) != (c < 0)) return static_cast<int>((p - half) / c);
  return static_cast<int>((p + half) / c);
}

// ---------------------------------------------------------------------------------------------
// Clipboard.
namespace {
struct Clipboard {
  std::mutex m;
  std::string text;
  bool has = false;
  HGLOBAL handed = nullptr;  // the block GetClipboardData handed out, owned by the clipboard
  std::vector<uint8_t> dib;  // a CF_DIB picture: header, colours and pixels
  bool hasDib = false;
  HGLOBAL handedDib = nullptr;
  DWORD openBy = 0;
  bool open = false;
  bool changed = false;  // emptied or given data since it was opened
};
Clipboard& Clip() {
  static Clipboard* c = new Clipboard;
  return *c;
}
}  // namespace

std::string ClipboardText() {
  std::lock_guard<std::mutex> g(Clip().m);
  return Clip().has ? Clip().text : std::string();
}

void SetClipboardText(const std::string& text) {
  std::lock_guard<std::mutex> g(Clip().m);
  Clip().text = text;
  Clip().has = true;
}

bool ClipboardDib(std::vector<uint8_t>* dib) {
  std::lock_guard<std::mutex> g(Clip().m);
  if (!Clip().hasDib) return false;
  *dib = Clip().dib;
  return true;
}

void TakeDisplayClipboardText(const std::string& text) {
  std::lock_guard<std::mutex> g(Clip().m);
  Clip().text = text;
  Clip().has = true;
  Clip().dib.clear();
  Clip().hasDib = false;
}

// ---------------------------------------------------------------------------------------------
// Cursors and icons are named shapes.
namespace {
struct Shapes {
  std::mutex m;
  std::map<uintptr_t, std::string> names;
  std::map<uintptr_t, const afx::IconResource*> pictures;
  std::map<uintptr_t, HBITMAP> decoded;
  uintptr_t next = 0x20010;
  HCURSOR current = nullptr;
  int showCount = 0;
  int beeps = 0;
};
Shapes& TheShapes() {
  static Shapes* s = new Shapes;
  return *s;
}

const char* StockCursorName(uintptr_t id) {
  switch (id) {
    case 32512: return "arrow";
    case 32513: return "ibeam";
    case 32514: return "wait";
    case 32515: return "cross";
    case 32516: return "uparrow";
    case 32642: return "sizenwse";
    case 32643: return "sizenesw";
    case 32644: return "sizewe";
    case 32645: return "sizens";
    case 32646: return "sizeall";
    case 32648: return "no";
    case 32649: return "hand";
    case 32650: return "appstarting";
    case 32651: return "help";
    default: return nullptr;
  }
}

const char* StockIconName(uintptr_t id) {
  switch (id) {
    case 32512: return "application";
    case 32513: return "error";
    case 32514: return "question";
    case 32515: return "warning";
    case 32516: return "information";
    case 32517: return "winlogo";
    default: return nullptr;
  }
}

// One handle per name, so that loading the same shape twice gives the same handle.
HICON ShapeHandle(const std::string& name) {
  auto& s = TheShapes();
  std::lock_guard<std::mutex> g(s.m);
  for (auto& [h, n] : s.names)
    if (n == name) return reinterpret_cast<HICON>(h);
  uintptr_t h = s.next;
  s.next += 4;
  s.names.emplace(h, name);
  return reinterpret_cast<HICON>(h);
}

std::string ResourceName(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return NumberedName(name);
  return name;
}

HICON LoadShape(HINSTANCE instance, LPCSTR name, bool cursor) {
  if (name == nullptr) return nullptr;
  if (instance == nullptr) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    const char* stock = cursor ? StockCursorName(id) : StockIconName(id);
    if (stock == nullptr) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    return ShapeHandle(std::string(cursor ? "cursor:" : "icon:") + stock);
  }
  HRSRC res = FindResourceA(instance, name, MAKEINTRESOURCEA(cursor ? RT_CURSOR : RT_ICON));
  if (res == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  char module[32];
  std::snprintf(module, sizeof module, "%p", static_cast<void*>(instance));
  HICON h = ShapeHandle(std::string(cursor ? "cursor:" : "icon:") + module + ":" + ResourceName(name));
  if (const void* data = LockResource(LoadResource(instance, res))) {
    std::lock_guard<std::mutex> g(TheShapes().m);
    TheShapes().pictures[reinterpret_cast<uintptr_t>(h)] = static_cast<const afx::IconResource*>(data);
  }
  return h;
}

}  // namespace

std::string CursorNameOf(HCURSOR cursor) {
  auto& s = TheShapes();
  std::lock_guard<std::mutex> g(s.m);
  auto it = s.names.find(reinterpret_cast<uintptr_t>(cursor));
  return it == s.names.end() ? std::string() : it->second;
}

void RecordBeep() {
  std::lock_guard<std::mutex> g(TheShapes().m);
  ++TheShapes().beeps;
}

}  // namespace afx::detail

using namespace afx::detail;

namespace afx {
HBITMAP IconBitmap(HICON icon, COLORREF* transparent) {
  auto& s = TheShapes();
  std::lock_guard<std::mutex> g(s.m);
  auto key = reinterpret_cast<uintptr_t>(icon);
  auto p = s.pictures.find(key);
  if (p == s.pictures.end() || p->second == nullptr || p->second->image == nullptr) return nullptr;
  if (transparent != nullptr) *transparent = p->second->transparent;
  auto d = s.decoded.find(key);
  if (d != s.decoded.end()) return d->second;
  HBITMAP b = BitmapFromResource(*p->second->image);
  s.decoded[key] = b;
  return b;
}
}  // namespace afx

namespace afx::sim {
std::string CurrentCursor() { return CursorNameOf(GetCursor()); }
int Beeps() {
  std::lock_guard<std::mutex> g(TheShapes().m);
  return TheShapes().beeps;
}
}  // namespace afx::sim

// ---------------------------------------------------------------------------------------------

int wvsprintfA(LPSTR buffer, LPCSTR format, va_list args) {
  if (buffer == nullptr || format == nullptr) return 0;
  // The user library's formatter writes at most 1024 characters.
  int n = std::vsnprintf(buffer, 1025, format, args);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  return std::min(n, 1024);
}

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  int n = wvsprintfA(buffer, format, args);
  va_end(args);
  return n;
}

LPSTR CharUpperA(LPSTR text) {
  uintptr_t v = reinterpret_cast<uintptr_t>(text);
  if ((v >> 16) == 0) return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(
                          static_cast<unsigned char>(ToUpperAnsi(static_cast<char>(v & 0xFF)))));
  for (char* p = text; *p; ++p) *p = ToUpperAnsi(*p);
  return text;
}

LPSTR CharLowerA(LPSTR text) {
  uintptr_t v = reinterpret_cast<uintptr_t>(text);
  if ((v >> 16) == 0) return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(
                          static_cast<unsigned char>(ToLowerAnsi(static_cast<char>(v & 0xFF)))));
  for (char* p = text; *p; ++p) *p = ToLowerAnsi(*p);
  return text;
}

DWORD CharUpperBuffA(LPSTR text, DWORD length) {
  for (DWORD i = 0; text != nullptr && i < length; ++i) text[i] = ToUpperAnsi(text[i]);
  return text ? length : 0;
}

DWORD CharLowerBuffA(LPSTR text, DWORD length) {
  for (DWORD i = 0; text != nullptr && i < length; ++i) text[i] = ToLowerAnsi(text[i]);
  return text ? length : 0;
}

LPSTR CharNextA(LPCSTR text) {
  if (text == nullptr) return nullptr;
  return const_cast<LPSTR>(*text ? text + 1 : text);
}

LPSTR CharPrevA(LPCSTR start, LPCSTR current) {
  if (current == nullptr || current <= start) return const_cast<LPSTR>(start);
  return const_cast<LPSTR>(current - 1);
}

BOOL IsCharAlphaA(CHAR ch) { return ToUpperAnsi(ch) != ToLowerAnsi(ch) || static_cast<unsigned char>(ch) == 0xDF; }
BOOL IsCharAlphaNumericA(CHAR ch) { return IsCharAlphaA(ch) || (ch >= '0' && ch <= '9'); }
BOOL IsCharUpperA(CHAR ch) { return IsCharAlphaA(ch) && ToUpperAnsi(ch) == ch && ToLowerAnsi(ch) != ch; }
BOOL IsCharLowerA(CHAR ch) { return IsCharAlphaA(ch) && ToLowerAnsi(ch) == ch && ToUpperAnsi(ch) != ch; }

void MessageBeep(UINT) { RecordBeep(); }

// ---------------------------------------------------------------------------------------------

BOOL OpenClipboard(HWND) {
  // On a live display the clipboard is the desktop's: what another program copied comes first.
  DisplayClipboardFetch();
  auto& c = Clip();
  std::lock_guard<std::mutex> g(c.m);
  if (c.open && c.openBy != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.openBy = GetCurrentThreadId();
  c.changed = false;
  return TRUE;
}

BOOL CloseClipboard() {
  auto& c = Clip();
  bool changed = false;
  {
    std::lock_guard<std::mutex> g(c.m);
    if (!c.open) return FALSE;
    c.open = false;
    changed = c.changed;
  }
  // What this program copied is offered to the desktop's other programs.
  if (changed) DisplayClipboardChanged();
  return TRUE;
}

BOOL EmptyClipboard() {
  auto& c = Clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!c.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.text.clear();
  c.has = false;
  c.changed = true;
  if (c.handed != nullptr) GlobalFree(c.handed);
  c.handed = nullptr;
  c.dib.clear();
  c.hasDib = false;
  if (c.handedDib != nullptr) GlobalFree(c.handedDib);
  c.handedDib = nullptr;
  return TRUE;
}

namespace {
// The clipboard takes a CF_DIB block's bytes as they are; it owns the block from then on.
HANDLE SetClipboardDib(HANDLE data) {
  auto& c = Clip();
  std::vector<uint8_t> bytes;
  if (data != nullptr) {
    auto* p = static_cast<const uint8_t*>(GlobalLock(data));
    if (p == nullptr) return nullptr;
    bytes.assign(p, p + GlobalSize(data));
    GlobalUnlock(data);
    GlobalFree(data);
  }
  std::lock_guard<std::mutex> g(c.m);
  if (!c.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  c.dib = std::move(bytes);
  c.hasDib = true;
  c.changed = true;
  return data;
}

HANDLE GetClipboardDib() {
  auto& c = Clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!c.open || !c.hasDib) return nullptr;
  if (c.handedDib != nullptr) GlobalFree(c.handedDib);
  c.handedDib = GlobalAlloc(GMEM_MOVEABLE, std::max<size_t>(c.dib.size(), 1));
  if (c.handedDib == nullptr) return nullptr;
  auto* p = static_cast<uint8_t*>(GlobalLock(c.handedDib));
  if (!c.dib.empty()) std::memcpy(p, c.dib.data(), c.dib.size());
  GlobalUnlock(c.handedDib);
  return c.handedDib;
}
}  // namespace

HANDLE SetClipboardData(UINT format, HANDLE data) {
  if (format == CF_DIB) return SetClipboardDib(data);
  if (format != CF_TEXT && format != CF_OEMTEXT) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto& c = Clip();
  std::string text;
  if (data != nullptr) {
    auto* p = static_cast<const char*>(GlobalLock(data));
    if (p == nullptr) return nullptr;
    size_t size = GlobalSize(data);
    text.assign(p, strnlen(p, size));
    GlobalUnlock(data);
    GlobalFree(data);  // the clipboard owns the block now
  }
  std::lock_guard<std::mutex> g(c.m);
  if (!c.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  c.text = text;
  c.has = true;
  c.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (format == CF_DIB) return GetClipboardDib();
  auto& c = Clip();
  std::lock_guard<std::mutex> g(c.m);
  if (!c.open || !c.has || (format != CF_TEXT && format != CF_OEMTEXT)) return nullptr;
  if (c.handed != nullptr) GlobalFree(c.handed);
  c.handed = GlobalAlloc(GMEM_MOVEABLE, c.text.size() + 1);
  if (c.handed == nullptr) return nullptr;
  auto* p = static_cast<char*>(GlobalLock(c.handed));
  std::memcpy(p, c.text.c_str(), c.text.size() + 1);
  GlobalUnlock(c.handed);
  return c.handed;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  std::lock_guard<std::mutex> g(Clip().m);
  if (format == CF_DIB) return Clip().hasDib ? TRUE : FALSE;
  return Clip().has && (format == CF_TEXT || format == CF_OEMTEXT) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return LoadShape(instance, name, true); }
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name)) return LoadCursorA(instance, reinterpret_cast<LPCSTR>(name));
  std::string n = win32::WideToAnsi(name);
  return LoadCursorA(instance, n.c_str());
}
HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return LoadShape(instance, name, false); }
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  if (name == nullptr || IS_INTRESOURCE(name)) return LoadIconA(instance, reinterpret_cast<LPCSTR>(name));
  std::string n = win32::WideToAnsi(name);
  return LoadIconA(instance, n.c_str());
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard<std::mutex> g(TheShapes().m);
  HCURSOR old = TheShapes().current;
  TheShapes().current = cursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> g(TheShapes().m);
  return TheShapes().current;
}

int ShowCursor(BOOL show) {
  std::lock_guard<std::mutex> g(TheShapes().m);
  return show ? ++TheShapes().showCount : --TheShapes().showCount;
}

BOOL DestroyCursor(HCURSOR cursor) { return cursor != nullptr ? TRUE : FALSE; }
BOOL DestroyIcon(HICON icon) { return icon != nullptr ? TRUE : FALSE; }
HICON CopyIcon(HICON icon) { return icon; }
