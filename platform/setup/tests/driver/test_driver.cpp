// A driver image for the service control manager's tests: its device "PelmoTest" reads as the
// bytes "test".
#include <cstring>
#include <memory>

#include "setup/driver.h"
#include "win32/errors.h"

namespace {

class TestDevice : public win32::DeviceFile {
 public:
  BOOL Read(LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED) override {
    const DWORD n = size < 4 ? size : 4;
    std::memcpy(buffer, "test", n);
    if (read != nullptr) *read = n;
    return TRUE;
  }
  BOOL Write(LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) override { return Refuse(); }
  BOOL IoControl(DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED) override { return Refuse(); }
  BOOL Cancel() override { return TRUE; }

 private:
  static BOOL Refuse() {
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
};

std::shared_ptr<win32::DeviceFile> Open(DWORD, DWORD) { return std::make_shared<TestDevice>(); }

const setup::DriverImage kImage = {"PelmoTest", Open};

}  // namespace

extern "C" PELMO_EXPORT const setup::DriverImage* PelmoDriverEntry() { return &kImage; }
