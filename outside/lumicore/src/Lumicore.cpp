// The five controls: one COM object class whose behaviour follows its member table, its window,
// its events and the operations behind the action codes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "afx/afxocc.h"
#include "afx/hooks.h"
#include "afx/render.h"
#include "afx/winuser.h"
#include "com/class_factory.h"
#include "com/combase.h"
#include "com/refcounted.h"
#include "control_internal.h"
#include "image.h"
#include "twain_session.h"
#include "win32/memory.h"
#include "win32/profile.h"
#include "win32/root.h"

namespace lumicore {

namespace {

std::atomic<long> g_liveObjects{0};
constexpr char kWindowClass[] = "LumicoreControl";

// Dispatch ids with a meaning inside the controls.
namespace scan {
constexpr DISPID kAction = 3, kDialogPage = 5, kSourceKind = 8, kDialogResult = 11, kAllPages = 12, kDuplex = 29,
                 kCompression = 53, kFileFormat = 55, kFormatName = 56, kFileType = 59, kOpen = 66, kImgpLink = 84,
                 kFormLink = 85, kErrorNumber = 86, kErrorText = 87, kPageSource = 88, kPageSourceReady = 91,
                 kImageFile = 96, kImageSize = 98, kWidth = 99, kHeight = 100, kIniFile = 79, kIniSection = 80,
                 kScannerName = 112, kScannerList = 114, kXResolution = 164, kYResolution = 165, kRegionEnable = 69,
                 kRegionTop = 71, kRegionLeft = 72, kRegionWidth = 73, kRegionHeight = 74, kRotation = 78,
                 kFrontDisplay = 82, kBackDisplay = 83;
// The choices of the settings page that have no member of their own: kept with the settings.
constexpr DISPID kColourChoice = 1001, kHighResolutionChoice = 1002;
constexpr DISPID kChoices[] = {kColourChoice, kHighResolutionChoice};
// A bound on the thread's messages handled between two pages.
constexpr int kMaxPumped = 256;
}  // namespace scan
namespace imgp {
constexpr DISPID kAction = 2, kDialogPage = 3, kDialogResult = 6, kIniFile = 7, kIniSection = 8, kErrorNumber = 83, kErrorText = 84,
                 kDeskewAngle = 93, kDespeckle = 94, kPatch = 95, kBarCount = 97, kBarValue = 98, kBarY = 99,
                 kBarX = 100, kBarType = 101, kDeshade = 102, kHorz = 108, kVert = 113, kLink = 127;
constexpr DISPID kOffered[] = {10, 27, 30, 35, 47, 51, 54, 57, 66, 75};
}  // namespace imgp
namespace form {
constexpr DISPID kAction = 2, kDialogPage = 3, kDialogResult = 5, kAvailable = 7, kErrorNumber = 8, kErrorText = 9, kIniFile = 10,
                 kIniSection = 11, kMasterFile = 12, kCount = 13, kConfidence = 14, kOffset = 15, kName = 17,
                 kMasterIndex = 26, kMasterCount = 27, kMasterSection = 30, kLink = 41, kPage = 43;
}  // namespace form
namespace prnt {
constexpr DISPID kAction = 2, kSetupResult = 16, kJobTitle = 18, kPrintFile = 66, kPrintFileReady = 69;
}  // namespace prnt
namespace view {
constexpr DISPID kImageCommand = 17, kScrollX = 45, kScrollY = 47, kColor = 64, kBackColor = -501,
                 kImageFile = 31, kZoomDen = 39, kZoomNum = 40, kCurrent = 57, kCount = 58, kHeight = 68,
                 kWidth = 69, kTop = 70, kLeft = 71, kType = 73, kCommand = 77, kImageWidth = 80,
                 kImageHeight = 81, kDisplayWidth = 82, kDisplayHeight = 83, kDisplayHandle = 85;
}  // namespace view

// The member whose put runs an operation; none for the view.
DISPID ActionDispid(ControlKind kind) {
  switch (kind) {
    case kScan: return scan::kAction;
    case kImgp: return imgp::kAction;
    case kForm: return form::kAction;
    case kPrnt: return prnt::kAction;
    default: return DISPID_UNKNOWN;
  }
}

// The output file formats of the scanner control, by name, with their extensions.
struct FileFormat {
  const char* name;
  const char* extension;
};
constexpr FileFormat kFormats[] = {{"TIFF", "tif"}, {"JPEG", "jpg"}, {"BMP", "bmp"}};

struct Value {
  VARTYPE vt = VT_EMPTY;
  LONG number = 0;
  float real = 0.0f;
  std::u16string text;
};

// A settings page: its caption and the boolean properties it shows, with their texts.
struct Page {
  const char16_t* caption = nullptr;  // null: no such page
  std::vector<std::pair<const char*, DISPID>> settings;
};

Page ImgpPage(LONG page) {
  switch (page) {
    case 1: return {u"Bar Code", {{"Read bar codes", 9}}};
    case 4: return {u"Patch Code", {{"Read patch codes", 29}}};
    case 5: return {u"Deskew", {{"Deskew", 36}, {"Correct the page", 34}}};
    case 6: return {u"Black Border", {{"Remove the black border", 50}}};
    case 7: return {u"Deshade", {{"Deshade", 56}, {"Correct the page", 58}}};
    case 8: return {u"Despeckle", {{"Despeckle", 46}}};
    case 9: return {u"Image Filter", {{"Filter the image", 26}}};
    case 10: return {u"Lines", {{"Remove horizontal lines", 65}, {"Remove vertical lines", 74}}};
    case 11: return {u"Streaks", {{"Remove streaks", 53}}};
    default: return {};
  }
}

Page FormPage(LONG page) {
  if (page != 1) return {};
  return {u"Forms Recognition", {{"Recognise forms on the front", 6}, {"Recognise forms on the back", 20}}};
}

class Control;
// Controls by link value (handed from image processing and forms to the scanner).
std::map<LONG, Control*>& Links() {
  static std::map<LONG, Control*> links;
  return links;
}
LONG g_nextLink = 1;

// The compression code of a page written in this output format: TIFF is G4 for a black and
// white page and uncompressed otherwise.
int CompressionOf(const std::string& format, int depth) {
  if (format == "JPEG") return kCompressionJpeg;
  if (format == "BMP") return kCompressionBmp;
  return depth == 1 ? kCompressionG4 : kCompressionNone;
}

// A scripted page without a file of its own: white, with a black frame and a diagonal, so that
// its turns and cuts show.
Image ScriptedPicture(int width, int height, int depth) {
  Image image = BlankImage(width, height, depth);
  auto black = [&](int x, int y) {
    std::fill_n(image.rgb.begin() + static_cast<ptrdiff_t>((static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3), 3, 0);
  };
  for (int x = 0; x < width; ++x) {
    black(x, 0);
    black(x, height - 1);
  }
  for (int y = 0; y < height; ++y) {
    black(0, y);
    black(width - 1, y);
    black(static_cast<int>(static_cast<int64_t>(y) * (width - 1) / std::max(1, height - 1)), y);
  }
  return image;
}

// The printer's spool folder in the system root: each job is "job<n>.png", the page as printed,
// with "job<n>.ini" naming its title and document.
std::filesystem::path SpoolFolder() { return win32::SystemRoot() / "spool" / "Lumicore"; }

// The page of the file rendered as the printer's PNG; false when the file cannot be read or the
// job cannot be written (then nothing of the job is left).
bool SpoolPage(const std::string& file, const std::string& title) {
  Image image;
  std::string error;
  if (!ReadImageFile(win32::MapPath(std::string_view(file)).string(), &image, &error)) return false;
  std::error_code code;
  const std::filesystem::path folder = SpoolFolder();
  std::filesystem::create_directories(folder, code);
  int job = 1;
  while (job < 100000 && std::filesystem::exists(folder / ("job" + std::to_string(job) + ".png"), code)) ++job;
  const std::filesystem::path png = folder / ("job" + std::to_string(job) + ".png");
  const std::filesystem::path record = folder / ("job" + std::to_string(job) + ".ini");
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) ::DeleteObject(bitmap);
    return false;
  }
  auto* pixels = static_cast<uint8_t*>(bits);
  for (size_t i = 0; i < image.rgb.size() / 3; ++i) {
    pixels[i * 4] = image.rgb[i * 3 + 2];
    pixels[i * 4 + 1] = image.rgb[i * 3 + 1];
    pixels[i * 4 + 2] = image.rgb[i * 3];
    pixels[i * 4 + 3] = 0;
  }
  const std::filesystem::path part = png.string() + ".part";
  bool spooled = afx::SavePng(bitmap, part.string());
  ::DeleteObject(bitmap);
  spooled = spooled && WritePrivateProfileStringA("Job", "Title", title.c_str(), record.c_str()) &&
            WritePrivateProfileStringA("Job", "Document", file.c_str(), record.c_str());
  if (spooled) std::filesystem::rename(part, png, code);
  if (!spooled || code) {
    std::filesystem::remove(part, code);
    std::filesystem::remove(record, code);
    return false;
  }
  return true;
}

// A page encoded between events 3 and 4: its values are known in event 4, its bytes are written
// after it.
struct PreparedPage {
  bool ready = false;
  int width = 0;
  int height = 0;
  int compression = 0;
  std::vector<uint8_t> bytes;
};

struct Rectangle {
  float left = 0, top = 0, width = 0, height = 0;
  LONG type = 0;
  COLORREF color = RGB(255, 0, 0);
};

// The part of the picture as a packed DIB (header and bottom-up 24-bit rows) in a movable block,
// as the clipboard takes it; null when nothing of the picture is in the part.
HGLOBAL MakeDib(const Image& image, int left, int top, int width, int height) {
  Image part;
  if (!Cut(image, left, top, width, height, &part)) return nullptr;
  const size_t stride = (static_cast<size_t>(part.width) * 3 + 3) / 4 * 4;
  const size_t size = sizeof(BITMAPINFOHEADER) + stride * static_cast<size_t>(part.height);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* bytes = block != nullptr ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (bytes == nullptr) {
    if (block != nullptr) GlobalFree(block);
    return nullptr;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = part.width;
  header.biHeight = part.height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(part.height));
  std::memcpy(bytes, &header, sizeof header);
  for (int y = 0; y < part.height; ++y) {
    uint8_t* row = bytes + sizeof header + static_cast<size_t>(part.height - 1 - y) * stride;
    const uint8_t* src = part.rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(part.width) * 3;
    for (int x = 0; x < part.width; ++x) {
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
  }
  GlobalUnlock(block);
  return block;
}

// The block put on the clipboard, which owns it from then on; false when the clipboard is busy.
bool ToClipboard(HWND owner, HGLOBAL block) {
  if (block == nullptr) return false;
  if (!OpenClipboard(owner)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_DIB, block) != nullptr;
  if (!put) GlobalFree(block);
  CloseClipboard();
  return put;
}

class Control : public com::RefCounted<Control, IDispatch, IControlWindow, IConnectionPointContainer> {
 public:
  explicit Control(ControlKind kind) : kind_(kind), table_(Table(kind)), link_(g_nextLink++) {
    ++g_liveObjects;
    Links()[link_] = this;
  }
  virtual ~Control() {
    Links().erase(link_);
    if (hwnd_ != nullptr) {
      ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
      ::DestroyWindow(hwnd_);
    }
    for (IDispatch* sink : sinks_)
      if (sink != nullptr) sink->Release();
    --g_liveObjects;
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *object = static_cast<IDispatch*>(this);
    } else if (iid == IID_IControlWindow) {
      *object = static_cast<IControlWindow*>(this);
    } else if (iid == IID_IConnectionPointContainer) {
      *object = static_cast<IConnectionPointContainer*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }

  // IDispatch
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argumentError) override;

  // IControlWindow
  HRESULT CreateControlWindow(HWND parent, const RECT* rect, DWORD style, UINT id, LPCSTR windowName,
                              HWND* window) override;
  HRESULT GetEventInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = DIID_LumicoreEvents;
    return S_OK;
  }

  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  HRESULT Advise(IUnknown* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);
  void WindowGone() { hwnd_ = nullptr; }
  void Paint(HDC dc);

