// Port I/O on the chip's registers and the PCI configuration ports, through the port library.
#pragma once

#include <cstdint>

#include "scsiport/miniport.h"

inline UCHAR In8(ULONG port) { return ScsiPortReadPortUchar(reinterpret_cast<PUCHAR>(static_cast<uintptr_t>(port))); }
inline USHORT In16(ULONG port) {
  return ScsiPortReadPortUshort(reinterpret_cast<PUSHORT>(static_cast<uintptr_t>(port)));
}
inline ULONG In32(ULONG port) { return ScsiPortReadPortUlong(reinterpret_cast<PULONG>(static_cast<uintptr_t>(port))); }
inline void Out8(ULONG port, UCHAR v) {
  ScsiPortWritePortUchar(reinterpret_cast<PUCHAR>(static_cast<uintptr_t>(port)), v);
}
inline void Out16(ULONG port, USHORT v) {
  ScsiPortWritePortUshort(reinterpret_cast<PUSHORT>(static_cast<uintptr_t>(port)), v);
}
inline void Out32(ULONG port, ULONG v) {
  ScsiPortWritePortUlong(reinterpret_cast<PULONG>(static_cast<uintptr_t>(port)), v);
}

// Chip registers.
constexpr ULONG kRegSignature = 0x00;
constexpr ULONG kRegSignatureByte = 0x01;
constexpr ULONG kRegConfigLow = 0x02;
constexpr ULONG kRegVersion = 0x03;
constexpr ULONG kRegConfigHigh = 0x04;
constexpr ULONG kRegEepromData = 0x06;
constexpr ULONG kRegEepromCommand = 0x07;  // bank 1: ISA DMA speed
constexpr ULONG kRegRamData = 0x08;
constexpr ULONG kRegResetRequest = 0x09;   // bank 1
constexpr ULONG kRegRamAddress = 0x0A;
constexpr ULONG kRegTest = 0x0C;
constexpr ULONG kRegExtraControl = 0x0D;
constexpr ULONG kRegStatus = 0x0E;
constexpr ULONG kRegControl = 0x0F;

constexpr USHORT kStatusResetBusy = 0x0008;
constexpr USHORT kStatusHalted = 0x0010;
constexpr USHORT kStatusWarning = 0x4000;
