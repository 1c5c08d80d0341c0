// The real driver module loaded by the Still Image service stand-in: the lock with the
// scanner's identification, escapes 2 to 9 end to end against the emulator, the diagnostic
// interface, and two clients in two processes contending for the scanner.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Escape/EscapeRecords.h"
#include "driver_fixture.h"
#include "module_fixture.h"

extern char** environ;

namespace {

constexpr HRESULT kLocked = MAKE_HRESULT_VALUE(0x80070021u);

HRESULT Call(IStiDevice* d, DWORD code, const Bytes& in, Bytes* out, DWORD* actual = nullptr) {
  DWORD ignored = 0;
  return d->Escape(code, in.empty() ? nullptr : const_cast<uint8_t*>(in.data()), static_cast<DWORD>(in.size()),
                   out && !out->empty() ? out->data() : nullptr, out ? static_cast<DWORD>(out->size()) : 0,
                   actual ? actual : &ignored);
}

// The nine strings of a caps block.
std::vector<std::u16string> CapsStrings(const Bytes& caps, DWORD actual) {
  std::vector<std::u16string> strings;
  std::u16string s;
  for (DWORD at = 379; at + 1 < actual; at += 2) {
    char16_t c = static_cast<char16_t>(caps[at] | caps[at + 1] << 8);
    if (c) {
      s += c;
    } else {
      strings.push_back(s);
      s.clear();
    }
  }
  return strings;
}

size_t CountOpcode(const std::vector<emulator::CommandRecord>& commands, uint8_t opcode) {
  size_t n = 0;
  for (const auto& c : commands) n += c.opcode() == opcode;
  return n;
}

class StiDriver : public ::testing::Test {
 protected:
  explicit StiDriver(emulator::ScannerConfig config = {}) : f_(config) {}
  ModuleFixture f_;
};

TEST_F(StiDriver, EscapesTwoToNineEndToEnd) {
  IStiDevice* d = f_.Create(kScanSubkey);
  ASSERT_NE(d, nullptr);
  STI_DEV_CAPS caps{};
  EXPECT_EQ(d->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps.dwGeneric, 17u);
  Bytes out(4096);
  EXPECT_EQ(Call(d, 2, {}, &out), E_FAIL);  // not locked
  ASSERT_EQ(d->LockDevice(10000), S_OK);

  // 2: the identity read at the first lock.
  DWORD actual = 0;
  ASSERT_EQ(Call(d, 2, {}, &out, &actual), S_OK);
  EXPECT_EQ(Escape::Load<uint16_t>(out.data()), 381);
  const auto strings = CapsStrings(out, actual);
  EXPECT_EQ(strings, (std::vector<std::u16string>{u"PELMO", u"4700", u"1.02", u"2.14.0907", u"B1.05",
                                                  u"C1.2", u"FI 2.3.1", u"FH 1.4", u"CI 1.1"}));
  const BYTE* pageD4 = out.data() + 122;
  EXPECT_EQ(pageD4[60] & 0x10, 0x10);
  EXPECT_EQ(pageD4[61] & 0x04, 0x04);
  EXPECT_EQ(out[66 + 4] & 0x40, 0x40);  // duplex in page F1h

  // 3 and 4: the default block, then a colour window; byte 32 shows what was asked.
  Bytes settings(814);
  ASSERT_EQ(Call(d, 3, {}, &settings, &actual), S_OK);
  EXPECT_EQ(actual, 814u);
  EXPECT_EQ(Escape::Load<uint16_t>(settings.data() + 678 + 2), 100);
  WindowSpec colour;
  colour.composition = 5;
  colour.xres = colour.yres = 100;
  ASSERT_EQ(Call(d, 4, SettingsBlock(1, {colour}), nullptr), S_OK);
  ASSERT_EQ(Call(d, 3, {}, &settings, &actual), S_OK);
  EXPECT_EQ(settings[678 + 32], 0);

  // 5, 6, 7, 8: a job of one sheet; the page decoded to a DIB; the window's end in the status.
  ASSERT_EQ(Call(d, 5, {0, 0, 0}, nullptr), S_OK);
  Bytes image;
  for (int i = 0; i < 100; ++i) {
    Bytes piece(65536);
    ASSERT_EQ(Call(d, 6, {0, 0, 0}, &piece, &actual), S_OK);
    image.insert(image.end(), piece.begin(), piece.begin() + actual);
    if (actual < piece.size()) break;
  }
  EXPECT_EQ(image.size(), 200u * 3 * 100);
  Bytes header(241);
  ASSERT_EQ(Call(d, 7, {}, &header, &actual), S_OK);
  EXPECT_EQ(actual, 241u);
  EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "QXNI");
  EXPECT_EQ(Escape::Load<uint16_t>(header.data() + 21), 200);
  EXPECT_EQ(Escape::Load<uint16_t>(header.data() + 23), 100);
  Bytes status(200);
  ASSERT_EQ(Call(d, 8, {3, 0, 0}, &status, &actual), S_OK);
  EXPECT_EQ(Escape::Load<int32_t>(status.data() + 2), 0x1000);
  // The message comes from the module's own string table.
  const std::u16string noError = u"No Sense (No error pending)";
  EXPECT_EQ(actual, 11 + (noError.size() + 1) * 2);
  EXPECT_EQ(std::memcmp(status.data() + 11, noError.c_str(), noError.size() * 2), 0);
  EXPECT_EQ(Call(d, 6, {0, 0, 0}, &out, &actual), kActive);  // the job is over

