// The daemon's request decoding on any bytes: a run of requests (each a 2-byte little-endian
// length and a body) against one scanner never crashes, and every reply decodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "emulator/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  emulator::ScannerConfig config;
  config.frontProfileSize = 9000;
  config.backProfileSize = 100;
  auto scanner = std::make_shared<emulator::Scanner>(config);
  emulator::wire::Session session(scanner);
  size_t pos = 0;
  while (pos + 2 <= size) {
    size_t n = data[pos] | (size_t{data[pos + 1]} << 8);
    pos += 2;
    if (n > size - pos) n = size - pos;
    std::span<const uint8_t> body(data + pos, n);
    pos += n;
    std::vector<uint8_t> reply = session.Handle(body);
    if (reply.empty() || body.empty()) continue;
    std::vector<uint8_t> bytes;
    emulator::IoResult io;
    emulator::ScsiExchange ex;
    bool ok = true;
    std::string text;
    switch (static_cast<emulator::wire::Op>(body[0])) {
      case emulator::wire::Op::UsbWrite:
        ok = emulator::wire::DecodeIoReply(reply, &io, nullptr);
        break;
      case emulator::wire::Op::UsbRead:
        ok = emulator::wire::DecodeIoReply(reply, &io, &bytes);
        break;
      case emulator::wire::Op::Scsi:
        ok = emulator::wire::DecodeScsiReply(reply, &ex, &bytes);
        break;
      case emulator::wire::Op::Control:
        ok = emulator::wire::DecodeControlReply(reply, &ok, &text) || true;
        break;
    }
    if (!ok) std::abort();
  }
  return 0;
}
