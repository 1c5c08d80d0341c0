// Fixtures of the data source's tests: a fresh system root with the emulated scanner set up as
// Plug and Play would (driver, device keys, a scanner of the test's configuration behind the
// port), the trace log switched on for the tests that read it, and helpers that read the trace and
// the registry.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "DataSource/CorvaneDataSource.h"
#include "DataSource/CorvaneTrace.h"
#include "Pelmo4700DSApp.h"
#include "devsetup.h"
#include "emulator/port_backend.h"
#include "fake_dsm.h"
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

// The trace log of the data source in this process, found through the path it keeps; a test that
// reads it without having switched it on fails here instead of finding nothing.
inline std::string ReadTrace() {
  const std::string path = GetDebugTracePath();
  EXPECT_FALSE(path.empty()) << "the trace is off: the test switches it on before it reads it";
  return path.empty() ? std::string() : ReadFile(win32::MapPath(path));
}

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Whether a root switches the data source's trace log on. Its lines cost time in every call, so
// only tests that read the trace switch it on.
enum class TraceLog { Off, On };

// A fresh root with the emulated scanner of `config` set up, and the trace as asked.
class ScannerRoot {
 public:
  explicit ScannerRoot(const emulator::ScannerConfig& config = {}, bool installScanner = true,
                       TraceLog trace = TraceLog::Off) {
    if (trace == TraceLog::On) SwitchTraceOn();
    if (!installScanner) return;
    std::string message;
    EXPECT_EQ(devsetup::Install(devsetup::Options{}, &message), S_OK) << message;
    port_ = std::make_unique<emulator::ScopedEmulatorPort>(u"\\\\.\\Usbscan0",
                                                          std::make_shared<emulator::Scanner>(config));
  }
  emulator::Scanner& scanner() { return port_->scanner(); }
  const std::filesystem::path& path() const { return root_.path(); }
  // Sets the value that switches the trace on at the data source's next start.
  void SwitchTraceOn() { SetDword(HKEY_CURRENT_USER, kTraceKey, "DEBUG", 1); }
  // The trace log that the data source wrote, found through the path it stored.
  std::string Trace() const {
    const std::string path = ReadText(HKEY_CURRENT_USER, kTraceKey, "DSLogFileName");
    EXPECT_FALSE(path.empty()) << "the trace is off: the test switches it on before it reads it";
    return path.empty() ? std::string() : ReadFile(win32::MapPath(path));
  }

 private:
  win32::ScopedSystemRoot root_;
  std::unique_ptr<emulator::ScopedEmulatorPort> port_;
};

// A data source of type `Source` as an application meets it through DS_Entry, in a fresh root:
// the module's resources and the trace log set up, the object initialised, the application
// declaring TWAIN 2, and the manager's entry points handed over.
template <class Source>
class SourceFixture : public ::testing::Test {
 protected:
  ~SourceFixture() override {
    source_.reset();
    root_.reset();
    SetEntryPoint(nullptr);
    DebugTraceTerm();
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), nullptr);
  }

  void Make(const emulator::ScannerConfig& config = {}, bool installScanner = true) {
    source_.reset();
    DebugTraceTerm();
    root_.reset();  // the roots nest: the old one goes before the new one comes
    root_ = std::make_unique<ScannerRoot>(config, installScanner, trace_);
    win32::RegisterModuleResources(GetModuleHandleA(nullptr), &QuentaResources());
    StartTrace();
    source_ = std::make_unique<Source>();
    ASSERT_TRUE(source_->Initialize(GetModuleHandleA(nullptr)));
    app_.Id = 1;
    app_.ProtocolMajor = 2;
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    TW_ENTRYPOINT entry = dsm_.EntryPoint();
    ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry), TWRC_SUCCESS);
  }
  // Switches the trace log on for this test: for the next Make, and at once when a source is made.
  void TraceOn() {
    trace_ = TraceLog::On;
    if (!root_) return;
    root_->SwitchTraceOn();
    DebugTraceTerm();
    StartTrace();
  }
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return source_->DSEntry(&app_, dg, dat, msg, data);
  }
  TW_UINT16 Condition() {
    TW_STATUS status{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
  }
  TW_UINT16 OpenDS() {
    TW_IDENTITY identity = source_->GetOwnIdentity();
    identity.Id = 7;
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
  }
  TW_UINT16 CloseDS() {
    TW_IDENTITY identity = source_->GetOwnIdentity();
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
  }

  std::unique_ptr<ScannerRoot> root_;
  TraceLog trace_ = TraceLog::Off;
  pelmo::test::FakeDSM dsm_;
  std::unique_ptr<Source> source_;
  TW_IDENTITY app_{};

 private:
  static void StartTrace() { DebugTraceInit("Pelmo4700.log", "Selbrin Pelmo\\Document Imaging", "DSLogFileName"); }
};

}  // namespace quenta_test
