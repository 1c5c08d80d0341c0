// The controls' test rig.
#include "lumicore_rig.h"

#include <cstring>
#include <fstream>

#include "afx/windows.h"
#include "com/combase.h"
#include "win32/memory.h"
#include "win32/modules.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace lumicore::test {

namespace {

// The module, loaded for as long as the rig calls into it.
class Loaded {
 public:
  Loaded() : module_(LoadLibraryW(kLumicoreModule)) {}
  ~Loaded() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  template <class F>
  F Export(const char* name) const {
    return module_ != nullptr ? win32::ProcAs<F>(GetProcAddress(module_, name)) : nullptr;
  }

 private:
  HMODULE module_;
};

bool CreateKey(const std::u16string& path, HKEY* key) {
  return RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key, nullptr) ==
         ERROR_SUCCESS;
}

}  // namespace

bool RegisterControls() {
  Loaded module;
  auto registerServer = module.Export<DllRegisterServerFunc>("DllRegisterServer");
  return registerServer != nullptr && registerServer() == S_OK;
}

bool WriteScript(const std::string& content) {
  const std::string path = (win32::SystemRoot() / "lumicore.ini").string();
  std::ofstream(path) << content;
  HKEY key = nullptr;
  if (!CreateKey(kLumicoreKey, &key)) return false;
  const bool done = RegSetValueExA(key, "Script", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                   static_cast<DWORD>(path.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(key);
  return done;
}

bool RegisterSource(const std::u16string& name) {
  HMODULE module = LoadLibraryW(kZyxInfoModule);
  if (module == nullptr) return false;
  auto registerServer = win32::ProcAs<DllRegisterServerFunc>(GetProcAddress(module, "DllRegisterServer"));
  const bool registered = registerServer != nullptr && registerServer() == S_OK;
  FreeLibrary(module);
  IZYXInfo* info = nullptr;
  if (!registered || FAILED(CoCreateInstance(CLSID_ZYXInfo, nullptr, 7, IID_IZYXInfo, reinterpret_cast<void**>(&info))))
    return false;
  BSTR n = SysAllocString(name.c_str()), d = SysAllocString(u"test source"), t = SysAllocString(u"SWI32NIP");
  const HRESULT hr = info->CreateSource(n, d, t);
  SysFreeString(n);
  SysFreeString(d);
  SysFreeString(t);
  info->Release();
  return hr == S_OK;
}

std::vector<RecordedCall> Calls() {
  Loaded module;
  auto calls = module.Export<LumicoreCallsFunc>("LumicoreCalls");
  if (calls == nullptr) return {};
  std::vector<RecordedCall> out(calls(nullptr, 0));
  out.resize(calls(out.data(), out.size()));
  return out;
}

void ClearCalls() {
  Loaded module;
  if (auto clear = module.Export<LumicoreClearFunc>("LumicoreClear")) clear();
}

std::string Printed() {
  Loaded module;
  auto printed = module.Export<LumicorePrintedFunc>("LumicorePrinted");
  if (printed == nullptr) return "";
  std::string out(printed(nullptr, 0) + 1, '\0');
  out.resize(printed(out.data(), out.size()));
  return out;
}

Image ClipboardPicture() {
  Image image;
  if (!OpenClipboard(nullptr)) return image;
  HANDLE block = GetClipboardData(CF_DIB);
  const auto* bytes = block != nullptr ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
  if (bytes != nullptr && GlobalSize(block) >= sizeof(BITMAPINFOHEADER)) {
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes, sizeof header);
    const size_t stride = (static_cast<size_t>(header.biWidth) * 3 + 3) / 4 * 4;
    if (header.biBitCount == 24 && header.biHeight > 0 &&
        GlobalSize(block) >= sizeof header + stride * static_cast<size_t>(header.biHeight)) {
      image = BlankImage(header.biWidth, header.biHeight, 24);
      for (int y = 0; y < header.biHeight; ++y)
        for (int x = 0; x < header.biWidth; ++x) {
          const uint8_t* p = bytes + sizeof header + static_cast<size_t>(header.biHeight - 1 - y) * stride + static_cast<size_t>(x) * 3;
          uint8_t* q = image.rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(header.biWidth) + static_cast<size_t>(x)) * 3;
          q[0] = p[2];
          q[1] = p[1];
          q[2] = p[0];
        }
    }
  }
  if (bytes != nullptr) GlobalUnlock(block);
  CloseClipboard();
  return image;
}

}  // namespace lumicore::test
