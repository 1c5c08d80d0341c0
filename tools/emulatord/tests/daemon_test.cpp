// The emulator daemon end to end: a real daemon process, the driver's device transport on a
// port whose key names the daemon, and a second connection that sees the same scanner.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ScannerDevice.h"
#include "daemon.h"
#include "emulator/wire.h"
#include "usbscan/backend.h"
#include "win32/root.h"

extern char** environ;

namespace {

class Daemon {
 public:
  explicit Daemon(const std::string& socket) : socket_(socket) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string s = socket;
    char* argv[] = {const_cast<char*>(EMULATORD_PATH), const_cast<char*>("--socket"), s.data(),
                    const_cast<char*>("--simplex"), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, EMULATORD_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The daemon says "ready" once it listens.
    char line[16] = {};
    ssize_t n = ::read(out[0], line, sizeof line - 1);
    ::close(out[0]);
    EXPECT_GT(n, 0);
    EXPECT_EQ(std::string(line, 5), "ready");
  }
  int Stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  ~Daemon() {
    if (pid_ > 0) Stop();
  }

 private:
  std::string socket_;
  pid_t pid_ = -1;
};

TEST(Daemon, ServesTheDriverTransportOnBothPathsAndStopsCleanly) {
  win32::ScopedSystemRoot root;
  std::string socket = (root.path() / "emulatord.sock").string();
  Daemon daemon(socket);
  ASSERT_TRUE(usbscan::RegisterDaemonPort(u"\\\\.\\Usbscan0", socket));
  ASSERT_TRUE(usbscan::RegisterDaemonPort(u"\\\\.\\Scanner0", socket));

  const BYTE inquiryF1[6] = {0x12, 1, 0xF1, 0, 0x40, 0};
  for (const char16_t* port : {u"\\\\.\\Usbscan0", u"\\\\.\\Scanner0"}) {
    CScannerDevice device;
    device.SetPortName(port);
    ASSERT_TRUE(device.OpenPort());
    EXPECT_EQ(device.DrainPipe(), kDeviceGood);
    EXPECT_EQ(device.TestUnitReady(), kDeviceGood);
    BYTE page[56] = {};
    DWORD length = sizeof page;
    EXPECT_EQ(device.SendWithRetry(inquiryF1, 6, page, &length, kDataFromDevice, kUsbCommandTimeoutMs), kDeviceGood);
    EXPECT_EQ(length, 56u);
    EXPECT_EQ(page[1], 0xF1);
    EXPECT_EQ(page[4] & 0x40, 0);  // the daemon was started --simplex
  }

  // A second process's view: a plain connection scripts a check condition that the driver sees.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket.c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_TRUE(emulator::wire::SendFrame(fd, emulator::wire::EncodeControl("check 3 d0 3")));
  std::vector<uint8_t> reply;
  ASSERT_TRUE(emulator::wire::ReceiveFrame(fd, &reply));
  bool ok = false;
  std::string text;
  ASSERT_TRUE(emulator::wire::DecodeControlReply(reply, &ok, &text));
  EXPECT_TRUE(ok);
  {
    CScannerDevice device;
    device.SetPortName(u"\\\\.\\Scanner0");
    ASSERT_TRUE(device.OpenPort());
    EXPECT_EQ(device.TestUnitReady(), kDeviceCheckCondition);
    EXPECT_EQ(device.KeptSense()[13], 0x03);
  }
  ::close(fd);

  int status = daemon.Stop();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(std::filesystem::exists(socket));
  // With the daemon gone the port has nothing behind it.
  CScannerDevice device;
  device.SetPortName(u"\\\\.\\Usbscan0");
  EXPECT_FALSE(device.OpenPort());
}

// A connection of its own to the daemon's socket.
int Connect(const std::string& socket) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket.c_str());
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

std::string Control(int fd, const std::string& text) {
  std::vector<uint8_t> reply;
  bool ok = false;
  std::string answer;
  if (!emulator::wire::SendFrame(fd, emulator::wire::EncodeControl(text)) ||
      !emulator::wire::ReceiveFrame(fd, &reply) || !emulator::wire::DecodeControlReply(reply, &ok, &answer))
    return "<no answer>";
  return answer;
}

