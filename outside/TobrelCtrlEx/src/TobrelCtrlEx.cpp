// The firmware-update component: its COM objects, the scanner list, the versions and the flash.
#include "TobrelCtrlEx.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "com/class_factory.h"
#include "com/combase.h"
#include "com/refcounted.h"
#include "com/variant.h"
#include "qxn_file.h"
#include "scanner_link.h"
#include "sti/sti.h"
#include "win32/errors.h"
#include "win32/registry.h"
#include "win32/root.h"
#include "win32/system.h"
#include "win32/time.h"

namespace tobrel {

namespace {

constexpr DWORD kMaxDevices = 256;
constexpr DWORD kMaxTextBytes = 1024;
// Image blocks of the download, and the share of the progress bar that writing them covers.
constexpr size_t kBlockSize = 32768;
constexpr LONG kPercentPrepared = 20;
constexpr LONG kPercentWritten = 90;
// The longest pause after a block that the "BlockDelay" fault asks for.
constexpr DWORD kMaxBlockDelay = 1000;

std::atomic<long> g_liveObjects{0};

// Counts the module's live objects for DllCanUnloadNow.
struct Live {
  Live() { ++g_liveObjects; }
  ~Live() { --g_liveObjects; }
  Live(const Live&) = delete;
  Live& operator=(const Live&) = delete;
};

DWORD RegistryFault(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kTobrelFaultKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value)
    value = 0;
  RegCloseKey(key);
  return value;
}

std::u16string ReadText(HKEY key, const char16_t* name) {
  char16_t buffer[kMaxTextBytes / sizeof(char16_t) + 1] = {};
  DWORD type = 0, size = kMaxTextBytes;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return u"";
  return std::u16string(buffer, std::min<size_t>(size / sizeof(char16_t), kMaxTextBytes / sizeof(char16_t))).c_str();
}

std::u16string Lower(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return s;
}

bool IsDiagnosticInterface(const std::u16string& matchingDeviceId) {
  const std::u16string id = Lower(matchingDeviceId);
  return id.find(u"&mi_01") != std::u16string::npos || id.find(u"scsi\\scannerpelmo___d-") != std::u16string::npos;
}

HRESULT CopyText(const std::u16string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The HRESULT for a command that did not go through.
HRESULT CommandFailure(const CommandResult& r) {
  switch (r.kind) {
    case CommandResult::Good:
      return S_OK;
    case CommandResult::Lost:
      return TobrelError(kTextCommunication);
    case CommandResult::Busy:
      return TobrelError(kTextBusy);
    case CommandResult::CheckCondition:
      break;
  }
  if (r.key() == 0x04 && r.asc() == 0xD4) return TobrelError(kTextChecksum);
  if (r.key() == 0x05 && r.asc() == 0x2C) return TobrelError(kTextDataSequence);
  if (r.key() == 0x05 && (r.asc() == 0x26 || r.asc() == 0x24)) return TobrelError(kTextCorruptFile);
  if (r.key() == 0x04) return TobrelError(kTextFlashWrite);
  return TobrelError(kTextScsiError);
}

struct ScannerInfo {
  std::u16string name;
  std::u16string port;
  LONG state = kScannerSilent;
};

std::vector<ScannerInfo> FindScanners() {
  std::vector<ScannerInfo> found;
  HKEY classKey = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStiClassKey, 0, KEY_READ, &classKey) != ERROR_SUCCESS) return found;
  std::vector<std::u16string> subkeys;
  for (DWORD i = 0; i < kMaxDevices; ++i) {
    char16_t name[256];
    DWORD size = sizeof name / sizeof name[0];
    if (RegEnumKeyExW(classKey, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    subkeys.emplace_back(name, size);
  }
  std::sort(subkeys.begin(), subkeys.end());
  for (const std::u16string& subkey : subkeys) {
    HKEY device = nullptr;
    if (RegOpenKeyExW(classKey, subkey.c_str(), 0, KEY_READ, &device) != ERROR_SUCCESS) continue;
    ScannerInfo info;
    info.name = ReadText(device, u"FriendlyName");
    info.port = ReadText(device, u"CreateFileName");
    const bool diagnostic = IsDiagnosticInterface(ReadText(device, u"MatchingDeviceId"));
    RegCloseKey(device);
    if (info.port.empty()) continue;
    if (diagnostic) {
      info.state = kScannerDiagnostic;
    } else {
      ScannerLink link;
      info.state = link.Open(info.port) && link.Inquiry().kind == CommandResult::Good ? kScannerReady : kScannerSilent;
    }
    found.push_back(std::move(info));
  }
  RegCloseKey(classKey);
  return found;
}

std::u16string Location(const std::u16string& port) {
  const std::u16string prefix = u"\\\\.\\";
  return u"(" + (port.rfind(prefix, 0) == 0 ? port.substr(prefix.size()) : port) + u")";
}

// ---------------------------------------------------------------------------------------------
// Items.

class ScannerItem final : public com::RefCounted<ScannerItem, ICoFlashableScanner> {
 public:
  explicit ScannerItem(const ScannerInfo& info) : info_(info) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICoFlashableScanner) {
      *object = static_cast<ICoFlashableScanner*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT get_State(LONG* state) override {
    if (!state) return E_POINTER;
    *state = info_.state;
    return S_OK;
  }
  HRESULT get_Name(BSTR* text) override { return CopyText(info_.name, text); }
  HRESULT get_Location(BSTR* text) override { return CopyText(Location(info_.port), text); }

 private:
  Live live_;
  ScannerInfo info_;
};

class VersionItem final : public com::RefCounted<VersionItem, ICoComponentVersion> {
 public:
  VersionItem(LONG id, std::u16string version) : id_(id), version_(std::move(version)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICoComponentVersion) {
      *object = static_cast<ICoComponentVersion*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT get_ComponentId(LONG* id) override {
    if (!id) return E_POINTER;
    *id = id_;
    return S_OK;
  }
  HRESULT get_Version(BSTR* text) override { return CopyText(version_, text); }

 private:
  Live live_;
  LONG id_;
  std::u16string version_;
};

// The two list interfaces share method names; each gets its own names here.
struct ScannersFace : ICoFlashableScanners {
  HRESULT GetCount(LONG* count) override { return ScannerCount(count); }
  HRESULT GetItem(LONG index, ICoFlashableScanner** item) override { return ScannerAt(index, item); }
  virtual HRESULT ScannerCount(LONG* count) = 0;
  virtual HRESULT ScannerAt(LONG index, ICoFlashableScanner** item) = 0;
};
struct VersionsFace : ICoComponentVersions {
  HRESULT GetCount(LONG* count) override { return VersionCount(count); }
  HRESULT GetItem(LONG index, ICoComponentVersion** item) override { return VersionAt(index, item); }
  virtual HRESULT VersionCount(LONG* count) = 0;
  virtual HRESULT VersionAt(LONG index, ICoComponentVersion** item) = 0;
};

// ---------------------------------------------------------------------------------------------
// The component.

class Component final
    : public com::RefCounted<Component, ITobrelCtrlEx, ScannersFace, VersionsFace, IConnectionPointContainer> {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override;

  // ITobrelCtrlEx
  HRESULT FlashFirmware(BSTR path) override;
  HRESULT SelectScanner(LONG index) override;
  // ICoFlashableScanners, ICoComponentVersions
  HRESULT ScannerCount(LONG* count) override;
  HRESULT ScannerAt(LONG index, ICoFlashableScanner** item) override;
  HRESULT VersionCount(LONG* count) override;
  HRESULT VersionAt(LONG index, ICoComponentVersion** item) override;
  // IConnectionPointContainer
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // The event sinks (the connection point's work).
  HRESULT Advise(IUnknown* sink, DWORD* cookie);
  HRESULT Unadvise(DWORD cookie);

  ~Component();

 private:
  void Fire(LONG state, LONG percent, LONG status);
  HRESULT Flash(const std::u16string& path, LONG* percent);
  HRESULT ReadVersions(ScannerLink& link, std::vector<std::pair<LONG, std::u16string>>* versions);

  Live live_;
  std::mutex lock_;
  std::vector<ScannerInfo> scanners_;
  bool listed_ = false;
  std::u16string selectedPort_;
  std::vector<std::pair<LONG, std::u16string>> versions_;
  std::map<DWORD, IDispatch*> sinks_;
  DWORD nextCookie_ = 1;
  std::atomic<bool> flashing_{false};
};

class ConnectionPoint final : public com::RefCounted<ConnectionPoint, IConnectionPoint> {
 public:
  explicit ConnectionPoint(Component* owner) : owner_(owner) { static_cast<ITobrelCtrlEx*>(owner_)->AddRef(); }
  ~ConnectionPoint() { static_cast<ITobrelCtrlEx*>(owner_)->Release(); }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
      *object = static_cast<IConnectionPoint*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetConnectionInterface(IID* iid) override {
    if (!iid) return E_POINTER;
    *iid = DIID__ITobrelCtrlExEvents;
    return S_OK;
  }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override {
    if (!container) return E_POINTER;
    *container = owner_;
    static_cast<ITobrelCtrlEx*>(owner_)->AddRef();
    return S_OK;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override { return owner_->Advise(sink, cookie); }
  HRESULT Unadvise(DWORD cookie) override { return owner_->Unadvise(cookie); }
  HRESULT EnumConnections(IEnumConnections** connections) override {
    if (connections) *connections = nullptr;
    return E_NOTIMPL;
  }

 private:
  Live live_;
  Component* owner_;
};

Component::~Component() {
  for (auto& [cookie, sink] : sinks_) sink->Release();
}

HRESULT Component::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  const DWORD refused = RegistryFault(u"RefuseInterfaces");
  if (iid == IID_IUnknown || iid == IID_ITobrelCtrlEx) {
    *object = static_cast<ITobrelCtrlEx*>(this);
  } else if (iid == IID_ICoFlashableScanners && !(refused & 1)) {
    *object = static_cast<ICoFlashableScanners*>(static_cast<ScannersFace*>(this));
  } else if (iid == IID_ICoComponentVersions && !(refused & 2)) {
    *object = static_cast<ICoComponentVersions*>(static_cast<VersionsFace*>(this));
  } else if (iid == IID_IConnectionPointContainer) {
    *object = static_cast<IConnectionPointContainer*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT Component::ScannerCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = 0;
  if (const DWORD fault = RegistryFault(u"FailCount")) return static_cast<HRESULT>(fault);
  std::vector<ScannerInfo> found = FindScanners();
  std::lock_guard<std::mutex> g(lock_);
  scanners_ = std::move(found);
  listed_ = true;
  *count = static_cast<LONG>(scanners_.size());
  return S_OK;
}

HRESULT Component::ScannerAt(LONG index, ICoFlashableScanner** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  std::lock_guard<std::mutex> g(lock_);
  if (index < 0 || static_cast<size_t>(index) >= scanners_.size()) return TobrelError(kTextInvalidParameter);
  *item = new (std::nothrow) ScannerItem(scanners_[static_cast<size_t>(index)]);
  return *item ? S_OK : E_OUTOFMEMORY;
}

HRESULT Component::VersionCount(LONG* count) {
  if (!count) return E_POINTER;
  std::lock_guard<std::mutex> g(lock_);
  *count = static_cast<LONG>(versions_.size());
  return selectedPort_.empty() ? TobrelError(kTextNotSelected) : S_OK;
}

HRESULT Component::VersionAt(LONG index, ICoComponentVersion** item) {
  if (!item) return E_POINTER;
  *item = nullptr;
  std::lock_guard<std::mutex> g(lock_);
  if (index < 0 || static_cast<size_t>(index) >= versions_.size()) return TobrelError(kTextInvalidParameter);
  const auto& [id, version] = versions_[static_cast<size_t>(index)];
  *item = new (std::nothrow) VersionItem(id, version);
  return *item ? S_OK : E_OUTOFMEMORY;
}

HRESULT Component::ReadVersions(ScannerLink& link, std::vector<std::pair<LONG, std::u16string>>* versions) {
  versions->clear();
  for (BYTE component = 0; component < qxn::kComponentCount; ++component) {
    std::string text;
    const CommandResult r = link.ReadVersion(component, &text);
    if (r.kind == CommandResult::CheckCondition) continue;  // a component the scanner does not have
    if (r.kind != CommandResult::Good) return CommandFailure(r);
    versions->emplace_back(component, win32::AnsiToWide(text));
  }
  return S_OK;
}

HRESULT Component::SelectScanner(LONG index) {
  if (const DWORD fault = RegistryFault(u"FailSelect")) return static_cast<HRESULT>(fault);
  if (flashing_) return TobrelError(kTextSequence);
  ScannerInfo chosen;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (!listed_) scanners_ = FindScanners();
    listed_ = true;
    if (index < 0 || static_cast<size_t>(index) >= scanners_.size()) return TobrelError(kTextInvalidParameter);
    chosen = scanners_[static_cast<size_t>(index)];
  }
  if (chosen.state != kScannerReady) return TobrelError(kTextNotSelected);
  ScannerLink link;
  if (!link.Open(chosen.port)) return TobrelError(kTextCommunication);
  std::vector<std::pair<LONG, std::u16string>> versions;
  const HRESULT hr = ReadVersions(link, &versions);
  if (FAILED(hr)) return hr;
  std::lock_guard<std::mutex> g(lock_);
  selectedPort_ = chosen.port;
  versions_ = std::move(versions);
  return S_OK;
}

HRESULT Component::FlashFirmware(BSTR path) {
  std::u16string port;
  {
    std::lock_guard<std::mutex> g(lock_);
    port = selectedPort_;
  }
  if (port.empty()) return TobrelError(kTextNotSelected);
  if (flashing_.exchange(true)) return TobrelError(kTextSequence);
  LONG percent = 0;
  const HRESULT hr = Flash(com::BstrText(path), &percent);
  if (FAILED(hr)) Fire(kFlashFailed, percent, hr);
  flashing_ = false;
  return hr;
}

HRESULT Component::Flash(const std::u16string& path, LONG* percent) {
  std::u16string port;
  {
    std::lock_guard<std::mutex> g(lock_);
    port = selectedPort_;
  }
  Fire(kFlashWaitingForFile, 0, 0);
  if (path.empty()) return TobrelError(kTextInvalidFileName);
  qxn::FirmwareImage image;
  std::string file;
  try {
    file = win32::MapPath(std::u16string_view(path)).string();
  } catch (...) {
    return TobrelError(kTextInvalidFileName);
  }
  switch (qxn::ReadFirmwareFile(file, &image)) {
    case qxn::ReadResult::Ok:
      break;
    case qxn::ReadResult::CannotOpen:
      return TobrelError(kTextCannotOpenFile);
    case qxn::ReadResult::Corrupt:
      return TobrelError(kTextCorruptFile);
    case qxn::ReadResult::Checksum:
      return TobrelError(kTextChecksum);
  }
  *percent = 10;
  Fire(kFlashFileReceived, *percent, 0);

  ScannerLink link;
  if (!link.Open(port)) return TobrelError(kTextCommunication);
  // The first block: what is coming, and the sum of its bytes.
  BYTE first[32] = {'Q', 'X', 'N', 'W', image.component};
  std::copy(image.version.begin(), image.version.end(), first + 8);
  uint32_t sum = 0;
  for (BYTE b : image.payload) sum += b;
  const uint32_t length = static_cast<uint32_t>(image.payload.size());
  for (int i = 0; i < 4; ++i) {
    first[24 + i] = static_cast<BYTE>(length >> (24 - 8 * i));
    first[28 + i] = static_cast<BYTE>(sum >> (24 - 8 * i));
  }
  HRESULT hr = CommandFailure(link.SendFirmwareBlock(0x0000, first));
  if (FAILED(hr)) return hr;
  *percent = kPercentPrepared;
  Fire(kFlashPreparing, *percent, 0);

  WORD number = 1;
  const DWORD pause = std::min<DWORD>(RegistryFault(u"BlockDelay"), kMaxBlockDelay);
  for (size_t at = 0; at < image.payload.size(); at += kBlockSize, ++number) {
    const size_t n = std::min(kBlockSize, image.payload.size() - at);
    hr = CommandFailure(link.SendFirmwareBlock(number, std::span<const BYTE>(image.payload).subspan(at, n)));
    if (FAILED(hr)) return hr;
    if (pause != 0) Sleep(pause);
    *percent =
        kPercentPrepared + static_cast<LONG>((kPercentWritten - kPercentPrepared) * (at + n) / image.payload.size());
    Fire(kFlashWriting, *percent, 0);
  }
  hr = CommandFailure(link.SendFirmwareBlock(0xFFFF, {}));
  if (FAILED(hr)) return hr;
  // The scanner now reports the new version.
  std::vector<std::pair<LONG, std::u16string>> versions;
  if (SUCCEEDED(ReadVersions(link, &versions))) {
    std::lock_guard<std::mutex> g(lock_);
    if (selectedPort_ == port) versions_ = std::move(versions);
  }
  *percent = 100;
  Fire(kFlashComplete, *percent, 0);
  return S_OK;
}

HRESULT Component::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT Component::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  if (!(iid == DIID__ITobrelCtrlExEvents)) return CONNECT_E_NOCONNECTION;
  *point = new (std::nothrow) ConnectionPoint(this);
  return *point ? S_OK : E_OUTOFMEMORY;
}

HRESULT Component::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  IDispatch* events = nullptr;
  if (FAILED(sink->QueryInterface(DIID__ITobrelCtrlExEvents, reinterpret_cast<void**>(&events))) || !events) {
    events = nullptr;
    if (FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&events))) || !events)
      return CONNECT_E_CANNOTCONNECT;
  }
  std::lock_guard<std::mutex> g(lock_);
  *cookie = nextCookie_++;
  sinks_[*cookie] = events;
  return S_OK;
}