  // 9: both colour profiles, read at the first lock.
  for (BYTE side : {0, 1}) {
    Bytes icc(7);
    ASSERT_EQ(Call(d, 9, {0, 0, side}, &icc, &actual), S_OK);
    EXPECT_EQ(actual, 7u);
    const uint32_t size = Escape::Load<uint32_t>(icc.data() + 3);
    EXPECT_EQ(size, 20000u);
    icc.resize(7 + size);
    ASSERT_EQ(Call(d, 9, {0, 0, side}, &icc, &actual), S_OK);
    EXPECT_EQ(actual, 7 + size);
    EXPECT_EQ(std::string(icc.begin() + 11, icc.begin() + 15), "QXNP");
  }
  EXPECT_EQ(d->UnLockDevice(), S_OK);
  EXPECT_EQ(Call(d, 2, {}, &out), E_FAIL);
  d->Release();
}

TEST_F(StiDriver, AGroupFourPageThroughTheModule) {
  // The encoder initialises COM for its call and the last uninitialisation frees the servers
  // that say they can go: the driver, whose object is alive, stays.
  IStiDevice* d = f_.Create(kScanSubkey);
  ASSERT_EQ(d->LockDevice(10000), S_OK);
  WindowSpec bilevel;
  bilevel.compression = 3;
  ASSERT_EQ(Call(d, 4, SettingsBlock(1, {bilevel}), nullptr), S_OK);
  ASSERT_EQ(Call(d, 5, {0, 0, 0}, nullptr), S_OK);
  Bytes strip(65536);
  DWORD actual = 0;
  ASSERT_EQ(Call(d, 6, {0, 0, 0}, &strip, &actual), S_OK);
  EXPECT_GT(actual, 0u);
  EXPECT_LT(actual, 28u * 100);  // smaller than the raw rows
  EXPECT_EQ(Call(d, 5, {0, 0, 4}, nullptr), S_OK);
  EXPECT_EQ(f_.CanUnloadNow(), S_FALSE);
  d->Release();
  EXPECT_EQ(f_.CanUnloadNow(), S_OK);
}

