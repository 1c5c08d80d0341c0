// The request queues in chip RAM: queue blocks handed to the microcode and taken back from its
// done list, the room accounting on the host, the interrupt service, the halts the microcode
// makes for the host (transfer negotiation, REQUEST SENSE, queue full, the asynchronous-transfer
// fix), abort, device reset and chip reset, and what an INQUIRY decides for a target.
#include <cstddef>

#include "fastscsi.h"
#include "io.h"

namespace {

constexpr USHORT kQueueBase = 0x4000;
constexpr USHORT kBlockBytes = 0x40;
// Queue block fields (head blocks; scatter-gather blocks share the first four).
constexpr USHORT kForward = 0x00;
constexpr USHORT kStatus = 0x02;
constexpr USHORT kControl = 0x04;
constexpr USHORT kRequestBytes = 0x04;  // bytes 2-29 of the request record
constexpr USHORT kSgHeader = 0x02;
constexpr USHORT kSgEntries = 0x08;
constexpr USHORT kSplitWord = 0x14;
constexpr USHORT kSrbField = 0x16;
constexpr USHORT kTargetIndex = 0x1A;
constexpr USHORT kTag = 0x1D;
constexpr USHORT kDone = 0x20;
constexpr USHORT kScsiStatus = 0x22;
constexpr USHORT kCdb = 0x24;
constexpr USHORT kResidualHigh = 0x34;
constexpr USHORT kResidualLow = 0x3C;

// Chip RAM variables.
constexpr USHORT kMessageOut = 0x00;
constexpr USHORT kMessageIn = 0x08;
constexpr USHORT kSyncToNegotiate = 0x10;
constexpr USHORT kSyncInForce = 0x18;
constexpr USHORT kQueueLimits = 0x20;
constexpr USHORT kErrorCopy = 0x30;
constexpr USHORT kHandshake = 0x36;
constexpr USHORT kHaltCode = 0x40;
constexpr USHORT kTaggedMask = 0x4A;
constexpr USHORT kFullMask = 0x4B;
constexpr USHORT kHaltBlock = 0x4D;
constexpr USHORT kDisconnectMask = 0x52;
constexpr USHORT kTagAbleMask = 0x53;
constexpr USHORT kFreeHead = 0x58;
constexpr USHORT kDoneTail = 0x5A;
constexpr USHORT kHostFlags = 0x5D;
constexpr USHORT kAckWait = 0x6A;

constexpr UCHAR kQueued = 0x01;
constexpr UCHAR kAborted = 0x40;
constexpr UCHAR kFinished = 0x80;
constexpr UCHAR kControlInternal = 0x01;
constexpr UCHAR kControlSgBlock = 0x02;
constexpr UCHAR kControlList = 0x04;
constexpr UCHAR kControlUrgent = 0x20;
constexpr UCHAR kControlMessage = 0x40;
constexpr UCHAR kControlSense = 0x80;
constexpr UCHAR kTagSimple = 0x20;
constexpr UCHAR kTagAsyncFix = 0x0C;
constexpr UCHAR kTagSplit = 0x10;
constexpr UCHAR kAsyncFixSync = 0x41;
constexpr ULONG kSgPerBlock = 7;

constexpr UCHAR kHandshakeStop = 0x01;
constexpr UCHAR kHandshakeStopped = 0x02;
constexpr UCHAR kHandshakeAbort = 0x10;
constexpr UCHAR kHandshakeReset = 0x20;
constexpr UCHAR kHandshakeRegister = 0x41;
constexpr int kHandshakePolls = 21;

constexpr UCHAR kOpRequestSense = 0x03;
constexpr UCHAR kOpRead6 = 0x08;
constexpr UCHAR kOpRead10 = 0x28;
constexpr UCHAR kOpStartStop = 0x1B;
// Commands that go asynchronously to a target held at the fix's setting.
constexpr UCHAR kAsyncFixCommands[16] = {0x12, 0x03, 0x25, 0x43, 0x15, 0x1A, 0x55, 0x5A,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

USHORT Block(ULONG n) { return static_cast<USHORT>(kQueueBase + kBlockBytes * n); }

UCHAR ReadByte(HW_DEVICE_EXTENSION* ext, ULONG address) {
  return FastRamReadByte(ext->ioBase, static_cast<USHORT>(address));
}
void WriteByte(HW_DEVICE_EXTENSION* ext, ULONG address, UCHAR value) {
  FastRamWriteByte(ext->ioBase, static_cast<USHORT>(address), value);
}
USHORT ReadWord(HW_DEVICE_EXTENSION* ext, ULONG address) {
  return FastRamReadWord(ext->ioBase, static_cast<USHORT>(address));
}
void WriteWord(HW_DEVICE_EXTENSION* ext, ULONG address, USHORT value) {
  FastRamWriteWord(ext->ioBase, static_cast<USHORT>(address), value);
}
ULONG ReadDword(HW_DEVICE_EXTENSION* ext, ULONG address) {
  return ReadWord(ext, address) | static_cast<ULONG>(ReadWord(ext, address + 2)) << 16;
}

UCHAR BitOf(UCHAR target) { return static_cast<UCHAR>(1u << (target & 7)); }

// A link the chip wrote that leads to no queue block.
bool BadLink(HW_DEVICE_EXTENSION* ext, ULONG link) { return link == 0 || link > ext->maxQueueBlocks + 3u; }

void FastSetError(HW_DEVICE_EXTENSION* ext, USHORT code) {
  if (ext->errorCode) return;
  ext->errorCode = code;
  WriteWord(ext, kErrorCopy, code);
}

const UCHAR* CdbOf(const FAST_REQUEST* request) {
  return static_cast<const UCHAR*>(ScsiPortUlongToArena(request->cdb));
}

// Writes the 8 message-out bytes as 4 words at RAM 0.
void WriteMessageOut(HW_DEVICE_EXTENSION* ext, const UCHAR* bytes) {
  for (USHORT i = 0; i < 4; ++i)
    WriteWord(ext, static_cast<USHORT>(kMessageOut + 2 * i), static_cast<USHORT>(bytes[2 * i] | bytes[2 * i + 1] << 8));
}

// The SDTR for the target's synchronous data to negotiate (RAM 0x10 + target).
void SdtrFromSyncData(HW_DEVICE_EXTENSION* ext, UCHAR target) {
  UCHAR data = ReadByte(ext, kSyncToNegotiate + target);
  UCHAR index = static_cast<UCHAR>((data >> 4) & (ext->periodHighest - 1));
  FastBuildSdtr(ext, ext->periodTable[index], data & 0x0F);
}

// Waits for the microcode to clear the given bits of the handshake byte, 100 ms apart.
bool WaitHandshakeClear(HW_DEVICE_EXTENSION* ext, UCHAR bits) {
  for (int poll = 0; poll < kHandshakePolls; ++poll) {
    if (!(ReadByte(ext, kHandshake) & bits)) return true;
    FastDelayMs(100);
  }
  return !(ReadByte(ext, kHandshake) & bits);
}

bool HandshakeAndWait(HW_DEVICE_EXTENSION* ext, UCHAR code) {
  WriteByte(ext, kHandshake, code);
  return WaitHandshakeClear(ext, code);
}

void FastWaitTargetIdle(HW_DEVICE_EXTENSION* ext, UCHAR target) {
  // Each wait either sees the count fall or ends the waiting, so at most 256 waits.
  while (ext->queuedCount[target]) {
    UCHAR before = ext->queuedCount[target];
    FastDelayMs(100);
    if (ext->queuedCount[target] == before) break;
  }
}

void WaitAllIdle(HW_DEVICE_EXTENSION* ext) {
  for (UCHAR t = 0; t < 8; ++t) FastWaitTargetIdle(ext, t);
}

void FastAckInterrupt(HW_DEVICE_EXTENSION* ext) {
  USHORT base = ext->ioBase;
  for (int reads = 0; reads < 32768 && (ReadByte(ext, kAckWait) & 1); ++reads) {
  }
  UCHAR flags = ReadByte(ext, kHostFlags);
  WriteByte(ext, kHostFlags, flags | 0x02);
  Out16(base + kRegStatus, 0x0100);
  for (int again = 0; again < 4 && (In16(base + kRegStatus) & 0x0001); ++again) Out16(base + kRegStatus, 0x0100);
  WriteByte(ext, kHostFlags, flags);
}

// Marks a queued head block aborted and completes its request with done status 2.
void AbortBlock(HW_DEVICE_EXTENSION* ext, ULONG n) {
  USHORT at = Block(n);
  FAST_DONE_INFO info = {};
  info.srb = ReadDword(ext, at + kSrbField);
  info.doneStatus = 2;
  info.hostStatus = ReadByte(ext, at + kDone + 1);
  info.scsiStatus = ReadByte(ext, at + kScsiStatus);
  WriteByte(ext, at + kDone, 2);
  WriteWord(ext, at + kSrbField, 0);
  WriteWord(ext, at + kSrbField + 2, 0);
  WriteByte(ext, at + kStatus, ReadByte(ext, at + kStatus) | kAborted);
  if (ext->completion) ext->completion(ext, &info);
}

// A head block the microcode still holds (queued, or finished and not yet taken back).
bool HeldHeadBlock(HW_DEVICE_EXTENSION* ext, ULONG n) {
  UCHAR status = ReadByte(ext, Block(n) + kStatus);
  return (status & kQueued) && !(status & kAborted) && !(ReadByte(ext, Block(n) + kControl) & kControlSgBlock);
}

LONG FastAbortInQueue(HW_DEVICE_EXTENSION* ext, ULONG srb) {
  for (ULONG n = 1; n <= ext->maxQueueBlocks; ++n) {
    if (ReadDword(ext, Block(n) + kSrbField) != srb || !HeldHeadBlock(ext, n)) continue;
    AbortBlock(ext, n);
    return 1;
  }
  return 0;
}

// Room for a request of the given blocks: 1 when it may be queued.
LONG FastFreeBlocks(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request, ULONG blocks) {
  if (request->control & kControlUrgent) return 1;
  UCHAR target = request->targetIndex & 7;
  UCHAR bit = BitOf(target);
  if ((ext->heldTargets | ext->queueFullTargets) & bit) return 0;
  ULONG m = ext->maxQueueBlocks;
  ULONG reserved = ext->blocksInUse + 2u + (blocks == 1 ? ext->sgReserve : 0u);
  if (m < blocks + reserved) {
    // A large request that could ever fit keeps room waiting for itself.
    if (blocks > 1 && blocks <= m - 2 && blocks > ext->sgReserve) ext->sgReserve = static_cast<UCHAR>(blocks);
    return 0;
  }
  if (ext->queuedCount[target] >= ext->queueLimit[target]) return 0;
  ULONG room = m - reserved;
  return blocks == 1 ? room > 0 : room >= blocks;
}

LONG FastPutQueue(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request, UCHAR q) {
  UCHAR target = request->targetIndex & 7;
  UCHAR bit = BitOf(target);
  if ((ext->syncWanted & bit) && !(ext->syncDone & bit)) {
    SdtrFromSyncData(ext, target);
    request->control |= kControlMessage;
  }
  if (!(ext->taggedInUse & bit)) request->tagMessage &= static_cast<UCHAR>(~kTagSimple);
  request->work = 0;
  USHORT at = Block(q);
  // An odd CDB length keeps its last byte: the words are rounded up.
  const UCHAR* cdb = CdbOf(request);
  ULONG words = (request->cdbLength + 1u) / 2;
  if (words > kMaxCdbLength / 2) words = kMaxCdbLength / 2;
  for (ULONG i = 0; i < words; ++i)
    WriteWord(ext, at + kCdb + 2 * i, static_cast<USHORT>(cdb ? cdb[2 * i] | cdb[2 * i + 1] << 8 : 0));
  const auto* bytes = reinterpret_cast<const UCHAR*>(request);
  for (ULONG i = 0; i < 14; ++i)
    WriteWord(ext, at + kRequestBytes + 2 * i, static_cast<USHORT>(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8));
  WriteWord(ext, at + kStatus, static_cast<USHORT>(q << 8 | kQueued));
  return 1;
}

LONG FastPutSgQueue(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request, UCHAR q, ULONG blocks) {
  ULONG savedAddress = request->dataAddress, savedCount = request->dataCount;
  ULONG entries = request->sgCount;
  request->dataAddress = request->sg[0].physical;
  request->dataCount = request->sg[0].length;
  if (entries == 1) {
    request->control &= static_cast<UCHAR>(~kControlList);
  } else {
    request->control |= kControlList;
    request->sgBlocks = static_cast<UCHAR>(blocks - 1);
    UCHAR previous = q;
    for (ULONG i = 0; i + 1 < blocks; ++i) {
      UCHAR n = ReadByte(ext, Block(previous) + kForward);
      ULONG first = 1 + i * kSgPerBlock;
      ULONG count = entries - first < kSgPerBlock ? entries - first : kSgPerBlock;
      bool last = i + 2 == blocks;
      UCHAR listed = static_cast<UCHAR>(i == 0 ? count : count - 1);
      USHORT at = Block(n);
      WriteWord(ext, at + kSgHeader, static_cast<USHORT>((i + 1) | n << 8));
      WriteWord(ext, at + kSgHeader + 2, static_cast<USHORT>((last ? 0x0A : 0x02) | q << 8));
      WriteWord(ext, at + kSgHeader + 4, static_cast<USHORT>(listed | listed << 8));
      for (ULONG e = 0; e < count; ++e) {
        const FAST_SG_ENTRY& entry = request->sg[first + e];
        USHORT to = static_cast<USHORT>(at + kSgEntries + 8 * e);
        WriteWord(ext, to, static_cast<USHORT>(entry.physical));
        WriteWord(ext, to + 2, static_cast<USHORT>(entry.physical >> 16));
        WriteWord(ext, to + 4, static_cast<USHORT>(entry.length));
        WriteWord(ext, to + 6, static_cast<USHORT>(entry.length >> 16));
      }
      previous = n;
    }
  }
  LONG put = FastPutQueue(ext, request, q);
  request->dataAddress = savedAddress;
  request->dataCount = savedCount;
  return put;
}

LONG FastSendQueue(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request, ULONG blocks) {
  UCHAR head = static_cast<UCHAR>(ReadWord(ext, kFreeHead));
  UCHAR n = head, last = head;
  for (ULONG i = 0; i < blocks; ++i) {
    if (BadLink(ext, n)) return 0;
    UCHAR forward = ReadByte(ext, Block(n) + kForward);
    if (forward == 0xFF || (ReadByte(ext, Block(n) + kStatus) & kQueued)) return 0;
    last = n;
    n = forward;
  }
  bool list = (request->control & kControlList) != 0;
  if (list) {
    ext->sgReserve = 0;
    request->sgQueueBlocks = static_cast<USHORT>(blocks - 1);
  }
  request->queueNumber = head;
  LONG put = list ? FastPutSgQueue(ext, request, head, blocks) : FastPutQueue(ext, request, head);
  if (put != 1) return 0;
  WriteWord(ext, kFreeHead, ReadByte(ext, Block(last) + kForward));
  ext->blocksInUse = static_cast<UCHAR>(ext->blocksInUse + blocks);
  ++ext->queuedCount[request->targetIndex & 7];
  return 1;
}

LONG Execute(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request) {
  ULONG entries = 0;
  if (request->control & kControlList) {
    entries = request->sgCount;
    if (entries == 0 || entries > kMaxSgEntries) return -1;
    if (entries == 1) {
      request->dataAddress = request->sg[0].physical;
      request->dataCount = request->sg[0].length;
      request->control &= static_cast<UCHAR>(~(kControlSgBlock | kControlList));
      entries = 0;
    }
  }
  const UCHAR* cdb = CdbOf(request);
  UCHAR op = cdb ? cdb[0] : 0;
  UCHAR bit = request->targetBit;

  ULONG transfer = request->dataCount;
  if (entries) {
    transfer = 0;
    for (ULONG i = 0; i < entries; ++i) transfer += request->sg[i].length;
  }
  bool listed = false;
  for (UCHAR c : kAsyncFixCommands) listed |= c == op;
  if ((ext->asyncFixMask & bit) && !(ext->asyncFixExempt & bit) && transfer && (transfer < 512 || listed))
    request->tagMessage = static_cast<UCHAR>((request->tagMessage & 0xDF) | kTagAsyncFix);
  else
    request->tagMessage &= 0x27;

  if ((ext->fixFlags & 1) && (op == kOpRead6 || op == kOpRead10)) {
    ULONG count = entries ? request->sg[entries - 1].length : request->dataCount;
    ULONG address = entries ? request->sg[entries - 1].physical : request->dataAddress;
    ULONG extra = (address + count) & 3;
    if (extra && !(request->tagMessage & kTagSplit) && (entries || count % 512 == 0)) {
      request->splitBytes = static_cast<UCHAR>(extra);
      request->tagMessage |= kTagSplit;
      if (entries)
        request->sg[entries - 1].length = count - extra;
      else
        request->dataCount = count - extra;
    }
  }

  ULONG blocks = 1;
  if (entries) {
    request->sgWorkCount = static_cast<USHORT>(entries);
    blocks = 1 + (entries - 1 + kSgPerBlock - 1) / kSgPerBlock;
  }
  if (!FastFreeBlocks(ext, request, blocks)) return 0;
  if (!FastSendQueue(ext, request, blocks)) return 0;
  return 1;
}

}  // namespace

// ---------------------------------------------------------------- queue lists

void FastInitQueues(HW_DEVICE_EXTENSION* ext) {
  USHORT base = ext->ioBase;
  UCHAR m = ext->maxQueueBlocks;
  for (ULONG a = 0x4000; a < 0x4000u + (m + 4u) * 0x40; a += 2) FastRamWriteWord(base, static_cast<USHORT>(a), 0);
  for (ULONG n = 1; n <= m + 3u; ++n) {
    USHORT block = static_cast<USHORT>((n + 0x100) * 0x40);
    UCHAR forward = static_cast<UCHAR>(n > m ? n : n == m ? 0xFF : n + 1);
    UCHAR backward = static_cast<UCHAR>(n > m ? n : n == 1 ? m : n - 1);
    FastRamWriteWord(base, block, static_cast<USHORT>(forward | backward << 8));
    FastRamWriteWord(base, static_cast<USHORT>(block + 2), static_cast<USHORT>(n << 8));
  }
  // Nothing is in the chip's hands any more.
  ext->blocksInUse = 0;
  ext->sgReserve = 0;
}

void FastSetQueueVariables(HW_DEVICE_EXTENSION* ext) {
  USHORT base = ext->ioBase;
  UCHAR m = ext->maxQueueBlocks;
  FastRamWriteWord(base, kFreeHead, 1);
  FastRamWriteWord(base, kDoneTail, m);
  FastRamWriteByte(base, 0x48, 1);
  FastRamWriteByte(base, 0x49, m);
  FastRamWriteByte(base, 0x4F, static_cast<UCHAR>(m + 1));
  FastRamWriteByte(base, 0x50, static_cast<UCHAR>(m + 2));
  FastRamWriteByte(base, 0x64, m);
  FastRamWriteWord(base, kErrorCopy, 0);
  FastRamWriteWord(base, kHaltCode, 0);
  static const USHORT kCleared[4] = {kHandshake, kFullMask, 0x4C, 0x68};
  for (USHORT a : kCleared) FastRamWriteByte(base, a, 0);
}

// ---------------------------------------------------------------- requests

LONG FastExecuteRequest(HW_DEVICE_EXTENSION* ext, FAST_REQUEST* request) {
  if (ext->errorCode) return -1;
  if (!request) {
    FastSetError(ext, kErrNoRequest);
    return -1;
  }
  request->queueNumber = 0;
  if (!(request->tagMessage & kTagSplit)) request->splitBytes = 0;
  const UCHAR* cdb = CdbOf(request);
  UCHAR target = request->targetIndex & 7;
  if (cdb && cdb[0] == kOpRequestSense && (ext->syncWanted & BitOf(target))) {
    // A REQUEST SENSE renegotiates: the target may have lost its agreement with the condition.
    ext->syncDone &= static_cast<UCHAR>(~BitOf(target));
    SdtrFromSyncData(ext, target);
    request->control |= kControlMessage | kControlUrgent;
  }
  if (ext->inExecute) {
    FastSetError(ext, kErrExecuteReentered);
    return -1;
  }
  ext->inExecute = 1;
  // (The queued-request routine of the device extension is always none in this driver.)
  LONG result = Execute(ext, request);
  ext->inExecute = 0;
  return result;
}

// ---------------------------------------------------------------- done list

LONG FastProcessDone(HW_DEVICE_EXTENSION* ext) {
  USHORT tail = ReadWord(ext, kDoneTail) & 0xFF;
  UCHAR next = ReadByte(ext, Block(tail) + kForward);
  if (next == 0xFF) return 0;
  if (BadLink(ext, next)) {
    FastSetError(ext, kErrBrokenChain);
    return 0x80;
  }
  WriteWord(ext, kDoneTail, next);
  USHORT at = Block(next);

  FAST_DONE_INFO info = {};
  info.srb = ReadDword(ext, at + kSrbField);
  UCHAR targetIndex = ReadByte(ext, at + kTargetIndex);
  UCHAR status = ReadByte(ext, at + kStatus);
  USHORT controlWord = ReadWord(ext, at + kControl);
  UCHAR control = static_cast<UCHAR>(controlWord);
  UCHAR sgBlocks = static_cast<UCHAR>(controlWord >> 8);
  UCHAR split = static_cast<UCHAR>(ReadWord(ext, at + kSplitWord) >> 8);
  info.doneStatus = ReadByte(ext, at + kDone);
  info.hostStatus = ReadByte(ext, at + kDone + 1);
  info.scsiStatus = ReadByte(ext, at + kScsiStatus);
  info.residual = (static_cast<ULONG>(ReadWord(ext, at + kResidualHigh)) << 16 | ReadWord(ext, at + kResidualLow)) &
                  ext->physicalMask;
  WriteByte(ext, at + kStatus, status & static_cast<UCHAR>(~(kQueued | kAborted)));
  bool internal = (control & kControlInternal) != 0;
  UCHAR target = targetIndex & 7;
  UCHAR bit = BitOf(target);

  ULONG returned = 1;
  bool broken = false;
  if (control & kControlList) {
    // Exactly the request's own blocks, one link each.
    UCHAR b = next;
    for (ULONG i = 0; i < sgBlocks && !broken; ++i) {
      UCHAR link = ReadByte(ext, Block(b) + kForward);
      if (link == 0xFF || BadLink(ext, link)) {
        broken = true;
        break;
      }
      b = link;
      WriteByte(ext, Block(b) + kStatus, 0);
    }
    if (!broken) {
      WriteWord(ext, kDoneTail, b);
      returned = sgBlocks + 1u;
    }
  }
  if (broken) {
    FastSetError(ext, kErrBrokenChain);
    info.doneStatus = 4;
    info.hostStatus = 0x21;
  } else {
    if ((ext->queueFullTargets & bit) && ReadByte(ext, kQueueBase + targetIndex) < ext->queueLimit[target]) {
      WriteByte(ext, kFullMask, ReadByte(ext, kFullMask) & static_cast<UCHAR>(~bit));
      ext->queueFullTargets &= static_cast<UCHAR>(~bit);
    }
    if (ext->blocksInUse < returned) {
      FastSetError(ext, kErrBlocksInUse);
      info.doneStatus = 4;
      broken = true;
    } else {
      ext->blocksInUse = static_cast<UCHAR>(ext->blocksInUse - returned);
      if (ext->queuedCount[target]) --ext->queuedCount[target];
    }
  }
  if (broken) {
    if (!internal && ext->completion) ext->completion(ext, &info);
    return 0x80;
  }
  if (!info.srb || (status & kAborted)) return 0x11;
  if (status & kFinished) {
    info.residual += split;
    if (info.doneStatus == 4 && info.hostStatus == 0x12 && !(control & 0x18)) {
      info.doneStatus = 1;
      info.hostStatus = 0;
    }
    if (info.hostStatus == 0x48) {
      // The chip saw a bus reset: its reset latch is cleared with the RISC held.
      USHORT base = ext->ioBase;
      FastHaltChip(base);
      Out8(base + kRegControl, 0x60);
      ScsiPortStallExecution(60);
      Out8(base + kRegControl, 0x20);
      Out16(base + kRegStatus, 0x1000);
      Out16(base + kRegStatus, 0);
      Out8(base + kRegControl, 0);
    }
    if (internal) {
      if (ReadByte(ext, at + kCdb) == kOpStartStop) {
        ext->heldTargets &= static_cast<UCHAR>(~bit);
        if (info.doneStatus != 1) ext->config->startMotorMask &= static_cast<UCHAR>(~bit);
      }
    } else if (ext->completion) {
      ext->completion(ext, &info);
    }
    return 1;
  }
  FastSetError(ext, kErrUnexpectedStatus);
  if (!internal && ext->completion) ext->completion(ext, &info);
  return 0x80;
}

// ---------------------------------------------------------------- interrupts and halts

LONG FastServiceInterrupt(HW_DEVICE_EXTENSION* ext) {
  USHORT base = ext->ioBase;
  USHORT status = In16(base + kRegStatus);
  if (!(status & 0x0003)) return 0;
  if (!(ext->startupState & 0x20) || !ext->completion) return -1;
  if (ext->inExecute) {
    FastSetError(ext, kErrInterruptInExecute);
    return -1;
  }
  if (ext->inInterrupt) {
    FastSetError(ext, kErrInterruptReentered);
    return -1;
  }
  ext->inInterrupt = 1;

  UCHAR startControl = In8(base + kRegControl);
  UCHAR saved = startControl & 0x2A;
  bool resetSeen = false;
  if ((status & 0x0002) && ext->busType != kBusEisa && ext->busType != kBusVl) {
    saved &= static_cast<UCHAR>(~0x20);
    ext->syncDone = 0;
    FastWaitResetDone(base);
    Out8(base + kRegControl, 0xA0);
    Out8(base + kRegControl, 0x20);
    Out16(base + kRegStatus, 0x1000);
    Out16(base + kRegStatus, 0);
    status = In16(base + kRegStatus);
    resetSeen = true;
  }
  USHORT ramAddress = In16(base + kRegRamAddress);
  UCHAR flags = ReadByte(ext, kHostFlags);
  WriteByte(ext, kHostFlags, flags | 0x01);

  LONG result = 1;
  if ((status & 0x0001) || resetSeen) {
    FastAckInterrupt(ext);
    if ((status & kStatusHalted) && (startControl & 0x10)) {
      FastHandleHalt(ext);
      saved &= static_cast<UCHAR>(~0x20);
    } else {
      // At most M entries per interrupt: a done list the chip wrote in a loop ends here.
      LONG last = 0;
      bool all = (ext->controlWord & 0x0080) != 0;
      for (ULONG n = 0; n < ext->maxQueueBlocks; ++n) {
        last = FastProcessDone(ext);
        if (all ? !(last & 1) : last != 0x11) break;
      }
      if (last & 0x80) result = -1;
    }
  }
  WriteByte(ext, kHostFlags, flags & static_cast<UCHAR>(~0x01));
  Out16(base + kRegRamAddress, ramAddress);
  Out8(base + kRegControl, saved);
  ext->inInterrupt = 0;
  return result;
}

void FastHandleHalt(HW_DEVICE_EXTENSION* ext) {
  USHORT code = ReadWord(ext, kHaltCode);
  UCHAR q = ReadByte(ext, kHaltBlock);
  if (BadLink(ext, q)) q = 0;
  USHORT at = Block(q);
  UCHAR targetIndex = ReadByte(ext, at + kTargetIndex);
  UCHAR control = ReadByte(ext, at + kControl);
  UCHAR target = targetIndex & 7;
  UCHAR bit = BitOf(target);
  UCHAR fix = (ext->asyncFixMask & bit) ? kAsyncFixSync : 0;
  switch (code) {
    case 0x8000: {
      UCHAR in[8];
      for (USHORT i = 0; i < 8; ++i) in[i] = ReadByte(ext, kMessageIn + i);
      if (in[0] == 0x01 && in[1] == 0x03 && in[2] == 0x01) {
        UCHAR period = in[3], offset = in[4];
        bool acceptable = true;
        if (offset >= 16) {
          offset = 15;
          acceptable = false;
        }
        if (period < ext->periodTable[ext->periodLowest] || period > ext->periodTable[ext->periodHighest]) {
          period = ext->periodTable[ext->periodLowest];
          acceptable = false;
        }
        if (offset == 0) {
          control &= static_cast<UCHAR>(~kControlMessage);
          ext->syncWanted &= static_cast<UCHAR>(~bit);
          ext->syncDone &= static_cast<UCHAR>(~bit);
          FastSetSyncData(ext, fix, target);
        } else if (acceptable && (control & kControlMessage)) {
          // The target's answer to our SDTR.
          ext->syncDone |= bit;
          ext->syncWanted |= bit;
          control &= static_cast<UCHAR>(~kControlMessage);
          ext->asyncFixMask &= static_cast<UCHAR>(~bit);
          FastSetSyncData(ext, FastSyncData(ext, period, offset), target);
        } else {
          UCHAR data = FastBuildSdtr(ext, period, offset);
          ext->asyncFixMask &= static_cast<UCHAR>(~bit);
          FastSetSyncData(ext, data, target);
          ext->syncWanted |= bit;
          ext->syncDone |= bit;
          control |= kControlMessage;
        }
      } else if (in[0] == 0x01 && in[1] == 0x02 && in[2] == 0x03) {
        static const UCHAR kNarrow[8] = {0x01, 0x02, 0x03, 0x00, 0, 0, 0, 0};
        WriteMessageOut(ext, kNarrow);
        control |= kControlMessage;
      } else {
        static const UCHAR kReject[8] = {0x07, 0, 0, 0, 0, 0, 0, 0};
        WriteMessageOut(ext, kReject);
        control |= kControlMessage;
      }
      WriteByte(ext, at + kControl, control);
      break;
    }
    case 0x4000:
      if (ReadByte(ext, kMessageOut) == 0x01 && ReadByte(ext, kMessageOut + 1) == 0x03 &&
          ReadByte(ext, kMessageOut + 2) == 0x01) {
        ext->syncWanted &= static_cast<UCHAR>(~bit);
        ext->syncDone &= static_cast<UCHAR>(~bit);
        FastSetSyncData(ext, fix, target);
      }
      WriteByte(ext, at + kControl, control & static_cast<UCHAR>(~kControlMessage));
      break;
    case 0x8100: {
      control |= kControlSense;
      if (ext->syncWanted & bit) {
        ext->syncDone &= static_cast<UCHAR>(~bit);
        SdtrFromSyncData(ext, target);
        control |= kControlMessage;
      }
      WriteByte(ext, at + kControl, control);
      UCHAR tag = ReadByte(ext, at + kTag) & 0xDC;
      if ((ext->asyncFixMask & bit) && !(ext->asyncFixExempt & bit)) tag |= kTagAsyncFix;
      WriteByte(ext, at + kTag, tag);
      WriteByte(ext, at + kStatus, ReadByte(ext, at + kStatus) | 0x09);
      WriteByte(ext, kFullMask, ReadByte(ext, kFullMask) & static_cast<UCHAR>(~bit));
      break;
    }
    case 0x8200: {
      UCHAR count = ReadByte(ext, kQueueBase + targetIndex);
      if (count && ext->queuedCount[target]) {
        WriteByte(ext, kFullMask, ReadByte(ext, kFullMask) | bit);
        ext->queueFullTargets |= bit;
        if (ReadByte(ext, at + kScsiStatus) == 0x28 && count >= 8) {
          ext->queueLimit[target] = static_cast<UCHAR>(count - 1);
          WriteByte(ext, kQueueLimits + target, ext->queueLimit[target]);
        }
      }
      break;
    }
    case 0x8300:
      if (fix) FastSetSyncData(ext, 0, target);
      break;
    case 0x8400:
      if (fix) FastSetSyncData(ext, kAsyncFixSync, target);
      break;
    default:
      return;
  }
  WriteWord(ext, kHaltCode, 0);
}

// ---------------------------------------------------------------- synchronous transfers

UCHAR FastPeriodIndex(HW_DEVICE_EXTENSION* ext, UCHAR period) {
  UCHAR highest = ext->periodHighest;
  if (period > ext->periodTable[highest]) return static_cast<UCHAR>(highest + 1);
  for (UCHAR i = ext->periodLowest; i + 2 <= highest; ++i)
    if (ext->periodTable[i] >= period) return i;
  return highest;
}

UCHAR FastSyncData(HW_DEVICE_EXTENSION* ext, UCHAR period, UCHAR offset) {
  UCHAR index = FastPeriodIndex(ext, period);
  if (index > ext->periodHighest) return 0xFF;
  return static_cast<UCHAR>(index << 4 | (offset & 0x0F));
}

UCHAR FastBuildSdtr(HW_DEVICE_EXTENSION* ext, UCHAR period, UCHAR offset) {
  UCHAR data = FastSyncData(ext, period, offset);
  UCHAR message[8] = {0x01, 0x03, 0x01, period, offset, 0, 0, 0};
  if (data == 0xFF) {
    message[4] = 0;
    data = 0;
  }
  WriteMessageOut(ext, message);
  return data;
}

UCHAR FastWriteSyncRegister(HW_DEVICE_EXTENSION* ext, UCHAR target, UCHAR value) {
  USHORT base = ext->ioBase;
  FastSelectBank(base, 1);
  UCHAR selected = In8(base + 0x05);
  UCHAR remembered = 0;
  while (remembered < 7 && !(selected & (1u << remembered))) ++remembered;
  Out8(base + 0x05, target);
  bool ok = In8(base + 0x05) == BitOf(target);
  FastSelectBank(base, 0);
  Out8(base + 0x0B, value);
  ok = ok && In8(base + 0x0B) == value;
  FastSelectBank(base, 1);
  Out8(base + 0x05, remembered);
  FastSelectBank(base, 0);
  return ok ? 1 : 0;
}

void FastSetSyncData(HW_DEVICE_EXTENSION* ext, UCHAR value, UCHAR target) {
  FastWriteSyncRegister(ext, target, value);
  WriteByte(ext, kSyncInForce + target, value);
}

// ---------------------------------------------------------------- INQUIRY

UCHAR FastQuirkNoTags(const UCHAR* inquiry, ULONG length) {
  static const char kProduct[] = "QUANTUM XP34301";
  static const char kRevision[] = "1071";
  if (length < 36 || inquiry[4] < 0x20) return 0;
  for (ULONG i = 0; i < 15; ++i)
    if (inquiry[8 + i] != static_cast<UCHAR>(kProduct[i])) return 0;
  for (ULONG i = 0; i < 4; ++i)
    if (inquiry[32 + i] != static_cast<UCHAR>(kRevision[i])) return 0;
  return 1;
}

void FastInquiryDone(HW_DEVICE_EXTENSION* ext, UCHAR target, const UCHAR* inquiry, ULONG length) {
  if (length < 8) return;
  target &= 7;
  UCHAR bit = BitOf(target);
  UCHAR tagged = ext->taggedInUse, wanted = ext->syncWanted;
  FAST_ADAPTER_CONFIG* cfg = ext->config;
  ext->syncWanted &= static_cast<UCHAR>(~bit);
  cfg->tagAbleMask &= static_cast<UCHAR>(~bit);
  ext->taggedInUse &= static_cast<UCHAR>(~bit);
  if ((inquiry[3] & 0x0F) >= 2 || (inquiry[2] & 7) >= 2) {
    if ((cfg->syncEnableMask & bit) && (inquiry[7] & 0x10)) ext->syncWanted |= bit;
    if ((cfg->tagEnableMask & bit) && (inquiry[7] & 0x02) && !FastQuirkNoTags(inquiry, length)) {
      ext->taggedInUse |= bit;
      cfg->tagAbleMask |= bit;
    }
  }
  if (ext->taggedInUse != tagged) {
    WriteByte(ext, kDisconnectMask, cfg->disconnectMask);
    WriteByte(ext, kTaggedMask, ext->taggedInUse);
    WriteByte(ext, kTagAbleMask, cfg->tagAbleMask);
    ext->queueLimit[target] = cfg->maxTags[target];
    WriteByte(ext, kQueueLimits + target, ext->queueLimit[target]);
  }
  if (ext->syncWanted != wanted) FastAsyncFixCheck(ext, target, inquiry, length);
}

void FastAsyncFixCheck(HW_DEVICE_EXTENSION* ext, UCHAR target, const UCHAR* inquiry, ULONG length) {
  UCHAR bit = BitOf(target);
  if (!(ext->fixFlags & 2) || (ext->syncWanted & bit)) return;
  UCHAR type = ext->deviceType[target];
  if (type == 5 && length >= 11 && inquiry[8] == 'H' && inquiry[9] == 'P' && inquiry[10] == ' ')
    ext->asyncFixExempt |= bit;
  if (type != 1 && type != 3 && type != 5 && type != 6) ext->asyncFixMask |= bit;
  if (!(ext->asyncFixMask & bit)) return;
  // The register is written while the microcode holds the RISC for it.
  USHORT base = ext->ioBase;
  UCHAR saved = ReadByte(ext, kHandshake);
  WriteByte(ext, kHandshake, kHandshakeRegister);
  for (int poll = 0; poll < kHandshakePolls && !FastIsHalted(base); ++poll) FastDelayMs(100);
  FastWriteSyncRegister(ext, target, kAsyncFixSync);
  WriteByte(ext, kHandshake, saved);
  FastRunChip(base);
}

// ---------------------------------------------------------------- stop, abort and resets

UCHAR FastStopMicrocode(HW_DEVICE_EXTENSION* ext) {
  if (ReadByte(ext, kHandshake) != 0) return 0;
  WriteByte(ext, kHandshake, kHandshakeStop);
  for (int poll = 0; poll < kHandshakePolls; ++poll) {
    FastDelayMs(100);
    if (ReadByte(ext, kHandshake) & kHandshakeStopped) return 1;
  }
  // Unanswered: the request is withdrawn, so that a late answer does not stop the queue.
  WriteByte(ext, kHandshake, 0);
  return 0;
}

void FastRunMicrocode(HW_DEVICE_EXTENSION* ext) {
  if (ReadByte(ext, kHandshake)) WriteByte(ext, kHandshake, 0);
}

LONG FastAbortRequest(HW_DEVICE_EXTENSION* ext, PSCSI_REQUEST_BLOCK srb) {
  UCHAR held = ext->heldTargets;
  ext->heldTargets = 0xFF;
  WaitAllIdle(ext);
  if (!FastStopMicrocode(ext)) {
    ext->heldTargets = held;
    return -1;
  }
  LONG found = FastAbortInQueue(ext, ScsiPortArenaToUlong(srb));
  if (found) HandshakeAndWait(ext, kHandshakeAbort);
  FastRunMicrocode(ext);
  ext->heldTargets = held;
  return found;
}

LONG FastResetDevice(HW_DEVICE_EXTENSION* ext, UCHAR targetIndex) {
  UCHAR target = targetIndex & 7;
  UCHAR bit = BitOf(target);
  UCHAR held = ext->heldTargets;
  ext->heldTargets = bit;
  FastWaitTargetIdle(ext, target);
  if (!FastStopMicrocode(ext)) {
    ext->heldTargets = held;
    return -1;
  }
  for (ULONG n = 1; n <= ext->maxQueueBlocks; ++n)
    if (ReadByte(ext, Block(n) + kTargetIndex) == targetIndex && HeldHeadBlock(ext, n)) AbortBlock(ext, n);
  if (!HandshakeAndWait(ext, kHandshakeAbort)) {
    FastRunMicrocode(ext);
    ext->heldTargets = held;
    return -1;
  }
  FastRunMicrocode(ext);
  FastWaitTargetIdle(ext, target);

  // BUS DEVICE RESET goes out with an internal TEST UNIT READY.
  auto* request = reinterpret_cast<FAST_REQUEST*>(ext->resetRecord);
  for (UCHAR& b : ext->resetRecord) b = 0;
  for (UCHAR& b : ext->resetCdb) b = 0;
  request->control = kControlInternal | kControlUrgent | kControlMessage;
  request->targetBit = bit;
  request->targetIndex = target;
  request->cdbLength = 6;
  request->cdb = ScsiPortArenaToUlong(ext->resetCdb);
  request->tagMessage = kTagSimple;
  WriteByte(ext, kMessageOut, 0x0C);
  ext->heldTargets &= static_cast<UCHAR>(~bit);
  ext->syncDone |= bit;
  LONG result = 0;
  if (FastExecuteRequest(ext, request) == 1) {
    ext->heldTargets |= bit;
    FastDelayMs(1000);
    USHORT at = Block(request->queueNumber);
    for (int poll = 0; poll < 31 && (ReadByte(ext, at + kStatus) & kQueued); ++poll) FastDelayMs(100);
    FastStopMicrocode(ext);
    HandshakeAndWait(ext, kHandshakeReset);
    FastRunMicrocode(ext);
    if (ext->asyncFixMask & bit) FastSetSyncData(ext, kAsyncFixSync, target);
    FastWaitTargetIdle(ext, target);
    result = 1;
  }
  ext->syncDone &= static_cast<UCHAR>(~bit);
  ext->heldTargets = held;
  return result;
}

void FastResetChip(HW_DEVICE_EXTENSION* ext) {
  USHORT base = ext->ioBase;
  ext->heldTargets = 0xFF;
  WaitAllIdle(ext);
  FastStopMicrocode(ext);
  ext->syncDone = 0;
  FastResetScsiBus(base);
  FastDelayMs(ext->resetWaitSeconds * 1000u);
  FastInitQueues(ext);
  FastSetQueueVariables(ext);
  for (UCHAR t = 0; t < 8; ++t) {
    ext->queuedCount[t] = 0;
    if (ext->asyncFixMask & BitOf(t)) FastWriteSyncRegister(ext, t, kAsyncFixSync);
  }
  ext->errorCode = 0;
  Out16(base + kRegTest, 0x80);
  FastRunChip(base);
  FastRunMicrocode(ext);
  ext->heldTargets = 0;
  ext->queueFullTargets = 0;
}