 private:
  // Members.
  void Get(const Member& member, const VARIANT* index, VARIANT* result);
  void Put(const Member& member, const VARIANT& value);
  void Method(const Member& member);

  LONG Number(DISPID id, LONG fallback = 0) const {
    auto found = values_.find(id);
    return found != values_.end() ? found->second.number : fallback;
  }
  std::string Text(DISPID id) const {
    auto found = values_.find(id);
    return found != values_.end() ? Narrow(found->second.text) : "";
  }
  void SetNumber(DISPID id, VARTYPE vt, LONG n) {
    Value& v = values_[id];
    v.vt = vt;
    v.number = n;
  }
  void SetText(DISPID id, const std::string& text) {
    Value& v = values_[id];
    v.vt = VT_BSTR;
    v.text = Wide(text);
  }

  // Operations.
  void Action(LONG code);
  void ScanAction(LONG code);
  void ImgpAction(LONG code);
  void FormAction(LONG code);
  void PrntAction(LONG code);
  void CheckActionFault(LONG code) const;
  bool ScannerDialog();
  bool SettingsPage(const struct Page& page);
  void OpenSource();
  void RunPages(bool import);
  void OpenTwainSource();
  void RunTwainPages();
  void DeliverScanned(const ScannedPage& page);
  void PumpBetweenPages();
  void DeliverPage(const std::string& section, bool import);
  bool PreparePage(const std::string& section, const std::string& source, bool import);
  bool StorePage(const std::string& target);
  void LinkPage(const std::string& section);
  void FireError(const std::string& section, int errorCode);
  bool Persistent(DISPID id, DISPID fileId, DISPID sectionId) const;
  void LoadSettings(DISPID fileId, DISPID sectionId);
  void SaveSettings(DISPID fileId, DISPID sectionId);
  void SaveMaster();
  void ViewCommand(LONG command);
  Rectangle* CurrentObject();
  const Image& Shown();

