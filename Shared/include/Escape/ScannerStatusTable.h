// The scanner status table shared by the driver and the data source: each status code with
// the sense bytes (key, additional sense code and qualifier) that report it and the string id
// of its message. Searched in order; the first row whose three sense bytes match gives the
// status, 17 (Unknown Error) when none does. The rows with sense key FFh never match a four-bit
// sense key: codes 8001h to 8003h are the data source's own (no communication, no memory, a
// driver fault).
#pragma once

#include <cstdint>

namespace Escape {

struct ScannerStatusEntry {
  int32_t code;
  uint8_t senseKey;
  uint8_t asc;
  uint8_t ascq;
  uint32_t messageId;
};

constexpr int32_t kStatusUnknownError = 17;
constexpr int32_t kStatusBusy = 1;
constexpr uint32_t kUnknownErrorMessageId = 317;

// 59 rows, then a row whose code is -1.
inline constexpr ScannerStatusEntry ScannerStatusTable[] = {
    {0, 0x00, 0x00, 0x00, 300},
    {1, 0x02, 0x04, 0x00, 301},
    {2, 0x02, 0xD0, 0x01, 302},
    {3, 0x03, 0x80, 0x20, 303},
    {4, 0x03, 0xD0, 0x01, 304},
    {5, 0x03, 0xD0, 0x02, 305},
    {6, 0x03, 0xD0, 0x03, 306},
    {7, 0x03, 0xD0, 0x04, 307},
    {8, 0x03, 0xD0, 0x05, 308},
    {9, 0x03, 0xD0, 0x06, 309},
    {10, 0x03, 0xD0, 0x07, 310},
    {11, 0x03, 0xD0, 0x08, 311},
    {12, 0x03, 0xD0, 0x09, 312},
    {13, 0x03, 0xD0, 0x0A, 313},
    {14, 0x03, 0xD0, 0x0F, 314},
    {15, 0x03, 0xD0, 0x11, 315},
    {16, 0x03, 0xD0, 0x12, 316},
    {17, 0x04, 0x44, 0x00, 317},
    {18, 0x04, 0x47, 0x00, 318},
    {19, 0x04, 0x80, 0x10, 319},
    {20, 0x04, 0xD0, 0x00, 320},
    {21, 0x04, 0xD0, 0x01, 321},
    {22, 0x04, 0xD0, 0x02, 322},
    {23, 0x04, 0xD0, 0x04, 323},
    {24, 0x04, 0xD0, 0x05, 324},
    {25, 0x04, 0xD0, 0x06, 325},
    {26, 0x04, 0xD0, 0x07, 326},
    {27, 0x04, 0xD0, 0x08, 327},
    {28, 0x04, 0xD0, 0x09, 328},
    {29, 0x04, 0xD0, 0x0A, 329},
    {30, 0x04, 0xD0, 0x0B, 330},
    {31, 0x04, 0xD0, 0x0C, 331},
    {32, 0x04, 0xD0, 0x0D, 332},
    {33, 0x04, 0xD0, 0x0E, 333},
    {34, 0x04, 0xD0, 0x0F, 334},
    {35, 0x04, 0xD0, 0x10, 335},
    {36, 0x04, 0xD0, 0x11, 336},
    {37, 0x04, 0xD0, 0x12, 337},
    {38, 0x04, 0xD0, 0x13, 338},
    {39, 0x04, 0xD0, 0x14, 339},
    {40, 0x04, 0xD0, 0x15, 340},
    {41, 0x05, 0x20, 0x00, 341},
    {42, 0x05, 0x24, 0x00, 342},
    {43, 0x05, 0x26, 0x00, 343},
    {44, 0x05, 0x2C, 0x00, 344},
    {45, 0x05, 0xD0, 0x01, 345},
    {46, 0x05, 0xD0, 0x02, 346},
    {47, 0x05, 0xD0, 0x03, 347},
    {43, 0x05, 0xD0, 0x04, 348},
    {44, 0x05, 0xD0, 0x05, 349},
    {50, 0x05, 0xD0, 0x06, 350},
    {51, 0x05, 0xD0, 0x07, 351},
    {52, 0x06, 0x00, 0x00, 352},
    {52, 0x06, 0xD0, 0x01, 353},
    {54, 0x0B, 0xD0, 0x01, 354},
    {55, 0x0B, 0xD0, 0x02, 355},
    {0x8001, 0xFF, 0xFF, 0xFF, 356},
    {0x8002, 0xFF, 0xFF, 0xFF, 357},
    {0x8003, 0xFF, 0xFF, 0xFF, 358},
    {-1, 0, 0, 0, 0},
};
static_assert(sizeof(ScannerStatusTable) / sizeof(ScannerStatusTable[0]) == 60);

// The status code of a sense triple (only the low four bits of the key count).
constexpr int32_t LookupScannerStatus(uint8_t senseKey, uint8_t asc, uint8_t ascq) {
  for (const ScannerStatusEntry& e : ScannerStatusTable) {
    if (e.code == -1) break;
    if (e.senseKey == (senseKey & 0x0F) && e.asc == asc && e.ascq == ascq) return e.code;
  }
  return kStatusUnknownError;
}

// The message string id of a status code: its first row's, "Unknown Error" for a code not in
// the table.
constexpr uint32_t ScannerStatusMessageId(int32_t code) {
  for (const ScannerStatusEntry& e : ScannerStatusTable) {
    if (e.code == -1) break;
    if (e.code == code) return e.messageId;
  }
  return kUnknownErrorMessageId;
}

struct ScannerStatusText {
  uint32_t id;
  const char16_t* text;
};

// The English message texts, string ids 300 to 358.
inline constexpr ScannerStatusText ScannerStatusEnglishTexts[] = {
    {300, u"No Sense (No error pending)"},
    {301, u"Scanner Busy"},
    {302, u"Scanner Cover Open"},
    {303, u"Scanner Stopped by User"},
    {304, u"Paper Jam"},
    {305, u"Scanner Cover Open"},
    {306, u"Scanner Out of Paper"},
    {307, u"Multifeed Detected"},
    {308, u"Job Separator"},
    {309, u"End of Job"},
    {310, u"Paper Too Thick"},
    {311, u"Paper Too Long"},
    {312, u"Image Buffer Overrun"},
    {313, u"No Ink"},
    {314, u"Skew Too Large"},
    {315, u"Scanner Paused by User"},
    {316, u"Image Buffer Underrun"},
    {317, u"Unknown Error"},
    {318, u"SCSI Parity Error"},
    {319, u"No Imprinter"},
    {320, u"Internal Error"},
    {321, u"ADF Failure"},
    {322, u"Imprinter Error"},
    {323, u"Lamp Failure"},
    {324, u"Feeder Failure"},
    {325, u"Motor Failure"},
    {326, u"Peripheral Mechanical Malfunction"},
    {327, u"Scanner Timeout"},
    {328, u"Scanner Feeder Timeout"},
    {329, u"Scanner Page Sensor Error"},
    {330, u"Optics Failure"},
    {331, u"Imprinter Failure"},
    {332, u"Command Timeout"},
    {333, u"CPU Failure"},
    {334, u"RAM Failure"},
    {335, u"ROM Failure"},
    {336, u"Hardware Failure"},
    {337, u"Scanner Misfeed Error"},
    {338, u"Invalid Manual Feed"},
    {339, u"Checksum Error"},
    {340, u"Flash Write Failure"},
    {341, u"Unknown or Bad Command"},
    {342, u"Invalid Setup (Not Capable of SelectedOperation)"},
    {343, u"Invalid Parameter"},
    {344, u"Invalid Sequence"},
    {345, u"Command / Data Overrun"},
    {346, u"Command / Data Underrun"},
    {347, u"Invalid Command"},
    {348, u"Invalid Parameter"},
    {349, u"Invalid Sequence"},
    {350, u"Invalid Page Size"},
    {351, u"Operation Not Supported"},
    {352, u"Power Reset"},
    {353, u"Power Reset"},
    {354, u"Scanner Stopped by User"},
    {355, u"Scan Aborted"},
    {356, u"No Communication With Device"},
    {357, u"Out Of Memory"},
    {358, u"Driver Generate Exception"},
};
static_assert(sizeof(ScannerStatusEnglishTexts) / sizeof(ScannerStatusEnglishTexts[0]) == 59);

}  // namespace Escape