TEST_F(StiDriver, TheIdentityIsReadAtTheFirstLockOnly) {
  IStiDevice* d = f_.Create(kScanSubkey);
  ASSERT_EQ(d->LockDevice(10000), S_OK);
  ASSERT_EQ(d->UnLockDevice(), S_OK);
  const size_t inquiries = CountOpcode(f_.scanScanner().Commands(), 0x12);
  EXPECT_EQ(inquiries, 5u);  // standard data and pages 00h, D0h, F1h, D4h
  ASSERT_EQ(d->LockDevice(10000), S_OK);
  EXPECT_EQ(CountOpcode(f_.scanScanner().Commands(), 0x12), inquiries);
  // The clock went to the scanner: the virtual clock's date.
  bool clock = false;
  for (const auto& c : f_.scanScanner().Commands())
    if (c.opcode() == 0x2A && c.cdb[2] == 0xAE && c.cdb[5] == 1) {
      EXPECT_EQ(c.dataOut, (Bytes{24, 3, 1, 9, 0, 0, 5}));
      clock = true;
    }
  EXPECT_TRUE(clock);
  d->Release();
}

TEST_F(StiDriver, AScannerThatNeverAnswersFailsTheLockAfterSixAttempts) {
  emulator::Fault lost;
  lost.kind = emulator::FaultKind::StatusLength;
  lost.opcode = 0x00;
  lost.length = 0;
  lost.times = 6;
  f_.scanScanner().AddFault(lost);
  IStiDevice* d = f_.Create(kScanSubkey);
  EXPECT_EQ(d->LockDevice(10000), kLocked);
  EXPECT_EQ(CountOpcode(f_.scanScanner().Commands(), 0x00), 6u);
  EXPECT_EQ(CountOpcode(f_.scanScanner().Commands(), 0x12), 0u);
  Bytes out(400);
  EXPECT_EQ(Call(d, 2, {}, &out), E_FAIL);  // the port was closed again
  // The next lock identifies the scanner from the start.
  EXPECT_EQ(d->LockDevice(10000), S_OK);
  EXPECT_EQ(CountOpcode(f_.scanScanner().Commands(), 0x12), 5u);
  d->Release();
}

TEST_F(StiDriver, APageAnsweredWithACheckConditionCountsByItsRequestSense) {
  f_.scanScanner().AddFault(
      emulator::Fault{emulator::FaultKind::CheckCondition, 0x12, -1, -1, 2, 1, emulator::sense::InvalidField()});
  IStiDevice* d = f_.Create(kScanSubkey);
  // Page D0h fails, but a check condition counts by the REQUEST SENSE that follows: it succeeds.
  EXPECT_EQ(d->LockDevice(10000), S_OK);
  d->Release();
}

class SimplexScanner : public StiDriver {
 protected:
  SimplexScanner() : StiDriver(Config()) {}
  static emulator::ScannerConfig Config() {
    emulator::ScannerConfig c;
    c.duplex = false;
    return c;
  }
};

TEST_F(SimplexScanner, HasNoBackProfile) {
  IStiDevice* d = f_.Create(kScanSubkey);
  ASSERT_EQ(d->LockDevice(10000), S_OK);
  for (const auto& c : f_.scanScanner().Commands()) {
    EXPECT_FALSE(c.opcode() == 0x28 && c.cdb[2] == 0xAF && (c.cdb[4] & 0x80));
  }
  Bytes icc(100000);
  DWORD actual = 0;
  ASSERT_EQ(Call(d, 9, {0, 0, 1}, &icc, &actual), S_OK);
  EXPECT_EQ(actual, 7u);
  EXPECT_EQ(Escape::Load<uint32_t>(icc.data() + 3), 0u);
  d->Release();
}

