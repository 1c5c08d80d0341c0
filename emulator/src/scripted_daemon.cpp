#include "emulator/scripted_daemon.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "emulator/wire.h"

namespace emulator {

ScriptedDaemon::ScriptedDaemon(std::string socketPath) : path_(std::move(socketPath)) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path_.empty() || path_.size() >= sizeof addr.sun_path || ::pipe(stop_) != 0) return;
  std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
  ::unlink(path_.c_str());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return;
  }
  listener_ = fd;
  acceptor_ = std::thread([this] { Accept(); });
}

ScriptedDaemon::~ScriptedDaemon() {
  if (acceptor_.joinable()) {
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(stop_[1], &c, 1);
    acceptor_.join();
  }
  Finish();
  if (listener_ >= 0) {
    ::close(listener_);
    ::unlink(path_.c_str());
  }
  for (int fd : stop_)
    if (fd >= 0) ::close(fd);
}

void ScriptedDaemon::AppendFrame(std::vector<uint8_t>& script, const std::vector<uint8_t>& body) {
  const uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) script.push_back(static_cast<uint8_t>(n >> (8 * i)));
  script.insert(script.end(), body.begin(), body.end());
}

void ScriptedDaemon::Play(std::vector<uint8_t> script) {
  Finish();
  std::lock_guard<std::mutex> g(lock_);
  script_ = std::move(script);
  at_ = 0;
  requests_.clear();
}

void ScriptedDaemon::Finish() {
  std::list<Connection> ended;
  {
    std::lock_guard<std::mutex> g(lock_);
    at_ = script_.size();
    for (Connection& c : connections_) ::shutdown(c.fd, SHUT_RDWR);
    ended.swap(connections_);
  }
  for (Connection& c : ended) {
    c.thread.join();
    ::close(c.fd);
  }
}

std::vector<std::vector<uint8_t>> ScriptedDaemon::Requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

void ScriptedDaemon::Accept() {
  for (;;) {
    pollfd fds[2] = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) return;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> g(lock_);
    Connection& c = connections_.emplace_back();
    c.fd = fd;
    c.thread = std::thread([this, fd] { Serve(fd); });
  }
}

bool ScriptedDaemon::NextReply(std::vector<uint8_t>* reply, bool* last) {
  std::lock_guard<std::mutex> g(lock_);
  if (at_ >= script_.size()) return false;
  size_t n = script_.size() - at_;
  if (n >= 4) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= uint32_t{script_[at_ + i]} << (8 * i);
    n = std::min<size_t>(n, size_t{4} + length);
  }
  reply->assign(script_.begin() + static_cast<ptrdiff_t>(at_), script_.begin() + static_cast<ptrdiff_t>(at_ + n));
  at_ += n;
  *last = at_ >= script_.size();
  return true;
}

void ScriptedDaemon::Serve(int fd) {
  std::vector<uint8_t> request, reply;
  while (wire::ReceiveFrame(fd, &request)) {
    {
      std::lock_guard<std::mutex> g(lock_);
      requests_.push_back(request);
    }
    // After the script's last reply the connection ends, so that a reply cut short is seen as
    // such at once instead of after the peer's time-out.
    bool last = false;
    if (!NextReply(&reply, &last) || !wire::SendBytes(fd, reply) || last) break;
  }
  ::shutdown(fd, SHUT_RDWR);
}

}  // namespace emulator
