// The QLT image-processing module: the vendor command DDh, the diagnostics that set width
// adjustment, calibrate and read the calibration back, and the test pattern modes.
//
// SEND DIAGNOSTIC (1Dh, parameter list length in byte 4) takes an 8-byte block: "QXND",
// function, 0, subfunction, parameter. RECEIVE DIAGNOSTIC RESULTS (1Ch, allocation length in
// byte 4) returns the result of the last diagnostic:
//   function 1 (an action): 8 bytes, "QXND", function, 0, subfunction, 0 (done)
//     subfunction 2  calibrate: feeds one sheet (check condition 03 D0 03 on an empty feeder)
//     subfunction 3  width adjustment: parameter 1 turns it off, 0 on
//   function 2 subfunction 2 (read the calibration): 19 bytes, 0, 0, then slope, horizontal,
//     vertical and width as signed 32-bit big-endian numbers, and byte 18 non-zero when width
//     adjustment is off.
#include <cstring>

#include "scanner_state.h"

namespace emulator {

namespace {

constexpr size_t kDiagnosticBlockSize = 8;
constexpr size_t kShortResultSize = 8;
constexpr size_t kCalibrationResultSize = 19;

// The factory calibration, and what a calibration run finds on the emulated paper path.
constexpr QltCalibration kFactoryCalibration{1000, 0, 0, 0, false};
constexpr QltCalibration kMeasuredCalibration{1012, 36, -18, -24, false};

std::vector<uint8_t> ShortResult(uint8_t function, uint8_t subfunction) {
  std::vector<uint8_t> r(kShortResultSize, 0);
  std::memcpy(r.data(), "QXND", 4);
  r[4] = function;
  r[6] = subfunction;
  return r;
}

std::vector<uint8_t> CalibrationResult(const QltCalibration& q) {
  std::vector<uint8_t> r(kCalibrationResultSize, 0);
  PutBe32(&r[2], static_cast<uint32_t>(q.slope));
  PutBe32(&r[6], static_cast<uint32_t>(q.horizontal));
  PutBe32(&r[10], static_cast<uint32_t>(q.vertical));
  PutBe32(&r[14], static_cast<uint32_t>(q.width));
  r[18] = q.widthAdjustmentDisabled ? 1 : 0;
  return r;
}

Outcome SendDiagnostic(Scanner::State& s, const Command& c) {
  const auto& d = c.dataOut;
  if (c.cdb[4] != kDiagnosticBlockSize || d.size() < kDiagnosticBlockSize || std::memcmp(d.data(), "QXND", 4) != 0 ||
      d[5] != 0)
    return Outcome::Check(sense::InvalidParameter());
  const uint8_t function = d[4], subfunction = d[6], parameter = d[7];
  if (function == 1 && subfunction == 3) {
    if (parameter > 1) return Outcome::Check(sense::InvalidParameter());
    s.qlt.widthAdjustmentDisabled = parameter == 1;
    s.diagnosticResult = ShortResult(function, subfunction);
    return Outcome::Good();
  }
  if (function == 1 && subfunction == 2) {
    // The calibration runs a sheet through the scanner.
    s.diagnosticResult.clear();
    if (s.sheetsInFeeder == 0) return Outcome::Check(sense::PaperEmpty());
    --s.sheetsInFeeder;
    ++s.sheetsFed;
    const bool disabled = s.qlt.widthAdjustmentDisabled;
    s.qlt = kMeasuredCalibration;
    s.qlt.widthAdjustmentDisabled = disabled;
    s.diagnosticResult = ShortResult(function, subfunction);
    return Outcome::Good();
  }
  if (function == 2 && subfunction == 2) {
    s.diagnosticResult = CalibrationResult(s.qlt);
    return Outcome::Good();
  }
  return Outcome::Check(sense::InvalidParameter());
}

Outcome ReceiveDiagnosticResults(Scanner::State& s) {
  if (s.diagnosticResult.empty()) return Outcome::Check(sense::InvalidSequence());
  return Outcome::Data(s.diagnosticResult);
}

}  // namespace

ScannerConfig QltScannerConfig() {
  ScannerConfig c;
  c.vendor = "ORVIT";
  c.product = "TX-400Q QLT";
  c.deviceStrings = {"3.02.0118", "B1.07", "C2.4", "FI 4.1.0", "FH 1.3", "MF 0.9"};
  return c;
}

void InitQlt(Scanner::State& state) {
  state.qltMode = kQltModeNormal;
  state.qlt = kFactoryCalibration;
  state.diagnosticResult.clear();
}

Outcome HandleQlt(Scanner::State& state, const Command& command) {
  switch (command.cdb[0]) {
    case 0xDD:  // the vendor command: accepted, nothing moves
      return Outcome::Good();
    case 0x1D:
      return SendDiagnostic(state, command);
    case 0x1C:
      return ReceiveDiagnosticResults(state);
    default:
      return Outcome::Check(sense::InvalidCommand());
  }
}

Outcome SendQltMode(Scanner::State& state, std::span<const uint8_t> data, uint32_t length) {
  // Both bytes hold the mode.
  if (length != 2 || data.size() < 2 || data[0] != data[1]) return Outcome::Check(sense::InvalidParameter());
  switch (data[0]) {
    case kQltModeNormal:
    case kQltModeCamera:
    case kQltModeFrontEnd:
    case kQltModeQlt:
      state.qltMode = data[0];
      return Outcome::Good();
    default:
      return Outcome::Check(sense::InvalidParameter());
  }
}

uint8_t QltPatternAt(uint8_t mode, uint32_t x, uint32_t y) {
  constexpr uint32_t kHalfInch = 600;
  switch (mode) {
    case kQltModeQlt:  // upright bars, half an inch each, black and white
      return (x / kHalfInch) % 2 ? 0xFF : 0x00;
    case kQltModeFrontEnd:  // bands across the page, half an inch each, eight grey steps
      return static_cast<uint8_t>((y / kHalfInch) % 8 * 255 / 7);
    case kQltModeCamera:  // a chequer board of half-inch squares, dark and light grey
      return ((x / kHalfInch) + (y / kHalfInch)) % 2 ? 0xC0 : 0x40;
    default:
      return 0x80;
  }
}

}  // namespace emulator