  // Events.
  void Fire(DISPID event, VARIANT* arguments = nullptr, UINT count = 0);

  // Values of the current page (the scanner's page, or the page the linked scanner delivered).
  int PageInt(const std::string& key, int fallback = 0) const { return ScriptInt(page_, key, fallback); }

  ControlKind kind_;
  const ControlTable& table_;
  LONG link_;
  HWND hwnd_ = nullptr;
  std::map<DISPID, Value> values_;
  std::vector<IDispatch*> sinks_;  // by cookie - 1; null once unadvised
  // Scanner state.
  bool open_ = false;
  bool running_ = false;
  bool inPageEvent_ = false;
  bool refused_ = false;
  bool stopped_ = false;
  bool backSide_ = false;  // the page in hand is the back of a duplex sheet
  std::string page_;  // the script section of the page in hand
  PreparedPage prepared_;  // the page in hand, encoded
  std::unique_ptr<TwainSession> twain_;  // the scanner's source, when the scanner is a TWAIN one
  int xCode_ = 0, yCode_ = 0;  // the one-bit resolution codes of the page taken from the source
  // View state.
  std::vector<Rectangle> objects_;
  Image shown_;             // the picture of the view's file; empty when it cannot be read
  std::string shownFile_;   // the file it was read from
  std::filesystem::file_time_type shownTime_{};
  int refreshes_ = 0;
};

class ConnectionPoint final : public com::RefCounted<ConnectionPoint, IConnectionPoint> {
 public:
  explicit ConnectionPoint(Control* owner) : owner_(owner) { static_cast<IDispatch*>(owner_)->AddRef(); }
  ~ConnectionPoint() { static_cast<IDispatch*>(owner_)->Release(); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *object = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetConnectionInterface(IID* iid) override {
    if (iid == nullptr) return E_POINTER;
    *iid = DIID_LumicoreEvents;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    return static_cast<IDispatch*>(owner_)->QueryInterface(IID_IConnectionPointContainer,
                                                           reinterpret_cast<void**>(container));
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return owner_->Advise(sink, cookie); }
  HRESULT Unadvise(DWORD cookie) override { return owner_->Unadvise(cookie); }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

 private:
  Control* owner_;
};

LRESULT ControlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;  // the paint fills the whole window
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(hwnd, &paint);
    if (auto* control = reinterpret_cast<Control*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA))) control->Paint(dc);
    ::EndPaint(hwnd, &paint);
    return 0;
  }
  if (message == WM_NCDESTROY) {
    if (auto* control = reinterpret_cast<Control*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA))) control->WindowGone();
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

// The class stays registered when the module is unloaded and loaded again: a class of an earlier
// load, whose procedure has gone with it, is registered anew.
bool RegisterWindowClass() {
  WNDCLASSA wc{};
  if (::GetClassInfoA(nullptr, kWindowClass, &wc)) {
    if (wc.lpfnWndProc == &ControlWindowProc) return true;
    ::UnregisterClassA(kWindowClass, nullptr);
  }
  wc = WNDCLASSA{};
  wc.lpfnWndProc = &ControlWindowProc;
  wc.lpszClassName = kWindowClass;
  return ::RegisterClassA(&wc) != 0;
}

void FillException(EXCEPINFO* exception, int code) {
  if (exception == nullptr) return;
  *exception = EXCEPINFO{};
  exception->scode = static_cast<SCODE>(0x800A0000u | static_cast<uint16_t>(code));
  const std::u16string text = Wide(ErrorText(code));
  exception->bstrDescription = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  exception->bstrSource = SysAllocString(u"Lumicore");
}

// The kind of member a call asks for.
MemberKind KindOf(const ControlTable& table, DISPID id, WORD flags) {
  if ((flags & DISPATCH_PROPERTYPUT) != 0) return kPut;
  if ((flags & DISPATCH_PROPERTYGET) != 0) return FindMember(table, id, kIndexedGet) != nullptr ? kIndexedGet : kGet;
  return kMethod;
}

HRESULT Control::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) {
  const Member* member = FindMember(table_, id, KindOf(table_, id, flags));
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  const UINT given = params != nullptr ? params->cArgs : 0;
  const UINT wanted = member->kind == kPut || member->kind == kIndexedGet ? 1 : 0;
  if (given != wanted) return DISP_E_BADPARAMCOUNT;
  const VARTYPE argumentType = member->kind == kPut ? member->type : VARTYPE{VT_I2};
  if (wanted == 1 && params->rgvarg[0].vt != argumentType) {
    if (argumentError != nullptr) *argumentError = 0;
    return DISP_E_TYPEMISMATCH;
  }
  RecordCall({kind_, id, flags, member->type});
  // An event handler inside the call may drop the container's reference.
  AddRef();
  HRESULT hr = S_OK;
  try {
    const int fault = ScriptInt("Faults", std::string(table_.name) + "." + std::to_string(id), 0);
    if (fault != 0) throw Failure{fault};
    VARIANT answer;
    VariantInit(&answer);
    switch (member->kind) {
      case kGet:
      case kIndexedGet:
        Get(*member, wanted == 1 ? &params->rgvarg[0] : nullptr, &answer);
        break;
      case kPut:
        Put(*member, params->rgvarg[0]);
        break;
      case kMethod:
        Method(*member);
        break;
    }
    if (result != nullptr) {
      *result = answer;
    } else {
      VariantClear(&answer);
    }
  } catch (const Failure& failure) {
    FillException(exception, failure.code);
    hr = DISP_E_EXCEPTION;
  }
  Release();
  return hr;
}

