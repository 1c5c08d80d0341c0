#include "DriverStrings.h"

#include "Escape/ScannerStatusTable.h"
#include "WiaStrings.h"

const win32::ModuleResources& DriverResources() {
  // Owned by the module: released with it when it is unloaded.
  static const win32::ModuleResources resources = [] {
    win32::ModuleResources r;
    for (const auto& t : Escape::ScannerStatusEnglishTexts) r.strings.push_back({t.id, t.text});
    AppendWiaDriverStrings(r.strings);
    return r;
  }();
  return resources;
}

std::u16string ScannerStatusMessage(HINSTANCE module, int32_t code) {
  WCHAR text[512] = {};
  int n = LoadStringW(module, Escape::ScannerStatusMessageId(code), text, 512);
  return n > 0 ? std::u16string(text, static_cast<size_t>(n)) : std::u16string();
}
