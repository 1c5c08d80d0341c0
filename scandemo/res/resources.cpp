// The program's resource set: strings, dialogs, bitmaps, cursors and menus.
#include "res_internal.h"

const win32::ModuleResources& ScanDemoResources() {
  static const win32::ModuleResources resources = [] {
    win32::ModuleResources r;
    r.strings = ScanDemoStrings();
    r.entries.push_back({RT_DIALOG, IDD_PLEASE_WAIT, &scandemo::res::PleaseWaitTemplate(), sizeof(afx::DialogTemplate)});
    for (const scandemo::res::NumberedDialog& d : scandemo::res::DialogTemplates())
      r.entries.push_back({RT_DIALOG, static_cast<uintptr_t>(d.id), d.dialog, sizeof(afx::DialogTemplate)});
    static std::vector<afx::BitmapResource> pictures;
    pictures.reserve(scandemo::res::DialogPictures().size());
    for (const scandemo::res::Picture& p : scandemo::res::DialogPictures()) {
      pictures.push_back(afx::BitmapResource{nullptr, 0, p.width, p.height, p.pixels.data()});
      r.entries.push_back({RT_BITMAP, static_cast<uintptr_t>(p.id), &pictures.back(), sizeof(afx::BitmapResource)});
    }
    // The bitmaps' files, described where the window layer looks for them; never moved again.
    static std::vector<afx::BitmapResource> files;
    files.reserve(scandemo::res::Bitmaps().size());
    for (const scandemo::res::Bitmap& b : scandemo::res::Bitmaps()) {
      files.push_back(afx::BitmapResource{b.file.data(), b.file.size()});
      r.entries.push_back({RT_BITMAP, static_cast<uintptr_t>(b.id), &files.back(), sizeof(afx::BitmapResource)});
    }
    static std::vector<afx::BitmapResource> cursorFiles;
    static std::vector<afx::IconResource> cursors;
    cursorFiles.reserve(scandemo::res::Cursors().size());
    cursors.reserve(scandemo::res::Cursors().size());
    for (const scandemo::res::Cursor& c : scandemo::res::Cursors()) {
      cursorFiles.push_back(afx::BitmapResource{c.file.data(), c.file.size()});
      cursors.push_back(afx::IconResource{&cursorFiles.back(), scandemo::res::kCursorTransparent});
      r.entries.push_back({RT_CURSOR, 0, &cursors.back(), sizeof(afx::IconResource), c.name});
    }
    for (const scandemo::res::NamedMenu& m : scandemo::res::Menus())
      r.entries.push_back({RT_MENU, 0, &m.menu, sizeof m.menu, m.name});
    scandemo::res::AddFrameResources(r);
    return r;
  }();
  return resources;
}

void RegisterScanDemoResources() { win32::RegisterModuleResources(GetModuleHandleA(nullptr), &ScanDemoResources()); }
