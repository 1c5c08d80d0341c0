// The program's one contact with the toolkit's info object: created on first use, it keeps the
// temporary "File Import" source from the view's creation to its destruction. Every failure is
// told in a message box and the program goes on without the source.
#include <string>

#include "ZYXDemo.h"
#include "ZYXInfo.h"
#include "com/combase.h"
#include "win32/system.h"

namespace {

IZYXInfo* g_pInfo = nullptr;

// The object may be served in-process, by an in-process handler or by a local server.
constexpr DWORD kInfoContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

void ShowError(const char* text) { ::MessageBoxA(nullptr, text, "Error", MB_OK); }

// A new BSTR of the text, freed when the object goes.
class Text {
 public:
  explicit Text(const char* text) : bstr_(SysAllocString(win32::AnsiToWide(text).c_str())) {}
  ~Text() { SysFreeString(bstr_); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  BSTR get() const { return bstr_; }

 private:
  BSTR bstr_;
};

}  // namespace

void GetInfoObject() {
  if (g_pInfo != nullptr) return;
  void* object = nullptr;
  const HRESULT hr = CoCreateInstance(CLSID_ZYXInfo, nullptr, kInfoContext, IID_IZYXInfo, &object);
  if (hr != S_OK) {
    if (SUCCEEDED(hr) && object != nullptr) static_cast<IUnknown*>(object)->Release();
    ShowError("Cannot create ZYXInfo");
    return;
  }
  g_pInfo = static_cast<IZYXInfo*>(object);
}

void ReleaseInfoObject() {
  if (g_pInfo == nullptr) return;
  g_pInfo->Release();
  g_pInfo = nullptr;
}

bool HasInfoObject() { return g_pInfo != nullptr; }

void CreateFileImportSource() {
  GetInfoObject();
  if (g_pInfo == nullptr) return;
  const Text name(kFileImportName), description(kFileImportDescription), type(kFileImportType);
  if (g_pInfo->CreateSource(name.get(), description.get(), type.get()) != S_OK) ShowError("Cannot create source");
}

void DeleteFileImportSource() {
  GetInfoObject();
  if (g_pInfo == nullptr) return;
  const Text name(kFileImportName), description(kFileImportDescription);
  if (g_pInfo->DeleteSource(name.get(), description.get()) != S_OK) ShowError("Cannot delete source");
}
