// A SCSI pass-through request as a client of the SCSI scanner class driver builds it, with its
// SRB status and autosense buffer beside it. Header only: the tests that use it link the port
// layer, whose header defines the record.
#pragma once

#include <algorithm>
#include <vector>

#include "usbscan/scsiscan.h"

namespace pelmo::test {

struct PassThrough {
  SCSISCAN_CMD cmd{};
  UCHAR srb = 0xEE;
  BYTE sense[18] = {};
  PassThrough(std::vector<uint8_t> cdb, ULONG flags, ULONG length) {
    cmd.Size = sizeof cmd;
    cmd.SrbFlags = flags;
    cmd.CdbLength = static_cast<UCHAR>(cdb.size());
    cmd.SenseLength = 18;
    cmd.TransferLength = length;
    std::copy(cdb.begin(), cdb.end(), cmd.Cdb);
    cmd.pSrbStatus = &srb;
    cmd.pSenseBuffer = sense;
  }
};

}  // namespace pelmo::test
