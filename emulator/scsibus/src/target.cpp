// The settings side of a target: its INQUIRY bytes and its fault script.
#include <algorithm>

#include "emulator/scsibus/target.h"

namespace emulator::scsibus {

namespace {

void PutText(std::vector<uint8_t>& out, size_t offset, const std::string& text, size_t width) {
  for (size_t i = 0; i < width && offset + i < out.size(); ++i)
    out[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
}

bool Stops(FaultKind kind) {
  return kind == FaultKind::Busy || kind == FaultKind::CheckCondition || kind == FaultKind::NeverEnds;
}

}  // namespace

std::vector<uint8_t> Inquiry::Bytes() const {
  std::vector<uint8_t> d(std::max<uint16_t>(totalLength, 5), 0);
  d[0] = static_cast<uint8_t>((qualifier & 0x07) << 5 | (deviceType & 0x1F));
  d[1] = removable ? 0x80 : 0x00;
  d[2] = version;
  d[3] = responseFormat & 0x0F;
  d[4] = additionalLength.value_or(static_cast<uint8_t>(std::min<size_t>(d.size() - 5, 0xFF)));
  if (d.size() > 7) d[7] = flags7;
  PutText(d, 8, vendor, 8);
  PutText(d, 16, product, 16);
  PutText(d, 32, revision, 4);
  if (d.size() > 56) d[56] = byte56;
  return d;
}

Target::Answer Target::Data(std::vector<uint8_t> data, uint32_t allocation) {
  if (data.size() > allocation) data.resize(allocation);
  Answer a;
  a.data = std::move(data);
  return a;
}

std::vector<Fault> Target::StrikeCommand(uint8_t opcode) {
  std::vector<Fault> acting;
  for (FaultSlot& slot : faults_) {
    const Fault& f = slot.fault;
    if (f.kind == FaultKind::NoSelection) continue;
    if (!f.opcodes.empty() && std::find(f.opcodes.begin(), f.opcodes.end(), opcode) == f.opcodes.end()) continue;
    if (slot.acted >= f.times) continue;
    if (slot.seen++ < f.skip) continue;
    ++slot.acted;
    acting.push_back(f);
    if (Stops(f.kind)) break;
  }
  return acting;
}

bool Target::StrikeSelection() {
  for (FaultSlot& slot : faults_) {
    if (slot.fault.kind != FaultKind::NoSelection || slot.acted >= slot.fault.times) continue;
    if (slot.seen++ < slot.fault.skip) continue;
    ++slot.acted;
    return true;
  }
  return false;
}

}  // namespace emulator::scsibus