// Each connection has a thread of its own: while one client is stuck half-way through a frame
// (the daemon waits up to 5 seconds for the rest), the others are answered, and the stuck one
// is still there to finish its frame afterwards.
TEST(Daemon, AClientStuckInAFrameHoldsUpNoOther) {
  win32::ScopedSystemRoot root;
  emulatord::Options options;
  options.socketPath = (root.path() / "threads.sock").string();
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  std::thread serving([&] { emulatord::Serve(options, std::make_shared<emulator::Scanner>(), stop[0], nullptr); });
  while (!std::filesystem::exists(options.socketPath)) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  int stuck = Connect(options.socketPath);
  const std::vector<uint8_t> frame = [] {
    std::vector<uint8_t> body = emulator::wire::EncodeControl("count");
    std::vector<uint8_t> bytes{static_cast<uint8_t>(body.size()), 0, 0, 0};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
  }();
  ASSERT_EQ(::write(stuck, frame.data(), 3), 3);  // part of the length only
  for (int client = 0; client < 3; ++client) {
    int other = Connect(options.socketPath);
    EXPECT_EQ(Control(other, "count"), "0");
    ::close(other);
  }
  ASSERT_EQ(::write(stuck, frame.data() + 3, frame.size() - 3), static_cast<ssize_t>(frame.size() - 3));
  std::vector<uint8_t> reply;
  bool ok = false;
  std::string answer;
  ASSERT_TRUE(emulator::wire::ReceiveFrame(stuck, &reply));
  ASSERT_TRUE(emulator::wire::DecodeControlReply(reply, &ok, &answer));
  EXPECT_EQ(answer, "0");
  // A malformed request ends that connection only, and its peer sees the end at once.
  EXPECT_EQ(Control(stuck, "frobnicate"), "unknown control: frobnicate");
  ASSERT_TRUE(emulator::wire::SendFrame(stuck, std::vector<uint8_t>{0x7F}));
  EXPECT_FALSE(emulator::wire::ReceiveFrame(stuck, &reply));
  ::close(stuck);

  // Stopping closes the connections still open and joins their threads.
  int idle = Connect(options.socketPath);
  EXPECT_EQ(Control(idle, "count"), "0");
  ASSERT_EQ(::write(stop[1], "x", 1), 1);
  serving.join();
  EXPECT_FALSE(emulator::wire::ReceiveFrame(idle, &reply));
  ::close(idle);
  ::close(stop[0]);
  ::close(stop[1]);
  EXPECT_FALSE(std::filesystem::exists(options.socketPath));
}

TEST(Daemon, OptionsAreChecked) {
  emulatord::Options o;
  std::string error;
  const char* noSocket[] = {"emulatord", "--sheets", "4"};
  EXPECT_FALSE(emulatord::ParseOptions(3, const_cast<char**>(noSocket), &o, &error));
  const char* badNumber[] = {"emulatord", "--socket", "/tmp/x", "--sheets", "4x"};
  EXPECT_FALSE(emulatord::ParseOptions(5, const_cast<char**>(badNumber), &o, &error));
  const char* good[] = {"emulatord", "--socket", "/tmp/x", "--sheets", "4", "--simplex"};
  emulatord::Options g;
  ASSERT_TRUE(emulatord::ParseOptions(6, const_cast<char**>(good), &g, &error));
  EXPECT_EQ(g.config.sheets, 4u);
  EXPECT_FALSE(g.config.duplex);
  // The QLT preset, wherever it stands, under the options that change it.
  const char* qlt[] = {"emulatord", "--sheets", "2", "--socket", "/tmp/x", "--vendor", "ACME", "--qlt"};
  emulatord::Options q;
  ASSERT_TRUE(emulatord::ParseOptions(8, const_cast<char**>(qlt), &q, &error));
  EXPECT_EQ(q.config.product, emulator::QltScannerConfig().product);
  EXPECT_EQ(q.config.deviceStrings, emulator::QltScannerConfig().deviceStrings);
  EXPECT_EQ(q.config.vendor, "ACME");
  EXPECT_EQ(q.config.sheets, 2u);
  const char* noProduct[] = {"emulatord", "--socket", "/tmp/x", "--product"};
  EXPECT_FALSE(emulatord::ParseOptions(4, const_cast<char**>(noProduct), &o, &error));
}

TEST(Daemon, RefusesASocketPathThatIsAFile) {
  win32::ScopedSystemRoot root;
  emulatord::Options o;
  o.socketPath = (root.path() / "plain").string();
  { FILE* f = std::fopen(o.socketPath.c_str(), "w"); std::fclose(f); }
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  EXPECT_EQ(emulatord::Serve(o, std::make_shared<emulator::Scanner>(), stop[0], nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(o.socketPath));
  ::close(stop[0]);
  ::close(stop[1]);
}

}  // namespace
