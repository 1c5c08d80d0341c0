// The scanner's two interfaces to a host: the USB function with its bulk pipes (a 31-byte
// command block, the data phase the CDB announces, a 13-byte status block) and the SCSI target
// behind a pass-through with autosense. The port stand-ins of the platform and the emulator
// daemon both drive the scanner through these.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "emulator/scanner.h"

namespace emulator {

constexpr size_t kUsbCommandBlockSize = 31;
constexpr size_t kUsbStatusBlockSize = 13;
constexpr size_t kUsbCdbOffset = 19;
constexpr size_t kUsbCdbMax = 12;
constexpr size_t kUsbStatusOffset = 9;

enum class IoStatus : uint8_t {
  Done,            // the transfer moved `transferred` bytes
  NothingPending,  // a read found nothing to send: it waits until the host gives up
  Gone,            // the device has vanished
};
struct IoResult {
  IoStatus status = IoStatus::Done;
  uint32_t transferred = 0;
};

// The device side of the bulk pipes of one open port. Not thread-safe: each port owns one.
class UsbFunction {
 public:
  explicit UsbFunction(std::shared_ptr<Scanner> scanner);
  // A write to the bulk-out pipe: a command block, or data of the command's out-phase.
  IoResult Write(std::span<const uint8_t> data);
  // A read from the bulk-in pipe: at most the rest of the transfer at the front of the queue
  // (the in-phase, then the status block); a read never spans two transfers.
  IoResult Read(std::span<uint8_t> buffer);
  bool HasPending() const { return !transfers_.empty(); }
  // The most the next read can deliver: the rest of the transfer at the front of the queue.
  size_t NextReadMax() const {
    return transfers_.empty() ? 0 : transfers_.front().Bytes().size() - frontOffset_;
  }
  Scanner& scanner() { return *scanner_; }

 private:
  // Carries out the command; false when the device vanished before taking it.
  bool Run(std::span<const uint8_t> dataOut);

  std::shared_ptr<Scanner> scanner_;
  std::vector<uint8_t> cdb_;           // the command waiting for its out-phase
  uint32_t outExpected_ = 0;
  std::vector<uint8_t> outData_;
  // One transfer of the bulk-in pipe: bytes of its own, or a stretch of a drawn page.
  struct Transfer {
    std::vector<uint8_t> own;
    std::shared_ptr<const std::vector<uint8_t>> page;
    size_t offset = 0;
    size_t length = 0;
    std::span<const uint8_t> Bytes() const {
      return page ? std::span<const uint8_t>(page->data() + offset, length) : std::span<const uint8_t>(own);
    }
  };
  std::deque<Transfer> transfers_;
  size_t frontOffset_ = 0;
  bool vanishWhenRead_ = false;  // the status will never come
};

// The SCSI target: one command with its data buffer, as the class driver's pass-through hands
// it over. With autosense the class driver fetches the sense of a check condition at once.
struct ScsiExchange {
  bool gone = false;
  uint8_t status = kStatusGood;
  uint32_t transferred = 0;
  std::optional<Sense> autosense;
};
ScsiExchange ExecuteScsi(Scanner& scanner, std::span<const uint8_t> cdb, bool dataIn, uint8_t* buffer,
                         uint32_t length, bool autosense);

}  // namespace emulator
