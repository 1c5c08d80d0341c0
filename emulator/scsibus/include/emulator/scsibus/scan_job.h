// A short scan job for the scanner as a SCSI target, and the scanner's own answers to it, for
// tests that compare a path through a host adapter with the scanner's own SCSI path: a grey
// window of 4 by 4 inches at 200 dpi, set and scanned, then read in pieces.
#pragma once

#include <cstdint>
#include <vector>

#include "emulator/ports.h"

namespace emulator::scsibus::scanjob {

using Bytes = std::vector<uint8_t>;

struct Command {
  Bytes cdb, out;
  uint32_t in = 0;  // bytes of data in; out data is `out`
};

// What a command gave: 0 or the SCSI status, and the data that came in.
struct Seen {
  uint8_t status = 0;
  Bytes data;
};

inline Bytes SetWindow() {
  Bytes data(8 + 136, 0);
  data[7] = 136;
  uint8_t* w = &data[8];
  w[2] = w[4] = 200 >> 8;  // 200 dpi
  w[3] = w[5] = 200 & 0xFF;
  w[16] = w[20] = 4800 >> 8;  // 4 by 4 inches
  w[17] = w[21] = 4800 & 0xFF;
  w[25] = 2;  // grey
  w[26] = 8;
  return data;
}

// TEST UNIT READY, INQUIRY, SET WINDOW, SCAN and the paper feed, before the page is read.
inline std::vector<Command> Job() {
  const Bytes window = SetWindow();
  return {
      {{0x00, 0, 0, 0, 0, 0}, {}, 0},
      {{0x12, 0, 0, 0, 96, 0}, {}, 96},
      {{0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(window.size()), 0}, window, 0},
      {{0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, 0},
      {{0x1B, 0, 0, 0, 1, 0}, {0x00}, 0},
  };
}

constexpr uint32_t kPiece = 64 * 1024;
constexpr uint32_t kPageBytes = 800u * 800;  // the window's page: 4 by 4 inches of grey at 200 dpi

// READ of one piece of the page.
inline Bytes ReadPiece() { return {0x28, 0, 0, 0, 0, 0, kPiece >> 16, (kPiece >> 8) & 0xFF, kPiece & 0xFF, 0}; }

// The command on the scanner's own SCSI path.
inline Seen Direct(Scanner& scanner, const Bytes& cdb, const Bytes& out, uint32_t in) {
  Bytes buffer = in ? Bytes(in) : out;
  const ScsiExchange ex = ExecuteScsi(scanner, cdb, in != 0, buffer.empty() ? nullptr : buffer.data(),
                                      static_cast<uint32_t>(buffer.size()), true);
  Seen s;
  s.status = ex.status;
  if (in) s.data.assign(buffer.begin(), buffer.begin() + ex.transferred);
  return s;
}

// The job and the page in pieces, on the scanner's own path and through `path` (called as
// path(cdb, out, in) -> Seen), side by side. The page reading stops at the first piece whose
// status differs, or with the scanner's end of page.
struct Compared {
  std::vector<Seen> own, other;  // the job's commands
  Bytes ownPage, otherPage;
  int differingPiece = -1;
};

template <class Path>
Compared Compare(Scanner& own, Path&& path) {
  Compared c;
  for (const Command& command : Job()) {
    c.own.push_back(Direct(own, command.cdb, command.out, command.in));
    c.other.push_back(path(command.cdb, command.out, command.in));
  }
  const Bytes read = ReadPiece();
  for (int piece = 0; piece < 40; ++piece) {
    const Seen a = Direct(own, read, {}, kPiece);
    const Seen b = path(read, Bytes{}, kPiece);
    if (a.status != b.status) {
      c.differingPiece = piece;
      break;
    }
    c.ownPage.insert(c.ownPage.end(), a.data.begin(), a.data.end());
    c.otherPage.insert(c.otherPage.end(), b.data.begin(), b.data.end());
    if (a.status != 0) break;
  }
  return c;
}

}  // namespace emulator::scsibus::scanjob
