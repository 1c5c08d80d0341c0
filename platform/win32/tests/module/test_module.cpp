// A small module for the loader's tests: two exported functions, a hidden one, and resources
// published through PelmoModuleResources. Built twice, as libPelmoTestModule.so and (without the
// "lib" prefix) as PelmoPlainModule.so.
#include "win32/modules.h"

#ifndef TEST_MODULE_KIND
#define TEST_MODULE_KIND 1
#endif

namespace {

const unsigned char kBlob[] = {'P', 'E', 'L', 'M', 'O', 0, 1, 2, 0xFF};
const char kMenu[] = "menu";

const win32::VersionInfo kVersion = {
    0x0409, 1200, 0x00010007, 0x00000000, 0x00010007, 0x00000003,
    {{u"CompanyName", u"Pelmo"},
     {u"FileVersion", u"1, 7, 0, 0"},
     {u"ProductName", u"Pelmo test module \u00e9\u20ac"},
     {u"Comments", u""}}};

const win32::ModuleResources kResources = {
    {{1, u"First text"},
     {2, u"Caf\u00e9 \u20ac 5"},
     {3, u"\u65e5\u672c"},
     {4, u""},
     {65535, u"Last id"}},
    {{RT_RCDATA, 7, kBlob, sizeof kBlob}, {RT_MENU, 7, kMenu, sizeof kMenu}, {RT_RCDATA, 8, kBlob, 3}},
    &kVersion};

}  // namespace

extern "C" PELMO_EXPORT int PelmoTestKind() { return TEST_MODULE_KIND; }
extern "C" PELMO_EXPORT int PelmoTestAdd(int a, int b) { return a + b; }
// Not exported: GetProcAddress must not find it.
extern "C" int PelmoTestHidden() { return 42; }
extern "C" PELMO_EXPORT const win32::ModuleResources* PelmoModuleResources() { return &kResources; }
