#include "daemon.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <list>
#include <system_error>
#include <thread>

#include "emulator/wire.h"

namespace emulatord {

namespace {

// Connections served at once; a further one is closed at once.
constexpr size_t kMaxClients = 64;

bool ParseNumber(const char* text, uint32_t* value) {
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, 10);
  if (errno || !end || *end || end == text || v > 0xFFFFFFFFul) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// A path is taken over only when it is a socket nobody listens on any more.
bool ClearStaleSocket(const std::string& path, const sockaddr_un& addr) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISSOCK(st.st_mode)) return false;
  int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  bool live = ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(probe);
  return !live && ::unlink(path.c_str()) == 0;
}

}  // namespace

void ServeConnection(int fd, std::shared_ptr<emulator::Scanner> scanner) {
  // A frame once begun must come whole within the time-out; between frames a client may idle.
  timeval tv{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  emulator::wire::Session session(std::move(scanner));
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    std::vector<uint8_t> request;
    if (!emulator::wire::ReceiveFrame(fd, &request)) break;
    std::vector<uint8_t> reply = session.Handle(request);
    if (reply.empty() || !emulator::wire::SendFrame(fd, reply)) break;
  }
  // The peer sees the end at once; the descriptor is closed when the thread is joined.
  ::shutdown(fd, SHUT_RDWR);
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  // The QLT preset is the base that the other options change, wherever it stands.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--qlt") options->config = emulator::QltScannerConfig();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char** out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--socket") {
      if (!value(&v)) return false;
      options->socketPath = v;
    } else if (arg == "--sheets") {
      if (!value(&v) || !ParseNumber(v, &options->config.sheets)) {
        *error = "--sheets needs a number";
        return false;
      }
    } else if (arg == "--seed") {
      if (!value(&v) || !ParseNumber(v, &options->config.seed)) {
        *error = "--seed needs a number";
        return false;
      }
    } else if (arg == "--simplex") {
      options->config.duplex = false;
    } else if (arg == "--qlt") {
    } else if (arg == "--vendor" || arg == "--product") {
      if (!value(&v)) return false;
      (arg == "--vendor" ? options->config.vendor : options->config.product) = v;
    } else {
      *error = "unknown argument " + arg;
      return false;
    }
  }
  if (options->socketPath.empty()) {
    *error = "--socket PATH is required";
    return false;
  }
  if (options->socketPath.size() >= sizeof(sockaddr_un{}.sun_path)) {
    *error = "socket path too long";
    return false;
  }
  return true;
}

int Serve(const Options& options, std::shared_ptr<emulator::Scanner> scanner, int stopFd, void (*ready)()) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, options.socketPath.c_str(), options.socketPath.size() + 1);
  if (!ClearStaleSocket(options.socketPath, addr)) {
    std::fprintf(stderr, "emulatord: %s is in use\n", options.socketPath.c_str());
    return 1;
  }
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return 1;
  // Only the owner may connect: the socket is made with mode 0600.
  mode_t old = ::umask(0177);
  int bound = ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(listener, 8) != 0) {
    std::fprintf(stderr, "emulatord: cannot listen on %s: %s\n", options.socketPath.c_str(), std::strerror(errno));
    ::close(listener);
    return 1;
  }
  if (ready) ready();

  // One thread per connection, so that a client whose page takes long to draw, or that stops
  // half-way through a frame, holds up no other client. Shutting a connection down wakes its
  // thread.
  struct Client {
    int fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  std::list<Client> clients;
  auto reap = [&](bool all) {
    for (auto it = clients.begin(); it != clients.end();) {
      if (all) ::shutdown(it->fd, SHUT_RDWR);
      if (all || it->done) {
        it->thread.join();
        ::close(it->fd);
        it = clients.erase(it);
      } else {
        ++it;
      }
    }
  };
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {listener, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    reap(false);
    if (!(fds[1].revents & POLLIN)) continue;
    int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A peer of another user is turned away, and so is one too many.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid() ||
        clients.size() >= kMaxClients) {
      ::close(client);
      continue;
    }
    Client& c = clients.emplace_back();
    c.fd = client;
    try {
      c.thread = std::thread([&c, scanner] {
        ServeConnection(c.fd, scanner);
        c.done = true;
      });
    } catch (const std::system_error&) {
      ::close(client);
      clients.pop_back();
    }
  }
  reap(true);
  ::close(listener);
  ::unlink(options.socketPath.c_str());
  return 0;
}

}  // namespace emulatord
