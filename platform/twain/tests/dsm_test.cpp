// The data source manager module is found among the registered stand-ins and the module folders
// only: never through the working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "twain/dsm.h"
#include "win32/modules.h"
#include "win32/root.h"

namespace {

TW_UINT16 FakeEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
  return static_cast<TW_UINT16>(msg + 1);
}

TEST(ManagerModule, FoundWhenRegistered) {
  win32::ScopedSystemRoot root;
  EXPECT_EQ(twain::LoadManagerModule(), nullptr);
  win32::RegisterBuiltinModule("TWAIN_32.DLL", {{"DSM_Entry", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&FakeEntry))}});
  HMODULE module = twain::LoadManagerModule();
  ASSERT_NE(module, nullptr);
  auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module, twain::kManagerEntryName)));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(nullptr, nullptr, DG_CONTROL, DAT_NULL, MSG_XFERREADY, nullptr), MSG_XFERREADY + 1);
  FreeLibrary(module);
  win32::UnregisterBuiltinModule("TWAIN_32.DLL");
}

TEST(ManagerModule, NeverFromTheWorkingDirectory) {
  win32::ScopedSystemRoot root;
  auto previous = std::filesystem::current_path();
  std::filesystem::current_path(root.path());
  std::ofstream(root.path() / "TWAIN_32.DLL") << "planted";
  std::ofstream(root.path() / "twain_32.dll") << "planted";
  EXPECT_EQ(twain::LoadManagerModule(), nullptr);
  std::filesystem::current_path(previous);
}

}  // namespace
