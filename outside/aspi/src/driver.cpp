// The ASPI layer's kernel-mode driver as a driver image of the service control stand-in: started
// as a kernel driver service it creates its device, which answers the version control. The same
// source builds an older layer's driver under another device name (ASPI_DEVICE_NAME).
#include <memory>

#include "aspi/wnaspi32.h"
#include "setup/driver.h"
#include "win32/errors.h"
#include "win32/files.h"

#ifndef ASPI_DEVICE_NAME
#define ASPI_DEVICE_NAME "DaZuze32"
#endif

namespace {

BOOL Refuse() {
  SetLastError(ERROR_INVALID_FUNCTION);
  return FALSE;
}

class AspiDevice : public win32::DeviceFile {
 public:
  BOOL Read(LPVOID, DWORD, LPDWORD read, LPOVERLAPPED) override {
    if (read != nullptr) *read = 0;
    return Refuse();
  }
  BOOL Write(LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) override {
    if (written != nullptr) *written = 0;
    return Refuse();
  }
  BOOL IoControl(DWORD code, LPVOID, DWORD, LPVOID out, DWORD outSize, LPDWORD returned, LPOVERLAPPED) override {
    if (code != aspi::kIoctlDriverVersion) return Refuse();
    if (out == nullptr || outSize < sizeof(DWORD)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    const DWORD version = aspi::kDriverVersion;
    *static_cast<DWORD*>(out) = version;
    if (returned != nullptr) *returned = sizeof version;
    return TRUE;
  }
  BOOL Cancel() override { return TRUE; }
};

std::shared_ptr<win32::DeviceFile> OpenDevice(DWORD, DWORD) { return std::make_shared<AspiDevice>(); }

const setup::DriverImage kImage = {ASPI_DEVICE_NAME, OpenDevice};

}  // namespace

extern "C" PELMO_EXPORT const setup::DriverImage* PelmoDriverEntry() { return &kImage; }
