// A language's "Strings.txt" as anyone could write it: the language is collected and chosen, every
// text is looked up, and every message that takes arguments is shown with the program's own
// arguments, whatever conversions the file's texts hold. Nothing crashes and no text runs past
// its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "WynLng.h"
#include "ZYXResources.h"
#include "afx/sim.h"
#include "win32/windows.h"

namespace {

void Write(const std::string& windowsPath, const void* data, size_t size) {
  std::ofstream out(win32::MapPath(std::string_view(windowsPath)), std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A root with the program's folder and one language folder with English's flags.
void Prepare() {
  static win32::ScopedSystemRoot* root = new win32::ScopedSystemRoot;
  (void)root;
  RegisterScanDemoResources();
  std::filesystem::create_directories(win32::MapPath(std::string_view("C:\\Demo\\Lng0100\\Fuzz")));
  SetCurrentDirectoryA("C:\\Demo");
  HMODULE program = GetModuleHandleA(nullptr);
  const char* names[4] = {"16Small", "256Small", "16Large", "256Large"};
  for (int kind = 0; kind < 4; ++kind) {
    HRSRC r = FindResourceA(program, MAKEINTRESOURCEA(IDB_FLAG_16SMALL + kind), MAKEINTRESOURCEA(RT_BITMAP));
    const auto* picture = static_cast<const afx::BitmapResource*>(LockResource(LoadResource(program, r)));
    Write(std::string("C:\\Demo\\Lng0100\\Fuzz\\") + names[kind] + ".bmp", picture->bmp, picture->bmpSize);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = (Prepare(), true);
  (void)prepared;
  Write("C:\\Demo\\Lng0100\\Fuzz\\Strings.txt", data, size);
  afx::sim::Session session([](const std::string&) {});
  HWND owner = CreateWindowExA(0, "Static", "owner", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  {
    CWynLng lng;
    if (!lng.Create(owner, "Fuzz", 0x10000)) std::abort();
    char text[64];
    for (UINT id = 0; id < 1000; ++id) {
      std::memset(text, 0x7f, sizeof text);
      const int n = lng.GetText(id, text, sizeof text - 1);
      if (n < 0 || n > 62 || text[sizeof text - 1] != 0x7f || std::strlen(text) != static_cast<size_t>(n)) std::abort();
    }
    // The program's messages with their own arguments.
    lng.MessageBox(owner, 506, MB_OK, 7);
    lng.MessageBox(owner, 510, MB_OK, 10000ul);
    lng.MessageBox(owner, 801, MB_OK, "MeasureItem::GetMenuItemInfo()");
    lng.MessageBox(owner, 802, MB_OK, "C:\\x.tif");
    lng.MessageBox(owner, 806, MB_OK, "C:\\x.tif", 5);
    lng.MessageBox(owner, 810, MB_OK, "C:\\x.tif", 5, "Access is denied.");
    lng.MessageBox(owner, 814, MB_YESNO, "C:\\Demo\\Help\\ZYXDemo.chm");
    for (int index = 0; index < 78; ++index) lng.GetShortcutCommand(index);
  }
  DestroyWindow(owner);
  return 0;
}
