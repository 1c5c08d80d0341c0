// One connection of the emulator daemon on any bytes a client sends: the daemon reads them as
// frames (a 4-byte length, then the body) and answers each request, over a real socket pair.
// Nothing crashes or hangs, the connection ends at the first malformed frame or request, and
// every answer is a well-formed frame whose body decodes as the reply to its request.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "daemon.h"
#include "emulator/wire.h"

namespace {

// The operations of the well-formed request frames at the front of the input, in order.
std::vector<uint8_t> Operations(const uint8_t* data, size_t size) {
  std::vector<uint8_t> ops;
  size_t at = 0;
  while (size - at >= 4) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= uint32_t{data[at + i]} << (8 * i);
    if (n == 0 || n > emulator::wire::kMaxBody || n > size - at - 4) break;
    ops.push_back(data[at + 4]);
    at += 4 + n;
  }
  return ops;
}

bool Decodes(uint8_t op, const std::vector<uint8_t>& reply) {
  emulator::IoResult io;
  emulator::ScsiExchange ex;
  std::vector<uint8_t> bytes;
  bool ok = false;
  std::string text;
  switch (static_cast<emulator::wire::Op>(op)) {
    case emulator::wire::Op::UsbWrite: return emulator::wire::DecodeIoReply(reply, &io, nullptr);
    case emulator::wire::Op::UsbRead: return emulator::wire::DecodeIoReply(reply, &io, &bytes);
    case emulator::wire::Op::Scsi: return emulator::wire::DecodeScsiReply(reply, &ex, &bytes);
    case emulator::wire::Op::Control: return emulator::wire::DecodeControlReply(reply, &ok, &text);
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  emulator::ScannerConfig config;
  config.frontProfileSize = 9000;
  config.backProfileSize = 100;
  auto scanner = std::make_shared<emulator::Scanner>(config);
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 0;
  std::thread daemon([&] { emulatord::ServeConnection(pair[0], scanner); });
  std::thread client([&] {
    emulator::wire::SendBytes(pair[1], std::span<const uint8_t>(data, size));
    ::shutdown(pair[1], SHUT_WR);
  });
  const std::vector<uint8_t> ops = Operations(data, size);
  std::vector<uint8_t> reply;
  for (size_t i = 0; emulator::wire::ReceiveFrame(pair[1], &reply); ++i)
    if (i >= ops.size() || !Decodes(ops[i], reply)) std::abort();
  client.join();
  daemon.join();
  ::close(pair[0]);
  ::close(pair[1]);
  return 0;
}
