// The request queues in chip RAM. For now the adapter stays idle once started: the queue lists
// are laid out, requests are refused and interrupts are not claimed.
#include "fastscsi.h"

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
}

void FastSetQueueVariables(HW_DEVICE_EXTENSION* ext) {
  USHORT base = ext->ioBase;
  UCHAR m = ext->maxQueueBlocks;
  FastRamWriteWord(base, 0x58, 1);
  FastRamWriteWord(base, 0x5A, m);
  FastRamWriteByte(base, 0x48, 1);
  FastRamWriteByte(base, 0x49, m);
  FastRamWriteByte(base, 0x4F, static_cast<UCHAR>(m + 1));
  FastRamWriteByte(base, 0x50, static_cast<UCHAR>(m + 2));
  FastRamWriteByte(base, 0x64, m);
  FastRamWriteWord(base, 0x30, 0);
  FastRamWriteWord(base, 0x40, 0);
  static const USHORT kCleared[4] = {0x36, 0x4B, 0x4C, 0x68};
  for (USHORT a : kCleared) FastRamWriteByte(base, a, 0);
}

UCHAR FastStopMicrocode(HW_DEVICE_EXTENSION*) { return 0; }
LONG FastExecuteRequest(HW_DEVICE_EXTENSION*, FAST_REQUEST*) { return -1; }
LONG FastServiceInterrupt(HW_DEVICE_EXTENSION*) { return 0; }
LONG FastAbortRequest(HW_DEVICE_EXTENSION*, PSCSI_REQUEST_BLOCK) { return 0; }
LONG FastResetDevice(HW_DEVICE_EXTENSION*, UCHAR) { return 0; }
void FastInquiryDone(HW_DEVICE_EXTENSION*, UCHAR, const UCHAR*) {}

void FastResetChip(HW_DEVICE_EXTENSION* ext) {
  FastResetScsiBus(ext->ioBase);
  FastDelayMs(ext->resetWaitSeconds * 1000u);
}
