// Fixtures of the data source's tests: a fresh system root with the emulated scanner set up as
// Plug and Play would (driver, device keys, a scanner of the test's configuration behind the
// port), the trace log switched on, and helpers that read the trace and the registry.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "devsetup.h"
#include "emulator/port_backend.h"
#include "win32/errors.h"
#include "win32/files.h"
#include "win32/registry.h"
#include "win32/root.h"

namespace quenta_test {

inline constexpr char kTraceKey[] = "SOFTWARE\\Selbrin Pelmo\\Document Imaging";

inline void SetDword(HKEY root, const char* path, const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

inline void SetText(HKEY root, const char* path, const char* name, const std::string& text, DWORD type = REG_SZ) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
  RegCloseKey(key);
}

inline std::string ReadText(HKEY root, const char* path, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char value[1024] = {};
  DWORD size = sizeof value - 1, type = 0;
  RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A fresh root with the emulated scanner of `config` set up, and the trace switched on.
class ScannerRoot {
 public:
  explicit ScannerRoot(const emulator::ScannerConfig& config = {}, bool installScanner = true) {
    SetDword(HKEY_CURRENT_USER, kTraceKey, "DEBUG", 1);
    if (!installScanner) return;
    std::string message;
    EXPECT_EQ(devsetup::Install(devsetup::Options{}, &message), S_OK) << message;
    port_ = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0",
                                                          std::make_shared<emulator::Scanner>(config));
  }
  emulator::Scanner& scanner() { return port_->scanner(); }
  const std::filesystem::path& path() const { return root_.path(); }
  // The trace log that the data source wrote, found through the path it stored.
  std::string Trace() const { return ReadFile(win32::MapPath(ReadText(HKEY_CURRENT_USER, kTraceKey, "DSLogFileName"))); }

 private:
  win32::ScopedSystemRoot root_;
  std::unique_ptr<emulator::ScopedEmulatorPort> port_;
};

}  // namespace quenta_test
