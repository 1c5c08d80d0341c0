// The devices behind the emulated host adapters: a disk (a sparse block store with a motor and
// mode pages), a CD-ROM (the same store, read-only, with a table of contents) and the scanner
// emulator on its SCSI path.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "emulator/scanner.h"
#include "emulator/scsibus/target.h"

namespace emulator::scsibus {

// The largest data phase a block device moves in one command.
constexpr uint32_t kMaxBlockTransfer = 16u << 20;

class BlockDevice : public Target {
 public:
  static TargetSettings DiskSettings();
  static TargetSettings CdRomSettings();
  static std::shared_ptr<BlockDevice> Disk(uint64_t blocks, uint32_t blockSize = 512);
  static std::shared_ptr<BlockDevice> CdRom(uint64_t blocks);

  // A CD-ROM is read-only and answers READ TOC; a disk takes writes.
  BlockDevice(TargetSettings settings, uint64_t blocks, uint32_t blockSize, bool cdrom);

  uint64_t blocks() const { return blocks_; }
  uint32_t blockSize() const { return blockSize_; }
  bool motorOn() const { return motorOn_; }
  // The medium, bypassing the bus: for preparing a CD-ROM's contents and checking a disk's.
  std::vector<uint8_t> ReadBlocks(uint64_t lba, uint32_t count) const;
  void WriteBlocks(uint64_t lba, std::span<const uint8_t> data);
  // Blocks the sparse store holds (blocks never written, or written with zeros, take no room).
  size_t StoredBlocks() const { return store_.size(); }

 protected:
  uint32_t DataOutLength(std::span<const uint8_t> cdb) const override;
  Answer Execute(uint8_t lun, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut) override;

 private:
  // A read or write range of a command, checked against the medium.
  struct Range {
    uint64_t lba = 0;
    uint32_t count = 0;
  };
  std::optional<Range> RangeOf(std::span<const uint8_t> cdb) const;
  Answer ModeSense(std::span<const uint8_t> cdb) const;
  Answer ModeSelect(std::span<const uint8_t> cdb, std::span<const uint8_t> data);
  Answer ReadToc(std::span<const uint8_t> cdb) const;
  std::vector<uint8_t> Page(uint8_t code, uint8_t control) const;

  uint64_t blocks_;
  uint32_t blockSize_;
  bool cdrom_;
  bool motorOn_ = true;
  std::unordered_map<uint64_t, std::vector<uint8_t>> store_;
  std::map<uint8_t, std::vector<uint8_t>> pages_;  // current mode pages by code
};

// The scanner emulator as a SCSI target: every command goes through its SCSI path with
// autosense, the sense of a CHECK CONDITION is held by the bus for the REQUEST SENSE that
// follows, and its INQUIRY answer is the scanner's own. The settings' INQUIRY only gives the
// bits the bus negotiates by (by default those of the scanner's answer).
class ScannerTarget : public Target {
 public:
  static TargetSettings DefaultSettings();
  explicit ScannerTarget(std::shared_ptr<Scanner> scanner, TargetSettings settings = DefaultSettings());
  Scanner& scanner() { return *scanner_; }
  bool Present() const override { return scanner_->Connected(); }

 protected:
  uint32_t DataOutLength(std::span<const uint8_t> cdb) const override;
  Answer Execute(uint8_t lun, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut) override;

 private:
  std::shared_ptr<Scanner> scanner_;
};

}  // namespace emulator::scsibus