HRESULT Component::Unadvise(DWORD cookie) {
  IDispatch* sink = nullptr;
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = sinks_.find(cookie);
    if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
    sink = it->second;
    sinks_.erase(it);
  }
  sink->Release();
  return S_OK;
}

void Component::Fire(LONG state, LONG percent, LONG status) {
  std::vector<IDispatch*> sinks;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& [cookie, sink] : sinks_) {
      sink->AddRef();
      sinks.push_back(sink);
    }
  }
  for (IDispatch* sink : sinks) {
    // Arguments in reverse order: status, percent, state.
    VARIANTARG arguments[3];
    const LONG values[3] = {status, percent, state};
    for (int i = 0; i < 3; ++i) {
      VariantInit(&arguments[i]);
      arguments[i].vt = VT_I4;
      arguments[i].lVal = values[i];
    }
    DISPPARAMS params{arguments, nullptr, 3, 0};
    sink->Invoke(kFlashStatusEvent, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    sink->Release();
  }
}

}  // namespace

}  // namespace tobrel

extern "C" {

PELMO_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return com::GetClassObject<tobrel::Component, ITobrelCtrlEx>(CLSID_TobrelCtrlEx, clsid, iid, object);
}

PELMO_EXPORT HRESULT DllCanUnloadNow() { return tobrel::g_liveObjects.load() == 0 ? S_OK : S_FALSE; }

PELMO_EXPORT HRESULT DllRegisterServer() {
  return com::RegisterInprocServer(CLSID_TobrelCtrlEx, kTobrelModule, u"Both", u"TobrelCtrlEx Class");
}

PELMO_EXPORT HRESULT DllUnregisterServer() { return com::UnregisterInprocServer(CLSID_TobrelCtrlEx); }

}  // extern "C"
