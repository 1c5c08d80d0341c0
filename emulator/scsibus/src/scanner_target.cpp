// The scanner emulator on the bus, through its SCSI path with autosense.
#include "emulator/ports.h"
#include "emulator/scsibus/devices.h"

namespace emulator::scsibus {

TargetSettings ScannerTarget::DefaultSettings() {
  TargetSettings s;
  s.inquiry.deviceType = 0x06;
  s.inquiry.flags7 = kInquirySync;  // as the scanner's own INQUIRY data says
  s.queueDepth = 1;
  return s;
}

ScannerTarget::ScannerTarget(std::shared_ptr<Scanner> scanner, TargetSettings settings)
    : Target(std::move(settings)), scanner_(std::move(scanner)) {}

uint32_t ScannerTarget::DataOutLength(std::span<const uint8_t> cdb) const {
  const DataPhase phase = DataPhaseOf(cdb);
  return phase.phase == emulator::Phase::Out ? phase.length : 0;
}

ScannerTarget::Answer ScannerTarget::Execute(uint8_t, std::span<const uint8_t> cdb, std::span<const uint8_t> dataOut) {
  const DataPhase phase = DataPhaseOf(cdb);
  const bool in = phase.phase == emulator::Phase::In;
  std::vector<uint8_t> buffer =
      in ? std::vector<uint8_t>(phase.length) : std::vector<uint8_t>(dataOut.begin(), dataOut.end());
  const ScsiExchange ex = ExecuteScsi(*scanner_, cdb, in, buffer.empty() ? nullptr : buffer.data(),
                                      static_cast<uint32_t>(buffer.size()), true);
  Answer a;
  if (ex.gone) {
    a.vanished = true;
    return a;
  }
  a.status = ex.status;
  if (ex.autosense) a.sense = *ex.autosense;
  if (in) {
    buffer.resize(ex.transferred);
    a.data = std::move(buffer);
  }
  return a;
}

}  // namespace emulator::scsibus