TEST_F(StiDriver, TheDiagnosticInterfaceIsNeverIdentified) {
  IStiDevice* d = f_.Create(kDiagSubkey);
  STI_DEV_CAPS caps{};
  EXPECT_EQ(d->GetCapabilities(&caps), S_OK);
  EXPECT_EQ(caps.dwGeneric, 1u);
  ASSERT_EQ(d->LockDevice(10000), S_OK);
  EXPECT_TRUE(f_.diagScanner().Commands().empty());
  // Zero-filled pages and nine empty strings.
  Bytes out(1000, 0xEE);
  DWORD actual = 0;
  ASSERT_EQ(Call(d, 2, {}, &out, &actual), S_OK);
  EXPECT_EQ(actual, 379u + 9 * 2);
  EXPECT_EQ(Escape::Load<uint16_t>(out.data() + 377), 18);
  for (DWORD i = 2; i < actual; ++i) {
    if (i != 377) {
      EXPECT_EQ(out[i], 0) << i;
    }
  }
  // Its own mutex: the scan interface can be locked at the same time.
  IStiDevice* scan = f_.Create(kScanSubkey);
  EXPECT_EQ(scan->LockDevice(10000), S_OK);
  scan->Release();
  d->Release();
}

// A still-image client in a process of its own, talked to through its input and output.
class ClientProcess {
 public:
  ClientProcess(const std::filesystem::path& root, const char* subkey) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "PELMO_SYSTEM_ROOT=", 18) != 0) env.emplace_back(*e);
    env.push_back("PELMO_SYSTEM_ROOT=" + root.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(STI_CLIENT_PATH), const_cast<char*>(subkey), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, STI_CLIENT_PATH, &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~ClientProcess() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) Wait();
    ::close(output_);
  }
  // The next line the client prints.
  std::string Line() {
    std::string line;
    char c;
    while (::read(output_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void Send(const std::string& line) { EXPECT_EQ(::write(input_, (line + "\n").data(), line.size() + 1), ssize_t(line.size() + 1)); }
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Wait();
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

TEST_F(StiDriver, TwoClientsInTwoProcessesContendForTheLock) {
  IStiDevice* d = f_.Create(kScanSubkey);
  {
    ClientProcess other(f_.root(), "0000");
    ASSERT_EQ(other.Line(), "lock 00000000");
    // Held elsewhere: refused at once.
    EXPECT_EQ(d->LockDevice(10000), kLocked);
    other.Send("unlock");
    ASSERT_EQ(other.Line(), "unlock 00000000");
    ASSERT_EQ(d->LockDevice(10000), S_OK);
    other.Send("lock");
    EXPECT_EQ(other.Line(), "lock 80070021");
    EXPECT_EQ(d->UnLockDevice(), S_OK);
  }
  // The lock file admits this user's processes only.
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(f_.root() / "locks")) {
    struct stat st {};
    ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u) << entry.path();
    EXPECT_EQ(st.st_uid, ::geteuid());
    found = true;
  }
  EXPECT_TRUE(found);
  d->Release();
}

TEST_F(StiDriver, ALockWhoseHolderDiedIsTakenOver) {
  IStiDevice* d = f_.Create(kScanSubkey);
  ClientProcess other(f_.root(), "0000");
  ASSERT_EQ(other.Line(), "lock 00000000");
  EXPECT_EQ(d->LockDevice(10000), kLocked);
  other.Kill();
  EXPECT_EQ(d->LockDevice(10000), S_OK);
  Bytes out(400);
  EXPECT_EQ(Call(d, 2, {}, &out), S_OK);
  d->Release();
}

class ScsiModule : public ::testing::Test {
 protected:
  ModuleFixture f_{{}, kScsiScan, kScsiDiag};
};

TEST_F(ScsiModule, ScanAndDiagnosticInterfacesOnTheScsiPath) {
  IStiDevice* scan = f_.Create(kScanSubkey);
  IStiDevice* diag = f_.Create(kDiagSubkey);
  STI_DEV_CAPS caps{};
  diag->GetCapabilities(&caps);
  EXPECT_EQ(caps.dwGeneric, 1u);
  ASSERT_EQ(scan->LockDevice(10000), S_OK);
  Bytes out(4096);
  DWORD actual = 0;
  ASSERT_EQ(Call(scan, 2, {}, &out, &actual), S_OK);
  EXPECT_EQ(CapsStrings(out, actual)[1], u"4700");
  EXPECT_EQ(f_.scanScanner().Commands().front().transport, emulator::Transport::Scsi);
  scan->Release();
  diag->Release();
}

}  // namespace
