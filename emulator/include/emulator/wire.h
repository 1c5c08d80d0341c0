// The emulator daemon's protocol over a Unix stream socket. Every message is a frame: a
// little-endian uint32 body length, then the body, whose first byte is the operation. Each
// connection is one open port with its own USB pipe state; all connections share one scanner.
//   UsbWrite  body: op, bytes                      reply: status, uint32 count
//   UsbRead   body: op, uint32 size                reply: status, uint32 count, bytes
//   Scsi      body: op, in flag, autosense flag, CDB length (1-16), CDB, uint32 length, out bytes
//             reply: gone, status, uint32 count, sense flag, 18 sense bytes, in bytes
//   Control   body: op, text ("busy N", "check KEY ASC ASCQ", "disconnect", "reconnect", "count")
//             reply: ok flag, text
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "emulator/ports.h"

namespace emulator::wire {

enum class Op : uint8_t { UsbWrite = 1, UsbRead = 2, Scsi = 3, Control = 4 };

// The largest body either side accepts (a 24-bit data phase and its head).
constexpr uint32_t kMaxBody = (1u << 24) + 64;

std::vector<uint8_t> EncodeUsbWrite(std::span<const uint8_t> data);
std::vector<uint8_t> EncodeUsbRead(uint32_t size);
std::vector<uint8_t> EncodeScsi(std::span<const uint8_t> cdb, bool dataIn, bool autosense, uint32_t length,
                                const uint8_t* dataOut);
std::vector<uint8_t> EncodeControl(const std::string& text);

// Reply decoders; false for a malformed reply.
bool DecodeIoReply(std::span<const uint8_t> body, IoResult* result, std::vector<uint8_t>* data);
bool DecodeScsiReply(std::span<const uint8_t> body, ScsiExchange* result, std::vector<uint8_t>* data);
bool DecodeControlReply(std::span<const uint8_t> body, bool* ok, std::string* text);

// The daemon's side of one connection: decodes a request, runs it, encodes the reply. A
// malformed request gets an empty reply, and the daemon then drops the connection.
class Session {
 public:
  explicit Session(std::shared_ptr<Scanner> scanner);
  std::vector<uint8_t> Handle(std::span<const uint8_t> body);

 private:
  std::string Control(const std::string& text, bool* ok);
  std::shared_ptr<Scanner> scanner_;
  UsbFunction usb_;
};

// Blocking frame I/O on a connected socket; false on a closed or failed socket or a frame
// larger than kMaxBody.
bool SendFrame(int fd, std::span<const uint8_t> body);
// Blocking write of bytes as they stand (no frame); false on a closed or failed socket.
bool SendBytes(int fd, std::span<const uint8_t> bytes);
bool ReceiveFrame(int fd, std::vector<uint8_t>* body);

}  // namespace emulator::wire
