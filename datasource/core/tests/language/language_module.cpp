// A language library for the tests: the same ids as quenta's own table, other words.
#include "win32/modules.h"

namespace {
const win32::ModuleResources kResources = {
    {{301, u"Scanner besetzt"}, {377, u"Unbekannter Fehler"}, {10000, u"Selbrin Pelmo DE"}, {10001, u"Dokumente"}},
    {},
    nullptr};
}  // namespace

extern "C" PELMO_EXPORT const win32::ModuleResources* PelmoModuleResources() { return &kResources; }
