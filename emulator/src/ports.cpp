#include "emulator/ports.h"

#include <algorithm>
#include <cstring>

namespace emulator {

UsbFunction::UsbFunction(std::shared_ptr<Scanner> scanner) : scanner_(std::move(scanner)) {}

IoResult UsbFunction::Write(std::span<const uint8_t> data) {
  if (!scanner_->Connected()) return {IoStatus::Gone, 0};
  if (!cdb_.empty()) {
    // Data of the out-phase; bytes beyond what the CDB announced are dropped.
    size_t take = std::min<size_t>(data.size(), outExpected_ - outData_.size());
    outData_.insert(outData_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(take));
    if (outData_.size() == outExpected_) {
      std::vector<uint8_t> out = std::move(outData_);
      outData_.clear();
      if (!Run(out)) return {IoStatus::Gone, 0};
    }
    return {IoStatus::Done, static_cast<uint32_t>(data.size())};
  }
  // A command block. Anything else is not a command: the device ignores it, and the host's
  // status read then finds nothing.
  if (data.size() != kUsbCommandBlockSize || std::memcmp(data.data(), "QXNC", 4) != 0)
    return {IoStatus::Done, static_cast<uint32_t>(data.size())};
  // A new command drops whatever the previous one left in the pipe.
  transfers_.clear();
  frontOffset_ = 0;
  vanishWhenRead_ = false;
  cdb_.assign(data.begin() + kUsbCdbOffset, data.begin() + kUsbCdbOffset + kUsbCdbMax);
  DataPhase phase = DataPhaseOf(cdb_);
  if (phase.phase == Phase::Out) {
    outExpected_ = phase.length;
    outData_.clear();
  } else {
    if (!Run({})) return {IoStatus::Gone, 0};
  }
  return {IoStatus::Done, static_cast<uint32_t>(data.size())};
}

bool UsbFunction::Run(std::span<const uint8_t> dataOut) {
  std::vector<uint8_t> cdb = std::move(cdb_);
  cdb_.clear();
  outExpected_ = 0;
  Reply reply = scanner_->Execute(Transport::Usb, cdb, dataOut, UINT32_MAX, true);
  if (reply.disconnect == DisconnectPoint::AtCommand) return false;
  if (reply.disconnect == DisconnectPoint::BeforeData) return true;
  // The in-phase is always there when the CDB announces one, even empty after busy or a
  // check condition, so that the host's data read never takes the status block.
  if (DataPhaseOf(cdb).phase == Phase::In)
    transfers_.push_back(Transfer{std::move(reply.data), std::move(reply.page), reply.pageOffset, reply.pageLength});
  if (reply.disconnect == DisconnectPoint::BeforeStatus) {
    vanishWhenRead_ = true;
    return true;
  }
  std::vector<uint8_t> status(kUsbStatusBlockSize, 0);
  std::memcpy(status.data(), reply.badStatusSignature ? "QXNE" : "QXNS", 4);
  status[kUsbStatusOffset] = reply.status;
  status.resize(reply.statusLength, 0);
  transfers_.push_back(Transfer{std::move(status), nullptr});
  return true;
}

IoResult UsbFunction::Read(std::span<uint8_t> buffer) {
  if (!scanner_->Connected()) return {IoStatus::Gone, 0};
  if (transfers_.empty()) {
    if (vanishWhenRead_) {
      scanner_->Disconnect();
      return {IoStatus::Gone, 0};
    }
    return {IoStatus::NothingPending, 0};
  }
  const std::span<const uint8_t> front = transfers_.front().Bytes();
  size_t n = std::min(buffer.size(), front.size() - frontOffset_);
  if (n) std::memcpy(buffer.data(), front.data() + frontOffset_, n);
  frontOffset_ += n;
  if (frontOffset_ >= front.size()) {
    transfers_.pop_front();
    frontOffset_ = 0;
  }
  return {IoStatus::Done, static_cast<uint32_t>(n)};
}

ScsiExchange ExecuteScsi(Scanner& scanner, std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer,
                         uint32_t length, bool autosense) {
  ScsiExchange ex;
  if (!scanner.Connected()) {
    ex.gone = true;
    return ex;
  }
  std::span<const uint8_t> out;
  if (!dataIn && buffer) out = std::span<const uint8_t>(buffer, length);
  Reply reply = scanner.Execute(Transport::Scsi, cdb, out, dataIn && buffer ? length : 0, true);
  if (reply.disconnect) {
    scanner.Disconnect();
    ex.gone = true;
    return ex;
  }
  ex.status = reply.status;
  if (dataIn && buffer) {
    const std::span<const uint8_t> in = reply.In();
    ex.transferred = static_cast<uint32_t>(std::min<size_t>(in.size(), length));
    if (ex.transferred) std::memcpy(buffer, in.data(), ex.transferred);
  } else if (buffer) {
    DataPhase phase = DataPhaseOf(cdb);
    ex.transferred = phase.phase == Phase::Out ? std::min(length, phase.length) : 0;
  }
  if (reply.status == kStatusCheckCondition && autosense) ex.autosense = scanner.TakeSense();
  return ex;
}

}  // namespace emulator