HRESULT Control::CreateControlWindow(HWND parent, const RECT* rect, DWORD style, UINT id, LPCSTR windowName,
                                     HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = nullptr;
  if (hwnd_ != nullptr) return E_UNEXPECTED;
  if (!RegisterWindowClass()) return E_FAIL;
  const RECT none{0, 0, 0, 0};
  const RECT& r = rect != nullptr ? *rect : none;
  hwnd_ = ::CreateWindowExA(0, kWindowClass, windowName != nullptr ? windowName : "", style | WS_CHILD, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, parent,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (hwnd_ == nullptr) return E_FAIL;
  ::SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  *window = hwnd_;
  return S_OK;
}

HRESULT Control::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  if (!(iid == DIID_LumicoreEvents)) return CONNECT_E_NOCONNECTION;
  *point = new (std::nothrow) ConnectionPoint(this);
  return *point != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT Control::Advise(IUnknown* sink, DWORD* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  IDispatch* dispatch = nullptr;
  if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return CONNECT_E_CANNOTCONNECT;
  sinks_.push_back(dispatch);
  *cookie = static_cast<DWORD>(sinks_.size());
  return S_OK;
}

HRESULT Control::Unadvise(DWORD cookie) {
  if (cookie == 0 || cookie > sinks_.size() || sinks_[cookie - 1] == nullptr) return CONNECT_E_NOCONNECTION;
  IDispatch* sink = sinks_[cookie - 1];
  sinks_[cookie - 1] = nullptr;
  sink->Release();
  return S_OK;
}

void Control::Fire(DISPID event, VARIANT* arguments, UINT count) {
  std::vector<IDispatch*> sinks;
  for (IDispatch* sink : sinks_)
    if (sink != nullptr) {
      sink->AddRef();
      sinks.push_back(sink);
    }
  DISPPARAMS params{arguments, nullptr, count, 0};
  for (IDispatch* sink : sinks) {
    sink->Invoke(event, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
}

// ---------------------------------------------------------------------------------------------
// Members.

void PutNumber(VARIANT* v, VARTYPE vt, LONG n) {
  v->vt = vt;
  if (vt == VT_I2) v->iVal = static_cast<SHORT>(n);
  else if (vt == VT_BOOL) v->boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  else v->lVal = n;
}

void PutReal(VARIANT* v, float f) {
  v->vt = VT_R4;
  v->fltVal = f;
}

void PutText(VARIANT* v, const std::string& text) {
  const std::u16string wide = Wide(text);
  v->vt = VT_BSTR;
  v->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  if (v->bstrVal == nullptr) v->vt = VT_EMPTY;
}

float ScriptReal(const std::string& section, const std::string& key) {
  return std::strtof(ScriptText(section, key, "0").c_str(), nullptr);
}

std::string ScannerName(int i) { return i == 1 ? ScriptText("Scanners", "1", "Plexaris 4700") : ScriptText("Scanners", std::to_string(i)); }

void Control::Get(const Member& member, const VARIANT* index, VARIANT* result) {
  const DISPID id = member.dispid;
  const int i = index != nullptr ? index->iVal : 0;
  const std::string item = std::to_string(i);
  if (id == 1 || (kind_ == kView && id == 44)) return PutText(result, "Lumicore 4.2 " + std::string(table_.name));
  switch (kind_) {
    case kScan:
      switch (id) {
        case scan::kDuplex: return PutNumber(result, VT_BOOL, Number(scan::kDuplex, ScriptInt("Scan", "Duplex", 0)));
        case scan::kOpen: return PutNumber(result, VT_BOOL, open_ ? 1 : 0);
        case scan::kCompression: return PutNumber(result, VT_I4, prepared_.compression);
        case scan::kImageSize: return PutNumber(result, VT_I4, static_cast<LONG>(prepared_.bytes.size()));
        case scan::kWidth: return PutNumber(result, VT_I2, prepared_.width);
        case scan::kHeight: return PutNumber(result, VT_I2, prepared_.height);
        case scan::kXResolution: return PutNumber(result, VT_I4, ScannerIsTwain() ? xCode_ : PageInt("XResolution"));
        case scan::kYResolution: return PutNumber(result, VT_I4, ScannerIsTwain() ? yCode_ : PageInt("YResolution"));
        case scan::kErrorText: return PutText(result, ErrorText(Number(scan::kErrorNumber)));
        case scan::kFormatName:
          return PutText(result, i >= 1 && i <= static_cast<int>(std::size(kFormats)) ? kFormats[i - 1].name : "");
        case scan::kScannerList: {
          if (!ScannerIsTwain()) return PutText(result, i >= 1 ? ScannerName(i) : "");
          const std::vector<std::string> sources = TwainSession::Sources();
          return PutText(result, i >= 1 && i <= static_cast<int>(sources.size()) ? sources[static_cast<size_t>(i - 1)] : "");
        }
        case scan::kFileType: {
          // A script may give the scanner's format a file type of its own, as a control with other
          // formats would.
          const std::string scripted = ScannerIsTwain() || Number(scan::kSourceKind) == 1 ? "" : ScriptText("Scan", "FileType");
          if (!scripted.empty()) return PutText(result, scripted);
          const std::string format = Text(scan::kFileFormat);
          for (const FileFormat& f : kFormats)
            if (format == f.name) return PutText(result, f.extension);
          return PutText(result, kFormats[0].extension);
        }
        default: break;
      }
      break;
    case kImgp:
      if (std::find(std::begin(imgp::kOffered), std::end(imgp::kOffered), id) != std::end(imgp::kOffered))
        return PutNumber(result, VT_BOOL, ScriptInt("Features", std::to_string(id), 1));
      switch (id) {
        case imgp::kErrorText: return PutText(result, ErrorText(Number(imgp::kErrorNumber)));
        case imgp::kDeskewAngle: return PutReal(result, page_.empty() ? 0.0f : ScriptReal(page_, "DeskewAngle"));
        case imgp::kDespeckle: return PutNumber(result, VT_I4, PageInt("DespeckleRemoved"));
        case imgp::kPatch: return PutNumber(result, VT_I2, PageInt("PatchCode"));
        case imgp::kBarCount: return PutNumber(result, VT_I2, PageInt("BarCodes"));
        case imgp::kBarValue: return PutText(result, page_.empty() ? "" : ScriptText(page_, "BarCode" + item + "Value"));
        case imgp::kBarX: return PutNumber(result, VT_I2, PageInt("BarCode" + item + "X"));
        case imgp::kBarY: return PutNumber(result, VT_I2, PageInt("BarCode" + item + "Y"));
        case imgp::kBarType: return PutNumber(result, VT_I2, PageInt("BarCode" + item + "Type"));
        case imgp::kDeshade: return PutNumber(result, VT_I2, PageInt("DeshadeCount"));
        case imgp::kHorz: return PutNumber(result, VT_I2, PageInt("HorzLines"));
        case imgp::kVert: return PutNumber(result, VT_I2, PageInt("VertLines"));
        case imgp::kLink: return PutNumber(result, VT_I4, link_);
        default: break;
      }
      break;
    case kForm:
      switch (id) {
        case form::kAvailable: return PutNumber(result, VT_BOOL, ScriptInt("Features", "Forms", 1));
        case form::kErrorText: return PutText(result, ErrorText(Number(form::kErrorNumber)));
        case form::kCount: return PutNumber(result, VT_I2, PageInt("Forms"));
        case form::kConfidence: return PutReal(result, page_.empty() ? 0.0f : ScriptReal(page_, "Form" + item + "Confidence"));
        case form::kOffset: return PutReal(result, page_.empty() ? 0.0f : ScriptReal(page_, "Form" + item + "Offset"));
        case form::kName: return PutText(result, page_.empty() ? "" : ScriptText(page_, "Form" + item + "Name"));
        case form::kPage: return PutNumber(result, VT_I2, PageInt("Form" + item + "Page"));
        case form::kMasterCount: return PutNumber(result, VT_I2, ScriptInt("Features", "Masters", 0));
        case form::kLink: return PutNumber(result, VT_I4, link_);
        default: break;
      }
      break;
    case kView: {
      const Image& shown = Shown();
      const int width = shown.width, height = shown.height;
      const LONG num = Number(view::kZoomNum, 1), den = std::max<LONG>(1, Number(view::kZoomDen, 1));
      switch (id) {
        case view::kImageWidth: return PutNumber(result, VT_I2, width);
        case view::kImageHeight: return PutNumber(result, VT_I2, height);
        case view::kDisplayWidth: return PutNumber(result, VT_I2, width * num / den);
        case view::kDisplayHeight: return PutNumber(result, VT_I2, height * num / den);
        case view::kZoomNum: return PutNumber(result, VT_I2, num);
        case view::kZoomDen: return PutNumber(result, VT_I2, Number(view::kZoomDen, 1));
        case view::kCount: return PutNumber(result, VT_I2, static_cast<LONG>(objects_.size()));
        case view::kDisplayHandle: return PutNumber(result, VT_I4, link_);
        case view::kLeft:
        case view::kTop:
        case view::kWidth:
        case view::kHeight: {
          const Rectangle* r = CurrentObject();
          const float f = r == nullptr ? 0.0f
                          : id == view::kLeft ? r->left
                          : id == view::kTop  ? r->top
                          : id == view::kWidth ? r->width
                                               : r->height;
          return PutReal(result, f);
        }
        default: break;
      }
      break;
    }
    default:
      break;
  }
  // A kept property: what was last put, or zero.
  auto found = values_.find(id);
  if (member.type == VT_BSTR) return PutText(result, found != values_.end() ? Narrow(found->second.text) : "");
  if (member.type == VT_R4) return PutReal(result, found != values_.end() ? found->second.real : 0.0f);
  PutNumber(result, member.type, found != values_.end() ? found->second.number : 0);
}

void Control::Put(const Member& member, const VARIANT& value) {
  Value& v = values_[member.dispid];
  v.vt = value.vt;
  switch (value.vt) {
    case VT_I2: v.number = value.iVal; break;
    case VT_I4: v.number = value.lVal; break;
    case VT_BOOL: v.number = value.boolVal != VARIANT_FALSE ? 1 : 0; break;
    case VT_R4: v.real = value.fltVal; break;
    case VT_BSTR: v.text = com::BstrText(value.bstrVal); break;
    default: break;
  }
  if (kind_ == kView) {
    if (Rectangle* r = CurrentObject()) {
      if (member.dispid == view::kLeft) r->left = value.fltVal;
      if (member.dispid == view::kTop) r->top = value.fltVal;
      if (member.dispid == view::kWidth) r->width = value.fltVal;
      if (member.dispid == view::kHeight) r->height = value.fltVal;
      if (member.dispid == view::kType) r->type = value.lVal;
      if (member.dispid == view::kColor) r->color = static_cast<COLORREF>(value.lVal);
    }
    if (member.dispid == view::kCommand) ViewCommand(value.lVal);
    if (member.dispid == view::kImageCommand && value.lVal == 10) {
      const Image& image = Shown();
      ToClipboard(hwnd_, MakeDib(image, 0, 0, image.width, image.height));
    }
    if (hwnd_ != nullptr) ::InvalidateRect(hwnd_, nullptr, FALSE);
    return;
  }
  if (member.dispid == ActionDispid(kind_)) Action(value.lVal);
}

void Control::Method(const Member&) {
  ++refreshes_;
  if (hwnd_ != nullptr) ::InvalidateRect(hwnd_, nullptr, FALSE);
}

// The view: its back colour, the picture zoomed by dispid 40 / dispid 39 and scrolled by dispids
// 45 and 47, and the rectangles over it in their colours. Other controls show nothing.
void Control::Paint(HDC dc) {
  if (kind_ != kView || hwnd_ == nullptr) return;
  RECT client{};
  ::GetClientRect(hwnd_, &client);
  auto back = values_.find(view::kBackColor);
  HBRUSH brush = ::CreateSolidBrush(back != values_.end() ? static_cast<COLORREF>(back->second.number)
                                                          : ::GetSysColor(COLOR_BTNSHADOW));
  ::FillRect(dc, &client, brush);
  ::DeleteObject(brush);
  const Image& image = Shown();
  if (image.width <= 0) return;
  const LONG num = std::max<LONG>(1, Number(view::kZoomNum, 1)), den = std::max<LONG>(1, Number(view::kZoomDen, 1));
  const int scrollX = Number(view::kScrollX), scrollY = Number(view::kScrollY);
  auto zoom = [&](double v) { return static_cast<int>(std::lround(v * num / den)); };
  const size_t stride = (static_cast<size_t>(image.width) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> bits(stride * static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const uint8_t* src = image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 3;
      uint8_t* dst = bits.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  ::StretchDIBits(dc, -scrollX, -scrollY, zoom(image.width), zoom(image.height), 0, 0, image.width, image.height,
                  bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  for (const Rectangle& r : objects_) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, r.color);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::Rectangle(dc, zoom(r.left) - scrollX, zoom(r.top) - scrollY, zoom(r.left + r.width) - scrollX,
                zoom(r.top + r.height) - scrollY);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
  ::SelectObject(dc, oldBrush);
}

// ---------------------------------------------------------------------------------------------
// Operations.

void Control::CheckActionFault(LONG code) const {
  const int fault = ScriptInt("Faults", std::string(table_.name) + ".Action" + std::to_string(code), 0);
  if (fault != 0) throw Failure{fault};
}

// The scanner's settings dialog, page by dispid 5: 1 the scanner selection, 2 the scanner's
// settings, 3 the output file format, 4 the advanced settings; another page is not shown.
bool Control::ScannerDialog() {
  switch (Number(scan::kDialogPage)) {
    case 1: {
      std::vector<std::string> names;
      if (ScannerIsTwain()) names = TwainSession::Sources();
      for (int i = 1; !ScannerIsTwain() && i <= kLumicoreMaxPages; ++i) {
        std::string name = ScannerName(i);
        if (name.empty()) break;
        names.push_back(std::move(name));
      }
      std::string chosen = Text(scan::kScannerName);
      if (!ShowChoice(hwnd_, u"Select Scanner", names, &chosen)) return false;
      SetText(scan::kScannerName, chosen);
      return true;
    }
    case 2: {
      if (values_.count(scan::kDuplex) == 0) SetNumber(scan::kDuplex, VT_BOOL, ScriptInt("Scan", "Duplex", 0));
      return SettingsPage(Page{u"Scanner Settings",
                               {{"Scan both sides", scan::kDuplex},
                                {"Scan in colour", scan::kColourChoice},
                                {"Scan at 300 dots per inch", scan::kHighResolutionChoice}}});
    }
    case 3: {
      std::vector<std::string> names;
      for (const FileFormat& f : kFormats) names.emplace_back(f.name);
      std::string chosen = Text(scan::kFileFormat);
      if (!ShowChoice(hwnd_, u"Image File Format", names, &chosen)) return false;
      SetText(scan::kFileFormat, chosen);
      return true;
    }
    case 4: return SettingsPage(Page{u"Advanced Settings", {{"Settings for each side", 77}}});
    default: return false;
  }
}

bool Control::SettingsPage(const Page& page) {
  if (page.caption == nullptr) return false;
  std::vector<SettingCheck> checks;
  for (const auto& [text, id] : page.settings) checks.push_back({text, Number(id) != 0});
  if (!ShowSettingsPage(hwnd_, page.caption, &checks)) return false;
  for (size_t i = 0; i < checks.size(); ++i) SetNumber(page.settings[i].second, VT_BOOL, checks[i].on ? 1 : 0);
  return true;
}

void Control::Action(LONG code) {
  CheckActionFault(code);
  switch (kind_) {
    case kScan: return ScanAction(code);
    case kImgp: return ImgpAction(code);
    case kForm: return FormAction(code);
    case kPrnt: return PrntAction(code);
    default: return;
  }
}

void Control::ScanAction(LONG code) {
  switch (code) {
    case 1: return OpenSource();
    case 2:
    case 3:
      if (running_) throw Failure{kErrorState};
      if (twain_) twain_->Close();
      open_ = false;
      return;
    case 4:
    case 5:
      if (!open_ || running_) throw Failure{kErrorState};
      if (code == 5 && twain_ && twain_->IsOpen()) return RunTwainPages();
      return RunPages(code == 4);
    case 6:
      // Refusing counts only for the page in hand.
      if (inPageEvent_) refused_ = true;
      return;
    case 7:
      SetNumber(scan::kDialogResult, VT_I4, ScannerDialog() ? 0 : 1);
      return;
    case 8: return LoadSettings(scan::kIniFile, scan::kIniSection);
    case 9: return SaveSettings(scan::kIniFile, scan::kIniSection);
    case 13:
      if (running_) stopped_ = true;
      return;
    default: return;
  }
}

void Control::ImgpAction(LONG code) {
  switch (code) {
    case 1: SetNumber(imgp::kDialogResult, VT_I4, SettingsPage(ImgpPage(Number(imgp::kDialogPage))) ? 0 : 1); return;
    case 2: return LoadSettings(imgp::kIniFile, imgp::kIniSection);
    case 3: return SaveSettings(imgp::kIniFile, imgp::kIniSection);
    default: return;
  }
}

void Control::FormAction(LONG code) {
  switch (code) {
    case 5: SetNumber(form::kDialogResult, VT_I4, SettingsPage(FormPage(Number(form::kDialogPage))) ? 0 : 1); return;
    case 6: return LoadSettings(form::kIniFile, form::kIniSection);
    case 7: return SaveSettings(form::kIniFile, form::kIniSection);
    case 11: return SaveMaster();
    default: return;  // 3 and 8 take up the masters, which the stand-in keeps in the script
  }
}

void Control::PrntAction(LONG code) {
  if (code == 4) {
    SetNumber(prnt::kSetupResult, VT_I4, SettingsPage(Page{u"Print Setup", {}}) ? 1 : 0);
    return;
  }
  if (code != 1) return;
  SetNumber(prnt::kPrintFileReady, VT_I2, 0);
  Fire(kEventEnd);
  const std::string file = Text(prnt::kPrintFile);
  if (Number(prnt::kPrintFileReady) != 1 || file.empty()) return;
  if (!SpoolPage(file, Text(prnt::kJobTitle))) {
    FireError("Print", kErrorFile);
    return;
  }
  RecordPrint(file);
}

void Control::OpenSource() {
  const std::u16string name = Wide(Text(scan::kScannerName));
  if (Number(scan::kSourceKind) == 1) {
    if (!SourceRegistered(name)) throw Failure{kErrorOpen};
    open_ = true;
    return;
  }
  if (ScannerIsTwain()) return OpenTwainSource();
  if (name.empty()) {
    SetText(scan::kScannerName, ScannerName(1));
    open_ = true;
    return;
  }
  for (int i = 1; i <= kLumicoreMaxPages; ++i) {
    const std::string listed = ScannerName(i);
    if (listed.empty()) break;
    if (Wide(listed) == name) {
      open_ = true;
      return;
    }
  }
  throw Failure{kErrorOpen};
}

// The source named (the manager's default for none or "(default)") opened through the manager; a
// source that does not open is the control's open error.
void Control::OpenTwainSource() {
  if (running_) throw Failure{kErrorState};
  const std::string name = Text(scan::kScannerName);
  if (!twain_) twain_ = std::make_unique<TwainSession>();
  std::string opened;
  TW_UINT16 condition = 0;
  open_ = false;
  if (!twain_->Open(name.empty() ? kDefaultSource : name, &opened, &condition)) throw Failure{kErrorOpen};
  // The default source is known by its own name from now on.
  if (name.empty() || name == kDefaultSource) SetText(scan::kScannerName, opened);
  open_ = true;
}

// A job of the source: the settings pages' choices set, the source enabled without its own
// dialogs, and page by page events 3 and 4 around a native transfer. The thread's messages are
// handled between pages, so that a stop (action 13) takes effect after the page in hand; an empty
// feeder ends the job, a failure is an error event with the source's condition.
void Control::RunTwainPages() {
  running_ = true;
  stopped_ = false;
  Fire(kEventStart);
  const ScanChoices choices{Number(scan::kDuplex, 0) != 0, Number(scan::kColourChoice) != 0,
                            Number(scan::kHighResolutionChoice) != 0 ? 300 : 200};
  TW_UINT16 condition = 0;
  bool emptyFeeder = false;
  // The source's windows belong to the application's window, to which the activation returns.
  if (!twain_->Start(choices, GetAncestor(hwnd_, GA_ROOT), &condition, &emptyFeeder)) {
    FireError("", emptyFeeder || condition == TWCC_NOMEDIA ? kErrorPaper : ConditionError(condition));
  } else {
    bool more = true;
    // One page (dispid 12 false): the job ends after the first page, the rest stays pending.
    const int pages = Number(scan::kAllPages, 1) == 0 ? 1 : kLumicoreMaxPages;
    for (int i = 0; more && !stopped_ && i < pages; ++i) {
      refused_ = false;
      SetText(scan::kImageFile, "");
      inPageEvent_ = true;
      Fire(kEventPageStart);
      inPageEvent_ = false;
      if (stopped_) break;
      ScannedPage page;
      if (!twain_->Transfer(&page, &condition)) {
        FireError("", condition == TWCC_NOMEDIA ? kErrorPaper : ConditionError(condition));
        break;
      }
      // A duplex job's sources give each sheet's front, then its back.
      backSide_ = choices.duplex && i % 2 == 1;
      if (!refused_) DeliverScanned(page);
      more = twain_->EndPage();
      PumpBetweenPages();
    }
  }
  twain_->Stop();
  running_ = false;
  Fire(kEventEnd);
}

// The thread's messages between two pages, each handled by the loop the thread runs now (the
// host's, with its accelerators and dialog keys), so that the user can stop the job; a quit ends
// the job and stays for the host's own loop.
void Control::PumpBetweenPages() {
  MSG message{};
  for (int n = 0; n < scan::kMaxPumped && !stopped_ && PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE); ++n) {
    if (message.message == WM_QUIT) {
      PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
      PostQuitMessage(static_cast<int>(message.wParam));
      stopped_ = true;
      return;
    }
    if (!afx::CurrentPump()()) {
      PostQuitMessage(0);
      stopped_ = true;
      return;
    }
  }
}

// A page of the source encoded in the chosen output format, handed to event 4 and written where
// its handler names it.
void Control::DeliverScanned(const ScannedPage& page) {
  prepared_ = PreparedPage{};
  const int compression = CompressionOf(Text(scan::kFileFormat), page.image.depth);
  std::string error;
  if (!EncodeImage(page.image, compression, &prepared_.bytes, &error)) {
    prepared_ = PreparedPage{};
    FireError("", kErrorFile);
    return;
  }
  prepared_.ready = true;
  prepared_.width = page.image.width;
  prepared_.height = page.image.height;
  prepared_.compression = compression;
  xCode_ = ResolutionCode(page.xResolution);
  yCode_ = ResolutionCode(page.yResolution);
  inPageEvent_ = true;
  Fire(kEventPageReady);
  inPageEvent_ = false;
  const std::string target = Text(scan::kImageFile);
  const bool stored = refused_ || target.empty() || StorePage(target);
  prepared_ = PreparedPage{};
  if (!stored) FireError("", kErrorFile);
}

void Control::LinkPage(const std::string& section) {
  page_ = section;
  for (DISPID id : {scan::kImgpLink, scan::kFormLink}) {
    auto found = Links().find(Number(id));
    if (found != Links().end() && found->second != this) found->second->page_ = section;
  }
}

void Control::RunPages(bool import) {
  running_ = true;
  stopped_ = false;
  Fire(kEventStart);
  const int pages = import || Number(scan::kAllPages, 1) == 0
                        ? 1
                        : std::clamp(ScriptInt("Scan", "Pages", 1), 0, kLumicoreMaxPages);
  const bool duplex = !import && Number(scan::kDuplex, ScriptInt("Scan", "Duplex", 0)) != 0;
  for (int i = 1; i <= pages && !stopped_; ++i) {
    backSide_ = duplex && i % 2 == 0;
    DeliverPage(import ? "Import" : "Page" + std::to_string(i), import);
    // A scan hands the thread's messages on between its pages, as a scan through the manager does.
    if (!import && i < pages) PumpBetweenPages();
  }
  LinkPage("");
  running_ = false;
  Fire(kEventEnd);
}

// Events 3 and 4 for one page, unless refused in event 3.
void Control::DeliverPage(const std::string& section, bool import) {
  refused_ = false;
  SetText(scan::kPageSource, "");
  SetNumber(scan::kPageSourceReady, VT_I2, 0);
  SetText(scan::kImageFile, "");
  inPageEvent_ = true;
  Fire(kEventPageStart);
  inPageEvent_ = false;
  const std::string source = Text(scan::kPageSource);
  if (refused_ || stopped_ || (import && (source.empty() || Number(scan::kPageSourceReady) != 1))) return;
  LinkPage(section);
  int errorCode = PageInt("Event7Code");
  if (!PreparePage(section, source, import)) {
    // The page cannot be read: no page-ready event, the error event tells why.
    prepared_ = PreparedPage{};
    SetNumber(scan::kRegionEnable, VT_BOOL, 0);
    FireError(section, errorCode != 0 ? errorCode : kErrorFile);
    return;
  }
  inPageEvent_ = true;
  Fire(kEventPageReady);
  inPageEvent_ = false;
  const std::string target = Text(scan::kImageFile);
  if (!refused_ && !target.empty()) {
    if (!StorePage(target) && errorCode == 0) errorCode = kErrorFile;
  }
  prepared_ = PreparedPage{};
  if (errorCode != 0) FireError(section, errorCode);
}

void Control::FireError(const std::string& section, int errorCode) {
  {
    // The error event's code and text are passed by reference: the handler may read and change them.
    SHORT code = static_cast<SHORT>(errorCode);
    const std::u16string text =
        Wide(section.empty() ? ErrorText(errorCode) : ScriptText(section, "Event7Text", ErrorText(errorCode)));
    BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    VARIANT arguments[2];
    VariantInit(&arguments[0]);
    VariantInit(&arguments[1]);
    arguments[1].vt = VT_I2 | VT_BYREF;  // first argument, last in the array
    arguments[1].byref = &code;
    arguments[0].vt = VT_BSTR | VT_BYREF;
    arguments[0].byref = &bstr;
    Fire(kEventError, arguments, 2);
    SysFreeString(bstr);
  }
}

// The page of this delivery read (an import: the file handed over, turned by dispid 78 and cut
// to the region when enabled; a scan: the script's file, or a page of the script's size), and
// encoded in the chosen output format. The region is taken once: it is off again afterwards.
bool Control::PreparePage(const std::string& section, const std::string& source, bool import) {
  prepared_ = PreparedPage{};
  Image image;
  std::string error;
  const std::string file = import ? source : ScriptText(section, "File");
  if (!file.empty()) {
    if (!ReadImageFile(win32::MapPath(std::string_view(file)).string(), &image, &error)) return false;
  } else {
    const int width = PageInt("Width", 850), height = PageInt("Height", 1100);
    if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxImagePixels)
      return false;
    image = ScriptedPicture(width, height, PageInt("Depth", 1) == 1 ? 1 : 24);
  }
  if (import) {
    if (Number(scan::kRegionEnable) != 0) {
      auto real = [this](DISPID id) {
        auto found = values_.find(id);
        return found != values_.end() ? static_cast<int>(found->second.real) : 0;
      };
      SetNumber(scan::kRegionEnable, VT_BOOL, 0);
      Image part;
      if (!Cut(image, real(scan::kRegionLeft), real(scan::kRegionTop), real(scan::kRegionWidth),
               real(scan::kRegionHeight), &part))
        return false;
      image = std::move(part);
    }
    image = Rotate(image, Number(scan::kRotation));
  }
  const int compression = CompressionOf(Text(scan::kFileFormat), image.depth);
  if (!EncodeImage(image, compression, &prepared_.bytes, &error)) return false;
  prepared_.ready = true;
  prepared_.width = image.width;
  prepared_.height = image.height;
  prepared_.compression = compression;
  return true;
}

// The encoded page written where the handler named it; the image window named as front display
// then shows it, or the one named as back display for the back of a duplex sheet when there is one.
bool Control::StorePage(const std::string& target) {
  std::string error;
  if (!prepared_.ready || !WriteEncodedFile(win32::MapPath(std::string_view(target)).string(), prepared_.bytes, &error))
    return false;
  const LONG back = Number(scan::kBackDisplay);
  auto display = Links().find(backSide_ && back != 0 ? back : Number(scan::kFrontDisplay));
  if (display != Links().end() && display->second->kind_ == kView) display->second->SetText(view::kImageFile, target);
  return true;
}

std::string Key(DISPID id) { return "Property" + std::to_string(id); }

// Whether the property is a setting kept in the settings section: not the section's own names,
// not an action, an error number or a dialog's outcome.
bool Control::Persistent(DISPID id, DISPID fileId, DISPID sectionId) const {
  if (kind_ == kScan && std::find(std::begin(scan::kChoices), std::end(scan::kChoices), id) != std::end(scan::kChoices))
    return true;
  if (id == fileId || id == sectionId || !HasDispid(table_, id)) return false;
  switch (kind_) {
    case kScan:
      return id != scan::kAction && id != scan::kErrorNumber && id != scan::kDialogResult && id != scan::kPageSource &&
             id != scan::kPageSourceReady && id != scan::kImageFile && id != scan::kScannerName;
    case kImgp: return id != imgp::kAction && id != imgp::kErrorNumber && id != imgp::kDialogResult;
    case kForm: return id != form::kAction && id != form::kErrorNumber && id != form::kDialogResult;
    default: return true;
  }
}

void Control::LoadSettings(DISPID fileId, DISPID sectionId) {
  const std::string file = Text(fileId), section = Text(sectionId);
  if (file.empty() || section.empty()) throw Failure{kErrorFile};
  for (size_t i = 0; i < table_.count; ++i) {
    const Member& m = table_.members[i];
    if (!Persistent(m.dispid, fileId, sectionId) || FindMember(table_, m.dispid, m.kind) != &m ||
        (m.kind != kPut && FindMember(table_, m.dispid, kPut) != nullptr))
      continue;
    char buffer[1024] = {};
    if (GetPrivateProfileStringA(section.c_str(), Key(m.dispid).c_str(), "\x01", buffer, sizeof buffer, file.c_str()) ==
            0 ||
        buffer[0] == '\x01')
      continue;
    Value& v = values_[m.dispid];
    v.vt = m.type;
    if (m.type == VT_BSTR) v.text = Wide(buffer);
    else if (m.type == VT_R4) v.real = std::strtof(buffer, nullptr);
    else v.number = static_cast<LONG>(std::strtol(buffer, nullptr, 10));
  }
  for (DISPID id : scan::kChoices) {
    if (kind_ != kScan) break;
    const UINT on = GetPrivateProfileIntA(section.c_str(), Key(id).c_str(), 2, file.c_str());
    if (on <= 1) SetNumber(id, VT_BOOL, static_cast<LONG>(on));
  }
}

void Control::SaveSettings(DISPID fileId, DISPID sectionId) {
  const std::string file = Text(fileId), section = Text(sectionId);
  if (file.empty() || section.empty()) throw Failure{kErrorFile};
  bool written = WritePrivateProfileStringA(section.c_str(), "IniFileName", file.c_str(), file.c_str());
  for (const auto& [id, v] : values_) {
    if (!Persistent(id, fileId, sectionId)) continue;
    const std::string text = v.vt == VT_BSTR ? Narrow(v.text)
                             : v.vt == VT_R4 ? std::to_string(v.real)
                                             : std::to_string(v.number);
    written = written && WritePrivateProfileStringA(section.c_str(), Key(id).c_str(), text.c_str(), file.c_str());
  }
  if (!written) throw Failure{kErrorFile};
}

void Control::SaveMaster() {
  const std::string file = Text(form::kMasterFile), section = Text(form::kMasterSection);
  const LONG index = Number(form::kMasterIndex);
  if (file.empty() || section.empty() || index < 1 || index > ScriptInt("Features", "Masters", 0))
    throw Failure{kErrorState};
  const std::string name = ScriptText("Features", "Master" + std::to_string(index));
  if (!WritePrivateProfileStringA(section.c_str(), "Name", name.c_str(), file.c_str()) ||
      !WritePrivateProfileStringA(section.c_str(), "Index", std::to_string(index).c_str(), file.c_str()))
    throw Failure{kErrorFile};
}

// The view's file read again whenever its name or its time changes.
const Image& Control::Shown() {
  const std::string file = Text(view::kImageFile);
  std::error_code code;
  const std::filesystem::path path = file.empty() ? std::filesystem::path() : win32::MapPath(std::string_view(file));
  const auto time = file.empty() ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, code);
  if (file != shownFile_ || time != shownTime_) {
    shownFile_ = file;
    shownTime_ = time;
    shown_ = Image{};
    std::string error;
    if (!file.empty() && !ReadImageFile(path.string(), &shown_, &error)) shown_ = Image{};
  }
  return shown_;
}

Rectangle* Control::CurrentObject() {
  const LONG current = Number(view::kCurrent);
  return current >= 1 && current <= static_cast<LONG>(objects_.size()) ? &objects_[static_cast<size_t>(current - 1)]
                                                                        : nullptr;
}

void Control::ViewCommand(LONG command) {
  constexpr size_t kMaxObjects = 10000;
  if (command == 3 && objects_.size() < kMaxObjects) {
    objects_.push_back(Rectangle{});
    SetNumber(view::kCurrent, VT_I2, static_cast<LONG>(objects_.size()));
  } else if (command == 9) {
    if (const Rectangle* r = CurrentObject())
      ToClipboard(hwnd_, MakeDib(Shown(), static_cast<int>(r->left), static_cast<int>(r->top), static_cast<int>(r->width),
                                 static_cast<int>(r->height)));
  } else if (command == 1) {
    if (CurrentObject() != nullptr) objects_.erase(objects_.begin() + (Number(view::kCurrent) - 1));
    SetNumber(view::kCurrent, VT_I2, 0);
  }
}

template <ControlKind kKind>
class Made final : public Control {
 public:
  Made() : Control(kKind) {}
};

}  // namespace

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (clsid == CLSID_LumicoreScan) return com::GetClassObject<Made<kScan>, IDispatch>(clsid, clsid, iid, object);
  if (clsid == CLSID_LumicoreImgp) return com::GetClassObject<Made<kImgp>, IDispatch>(clsid, clsid, iid, object);
  if (clsid == CLSID_LumicoreForm) return com::GetClassObject<Made<kForm>, IDispatch>(clsid, clsid, iid, object);
  if (clsid == CLSID_LumicorePrnt) return com::GetClassObject<Made<kPrnt>, IDispatch>(clsid, clsid, iid, object);
  if (clsid == CLSID_LumicoreView) return com::GetClassObject<Made<kView>, IDispatch>(clsid, clsid, iid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

bool Unused() { return g_liveObjects.load() == 0; }

}  // namespace lumicore

extern "C" {

PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return lumicore::GetClassObject(clsid, iid, object);
}

PELMO_EXPORT HRESULT DllCanUnloadNow() { return lumicore::Unused() ? S_OK : S_FALSE; }

PELMO_EXPORT HRESULT DllRegisterServer() {
  for (int kind = 0; kind < lumicore::kControlKinds; ++kind) {
    const HRESULT hr = com::RegisterInprocServer(lumicore::Table(static_cast<lumicore::ControlKind>(kind)).clsid,
                                                 kLumicoreModule, u"Apartment");
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

PELMO_EXPORT HRESULT DllUnregisterServer() {
  for (int kind = 0; kind < lumicore::kControlKinds; ++kind)
    com::UnregisterInprocServer(lumicore::Table(static_cast<lumicore::ControlKind>(kind)).clsid);
  return S_OK;
}

}  // extern "C"
