// stidriver_test_client SUBKEY
// A still-image client of its own process: it opens the device of the still-image class key's
// subkey SUBKEY (in the system root of $PELMO_SYSTEM_ROOT), locks it and prints "lock XXXXXXXX"
// with the result. Then, for each line on its input: "unlock" unlocks it ("unlock XXXXXXXX"),
// "lock" locks it again; at the end of its input it releases the device and ends.
#include <cstdio>
#include <iostream>
#include <string>

#include "sti/service.h"
#include "sti/sti.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: stidriver_test_client SUBKEY\n");
    return 2;
  }
  std::u16string subkey;
  for (const char* p = argv[1]; *p; ++p) subkey += static_cast<char16_t>(*p);
  IStillImageW* sti = nullptr;
  if (FAILED(StiCreateInstanceW(nullptr, STI_VERSION, &sti, nullptr))) return 1;
  std::u16string name = sti::InternalName(subkey);
  IStiDevice* device = nullptr;
  HRESULT hr = sti->CreateDevice(name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr);
  if (FAILED(hr)) {
    std::printf("create %08X\n", static_cast<unsigned>(hr));
    sti->Release();
    return 1;
  }
  std::printf("lock %08X\n", static_cast<unsigned>(device->LockDevice(10000)));
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line == "unlock") std::printf("unlock %08X\n", static_cast<unsigned>(device->UnLockDevice()));
    if (line == "lock") std::printf("lock %08X\n", static_cast<unsigned>(device->LockDevice(10000)));
    std::fflush(stdout);
  }
  device->Release();
  sti->Release();
  return 0;
}
