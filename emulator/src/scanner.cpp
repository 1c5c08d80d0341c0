// The scanner's command dispatch, its fault script and its command record.
#include <algorithm>
#include <array>

#include "scanner_state.h"

namespace emulator {

namespace {

constexpr uint8_t kTestUnitReady = 0x00;
constexpr uint8_t kRequestSense = 0x03;
constexpr uint8_t kInquiry = 0x12;
constexpr uint8_t kRead10 = 0x28;
constexpr uint8_t kSend10 = 0x2A;

bool Matches(const Fault& f, const Command& c, uint32_t page) {
  if (f.opcode >= 0 && c.cdb[0] != f.opcode) return false;
  if (f.dataType >= 0 && ((c.cdb[0] != kRead10 && c.cdb[0] != kSend10) || c.cdb[2] != f.dataType)) return false;
  if (f.page >= 0 && page != static_cast<uint32_t>(f.page)) return false;
  return true;
}

}  // namespace

DataPhase DataPhaseOf(std::span<const uint8_t> cdb) {
  if (cdb.empty()) return {};
  uint8_t b[16] = {};
  std::copy_n(cdb.begin(), std::min<size_t>(cdb.size(), 16), b);
  switch (b[0]) {
    case 0x03:  // REQUEST SENSE
    case 0x12:  // INQUIRY
      return {b[4] ? Phase::In : Phase::None, b[4]};
    case 0x28:  // READ(10)
    {
      uint32_t n = GetBe24(b + 6);
      return {n ? Phase::In : Phase::None, n};
    }
    case 0x2A:  // SEND(10)
    {
      uint32_t n = GetBe24(b + 6);
      return {n ? Phase::Out : Phase::None, n};
    }
    case 0x24:  // SET WINDOW
    {
      uint32_t n = GetBe24(b + 6);
      return {n ? Phase::Out : Phase::None, n};
    }
    case 0x1B:  // SCAN: the window list
    case 0x15:  // MODE SELECT(6)
    case 0x1D:  // SEND DIAGNOSTIC: the parameter list
      return {b[4] ? Phase::Out : Phase::None, b[4]};
    case 0x1C:  // RECEIVE DIAGNOSTIC RESULTS
      return {b[4] ? Phase::In : Phase::None, b[4]};
    default:
      return {};
  }
}

Scanner::Scanner(ScannerConfig config) : config_(std::move(config)), state_(new State) {
  state_->unitAttention = config_.powerOnReset;
  InitCommandSet(*state_, config_);
}

Scanner::~Scanner() { delete state_; }

Reply Scanner::Execute(Transport transport, std::span<const uint8_t> cdbIn, std::span<const uint8_t> dataOut,
                       uint32_t inLimit, bool shareData) {
  std::lock_guard<std::mutex> g(lock_);
  State& s = *state_;
  std::array<uint8_t, 16> cdb{};
  std::copy_n(cdbIn.begin(), std::min<size_t>(cdbIn.size(), cdb.size()), cdb.begin());
  Command command{transport, cdb, dataOut, DataPhaseOf(cdb).length};
  if (DataPhaseOf(cdb).phase != Phase::In) command.allocation = 0;

  CommandRecord record;
  record.transport = transport;
  record.cdb.assign(cdbIn.begin(), cdbIn.end());
  record.dataOut.assign(dataOut.begin(), dataOut.end());

  Reply reply;
  // The fault script: every fault that matches counts the command; those past their skip act.
  std::optional<Outcome> forced;
  std::optional<uint32_t> shortData;
  HeaderFault headerFault;
  for (FaultSlot& slot : s.faults) {
    if (!Matches(slot.fault, command, PageOfCommand(s, command))) continue;
    if (++slot.seen <= slot.fault.skip || slot.acted >= slot.fault.times) continue;
    ++slot.acted;
    switch (slot.fault.kind) {
      case FaultKind::Busy:
        if (!forced) {
          Outcome busy;
          busy.status = kStatusBusy;
          busy.sense = s.pending;
          forced = busy;
        }
        break;
      case FaultKind::CheckCondition:
        if (!forced) forced = Outcome::Check(slot.fault.sense);
        break;
      case FaultKind::ShortData:
        shortData = std::min(shortData.value_or(UINT32_MAX), slot.fault.length);
        break;
      case FaultKind::BadStatusSignature:
        reply.badStatusSignature = true;
        break;
      case FaultKind::StatusLength:
        reply.statusLength = slot.fault.length;
        break;
      case FaultKind::Disconnect:
        reply.disconnect = slot.fault.point;
        break;
      case FaultKind::WrongHeader:
        headerFault.wrongSignature = true;
        break;
      case FaultKind::LyingHeader:
        headerFault.lying = true;
        headerFault.pixels = slot.fault.headerPixels;
        headerFault.lines = slot.fault.headerLines;
        break;
    }
  }

  Outcome outcome;
  if (reply.disconnect == DisconnectPoint::AtCommand) {
    // Nothing of the command reaches the scanner.
    s.connected = false;
    record.status = kNoAnswer;
    record.sense = s.pending;
    s.records.push_back(std::move(record));
    return reply;
  }
  if (forced) {
    outcome = *forced;
  } else if (s.unitAttention && cdb[0] != kInquiry && cdb[0] != kRequestSense) {
    s.unitAttention = false;
    outcome = Outcome::Check(sense::PowerReset());
  } else {
    switch (cdb[0]) {
      case kTestUnitReady:
        outcome = Outcome::Good();
        break;
      case kRequestSense: {
        auto bytes = s.pending.Bytes();
        outcome = Outcome::Data(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        break;
      }
      case kInquiry:
        outcome = HandleInquiry(config_, command);
        break;
      default:
        outcome = HandleCommand(s, config_, command, headerFault);
        break;
    }
  }
  // A busy answer leaves the sense as it was; every other answer replaces it.
  s.pending = outcome.sense;
  outcome.Truncate(std::min(command.allocation, inLimit));
  if (shortData) outcome.Truncate(*shortData);
  if (outcome.page && !shareData) {
    const uint8_t* bytes = outcome.page->data() + outcome.pageOffset;
    outcome.data.assign(bytes, bytes + outcome.pageLength);
    outcome.page.reset();
  }
  reply.status = outcome.status;
  reply.data = std::move(outcome.data);
  reply.page = std::move(outcome.page);
  reply.pageOffset = outcome.pageOffset;
  reply.pageLength = outcome.pageLength;
  // A scanner that vanishes after its data phase is still there until the host has read it;
  // the transport lets it go then.
  if (reply.disconnect && *reply.disconnect != DisconnectPoint::BeforeStatus) s.connected = false;

  record.dataIn = static_cast<uint32_t>(reply.In().size());
  record.status = reply.status;
  record.sense = s.pending;
  s.records.push_back(std::move(record));
  return reply;
}

Sense Scanner::TakeSense() {
  std::lock_guard<std::mutex> g(lock_);
  Sense s = state_->pending;
  state_->pending = Sense{};
  return s;
}

void Scanner::AddFault(const Fault& fault) {
  std::lock_guard<std::mutex> g(lock_);
  state_->faults.push_back(FaultSlot{fault});
}

void Scanner::ClearFaults() {
  std::lock_guard<std::mutex> g(lock_);
  state_->faults.clear();
}

bool Scanner::Connected() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->connected;
}

void Scanner::Disconnect() {
  std::lock_guard<std::mutex> g(lock_);
  state_->connected = false;
}

void Scanner::Reconnect() {
  std::lock_guard<std::mutex> g(lock_);
  state_->connected = true;
}

std::vector<CommandRecord> Scanner::Commands() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->records;
}

void Scanner::ClearCommands() {
  std::lock_guard<std::mutex> g(lock_);
  state_->records.clear();
}

void Scanner::LoadSheets(uint32_t sheets) {
  std::lock_guard<std::mutex> g(lock_);
  state_->sheetsInFeeder += sheets;
}

void Scanner::SetSheetsInFeeder(uint32_t sheets) {
  std::lock_guard<std::mutex> g(lock_);
  state_->sheetsInFeeder = sheets;
}

uint32_t Scanner::SheetsInFeeder() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->sheetsInFeeder;
}

void Scanner::SetAttention(bool on) {
  std::lock_guard<std::mutex> g(lock_);
  state_->attention = on;
}

uint8_t Scanner::QltMode() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->qltMode;
}

QltCalibration Scanner::QltState() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->qlt;
}

std::array<std::string, 6> Scanner::DeviceStrings() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->deviceStrings;
}

FirmwareDownload Scanner::Download() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->download;
}

Sense Scanner::PendingSense() const {
  std::lock_guard<std::mutex> g(lock_);
  return state_->pending;
}

}  // namespace emulator
