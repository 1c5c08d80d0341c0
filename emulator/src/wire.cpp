#include "emulator/wire.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

namespace emulator::wire {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A message of `op` with room for `more` bytes after the operation byte, so that appending them
// never moves it.
std::vector<uint8_t> Message(Op op, size_t more) {
  std::vector<uint8_t> b;
  b.reserve(1 + more);
  b.push_back(static_cast<uint8_t>(op));
  return b;
}

// A bounds-checked reader over a body.
struct Reader {
  std::span<const uint8_t> body;
  size_t pos = 0;
  bool ok = true;
  uint8_t U8() {
    if (pos + 1 > body.size()) {
      ok = false;
      return 0;
    }
    return body[pos++];
  }
  uint32_t U32() {
    if (pos + 4 > body.size()) {
      ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{body[pos + i]} << (8 * i);
    pos += 4;
    return v;
  }
  std::span<const uint8_t> Bytes(size_t n) {
    if (n > body.size() - std::min(pos, body.size())) {
      ok = false;
      return {};
    }
    auto s = body.subspan(pos, n);
    pos += n;
    return s;
  }
  std::span<const uint8_t> Rest() { return Bytes(body.size() - std::min(pos, body.size())); }
};

bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool ReadAll(int fd, uint8_t* p, size_t n) {
  while (n) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodeUsbWrite(std::span<const uint8_t> data) {
  std::vector<uint8_t> b = Message(Op::UsbWrite, data.size());
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

std::vector<uint8_t> EncodeUsbRead(uint32_t size) {
  std::vector<uint8_t> b{static_cast<uint8_t>(Op::UsbRead)};
  PutU32(b, size);
  return b;
}

std::vector<uint8_t> EncodeScsi(std::span<const uint8_t> cdb, bool dataIn, bool autosense, uint32_t length,
                                const uint8_t* dataOut) {
  std::vector<uint8_t> b = Message(Op::Scsi, 3 + cdb.size() + 4 + (!dataIn && dataOut ? length : 0));
  b.push_back(static_cast<uint8_t>(dataIn));
  b.push_back(static_cast<uint8_t>(autosense));
  b.push_back(static_cast<uint8_t>(cdb.size()));
  b.insert(b.end(), cdb.begin(), cdb.end());
  PutU32(b, length);
  if (!dataIn && dataOut) b.insert(b.end(), dataOut, dataOut + length);
  return b;
}

std::vector<uint8_t> EncodeControl(const std::string& text) {
  std::vector<uint8_t> b = Message(Op::Control, text.size());
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

bool DecodeIoReply(std::span<const uint8_t> body, IoResult* result, std::vector<uint8_t>* data) {
  Reader r{body};
  uint8_t status = r.U8();
  result->transferred = r.U32();
  if (!r.ok || status > static_cast<uint8_t>(IoStatus::Gone)) return false;
  result->status = static_cast<IoStatus>(status);
  auto rest = r.Rest();
  if (data) {
    if (rest.size() != result->transferred) return false;
    data->assign(rest.begin(), rest.end());
  }
  return true;
}

bool DecodeScsiReply(std::span<const uint8_t> body, ScsiExchange* result, std::vector<uint8_t>* data) {
  Reader r{body};
  result->gone = r.U8() != 0;
  result->status = r.U8();
  result->transferred = r.U32();
  bool hasSense = r.U8() != 0;
  auto sense = r.Bytes(kSenseLength);
  if (!r.ok) return false;
  result->autosense.reset();
  if (hasSense) result->autosense = Sense::Parse(sense.data());
  auto rest = r.Rest();
  data->assign(rest.begin(), rest.end());
  return true;
}

bool DecodeControlReply(std::span<const uint8_t> body, bool* ok, std::string* text) {
  Reader r{body};
  *ok = r.U8() != 0;
  if (!r.ok) return false;
  auto rest = r.Rest();
  text->assign(rest.begin(), rest.end());
  return true;
}

Session::Session(std::shared_ptr<Scanner> scanner) : scanner_(scanner), usb_(std::move(scanner)) {}

std::vector<uint8_t> Session::Handle(std::span<const uint8_t> body) {
  Reader r{body};
  uint8_t op = r.U8();
  std::vector<uint8_t> reply;
  switch (static_cast<Op>(op)) {
    case Op::UsbWrite: {
      IoResult res = usb_.Write(r.Rest());
      reply.push_back(static_cast<uint8_t>(res.status));
      PutU32(reply, res.transferred);
      return reply;
    }
    case Op::UsbRead: {
      uint32_t size = r.U32();
      if (!r.ok || size > kMaxBody - 16) return {};
      // No read delivers more than the transfer at the front of the pipe.
      std::vector<uint8_t> buffer(std::min<size_t>(size, usb_.NextReadMax()));
      IoResult res = usb_.Read(buffer);
      reply.push_back(static_cast<uint8_t>(res.status));
      PutU32(reply, res.transferred);
      reply.insert(reply.end(), buffer.begin(), buffer.begin() + res.transferred);
      return reply;
    }
    case Op::Scsi: {
      bool dataIn = r.U8() != 0;
      bool autosense = r.U8() != 0;
      uint8_t cdbLength = r.U8();
      auto cdb = r.Bytes(cdbLength);
      uint32_t length = r.U32();
      if (!r.ok || cdbLength == 0 || cdbLength > 16 || length > kMaxBody - 64) return {};
      std::vector<uint8_t> buffer(length);
      if (!dataIn) {
        auto out = r.Bytes(length);
        if (!r.ok) return {};
        std::copy(out.begin(), out.end(), buffer.begin());
      }
      ScsiExchange ex = ExecuteScsi(*scanner_, cdb, dataIn, buffer.data(), length, autosense);
      reply.push_back(ex.gone);
      reply.push_back(ex.status);
      PutU32(reply, ex.transferred);
      reply.push_back(ex.autosense.has_value());
      auto sense = ex.autosense.value_or(Sense{}).Bytes();
      reply.insert(reply.end(), sense.begin(), sense.end());
      if (dataIn) reply.insert(reply.end(), buffer.begin(), buffer.begin() + ex.transferred);
      return reply;
    }
    case Op::Control: {
      auto rest = r.Rest();
      bool ok = false;
      std::string text = Control(std::string(rest.begin(), rest.end()), &ok);
      reply.push_back(ok);
      reply.insert(reply.end(), text.begin(), text.end());
      return reply;
    }
  }
  return {};
}

std::string Session::Control(const std::string& text, bool* ok) {
  std::istringstream in(text);
  std::string verb;
  in >> verb;
  *ok = true;
  if (verb == "busy") {
    uint32_t n = 0;
    if (in >> n) {
      scanner_->QueueBusy(n);
      return "ok";
    }
  } else if (verb == "check") {
    unsigned key = 0, asc = 0, ascq = 0;
    if (in >> std::hex >> key >> asc >> ascq && key <= 0xF && asc <= 0xFF && ascq <= 0xFF) {
      scanner_->QueueCheckCondition(
          Sense::Triple(static_cast<uint8_t>(key), static_cast<uint8_t>(asc), static_cast<uint8_t>(ascq)));
      return "ok";
    }
  } else if (verb == "disconnect") {
    scanner_->Disconnect();
    return "ok";
  } else if (verb == "reconnect") {
    scanner_->Reconnect();
    return "ok";
  } else if (verb == "count") {
    return std::to_string(scanner_->Commands().size());
  }
  *ok = false;
  return "unknown control: " + verb;
}

bool SendFrame(int fd, std::span<const uint8_t> body) {
  if (body.size() > kMaxBody) return false;
  uint8_t head[4];
  uint32_t n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) head[i] = static_cast<uint8_t>(n >> (8 * i));
  return WriteAll(fd, head, 4) && WriteAll(fd, body.data(), body.size());
}

bool SendBytes(int fd, std::span<const uint8_t> bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

bool ReceiveFrame(int fd, std::vector<uint8_t>* body) {
  uint8_t head[4];
  if (!ReadAll(fd, head, 4)) return false;
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= uint32_t{head[i]} << (8 * i);
  if (n > kMaxBody) return false;
  // The body grows as its bytes arrive, so that a length alone never costs its whole size.
  body->clear();
  for (size_t got = 0; got < n;) {
    const size_t step = std::min<size_t>(n - got, size_t{1} << 16);
    body->resize(got + step);
    if (!ReadAll(fd, body->data() + got, step)) return false;
    got += step;
  }
  return true;
}

}  // namespace emulator::wire
