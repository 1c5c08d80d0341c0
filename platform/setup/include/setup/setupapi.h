// SetupAPI: pre-installing a driver package's INF file into the Windows folder's "Inf" folder.
#pragma once

#include "win32/types.h"

#define SPOST_NONE 0u
#define SPOST_PATH 1u
#define SPOST_URL 2u
#define SP_COPY_NOOVERWRITE 0x0000008u
#define SP_COPY_OEMINF_CATALOG_ONLY 0x0040000u

// SetupAPI's own error numbers (with the customer bit), as GetLastError gives them.
#define APPLICATION_ERROR_MASK 0x20000000u
#define ERROR_SEVERITY_ERROR 0xC0000000u
#define ERROR_NO_SUCH_DEVINST (APPLICATION_ERROR_MASK | ERROR_SEVERITY_ERROR | 0x20Bu)
#define ERROR_NO_DRIVER_SELECTED (APPLICATION_ERROR_MASK | ERROR_SEVERITY_ERROR | 0x203u)

// Copies the INF to <Windows>\Inf\oem<N>.inf (the first free N; an INF already there with the
// same bytes keeps its name) and gives that path in the destination buffer. A missing source
// gives ERROR_FILE_NOT_FOUND, a buffer too small ERROR_INSUFFICIENT_BUFFER with the size needed.
BOOL SetupCopyOEMInfA(PCSTR sourceInf, PCSTR mediaLocation, DWORD mediaType, DWORD copyStyle, PSTR destination,
                      DWORD destinationSize, PDWORD requiredSize, PSTR* destinationFileName);
// Device information sets and their install parameters.
#include "setup/devinfo.h"
