#include "tobrel_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "TobrelCtrlEx.h"
#include "qxn_file.h"
#include "sti/service.h"
#include "win32/modules.h"
#include "win32/registry.h"

namespace tobrel::test {

FlashRig::~FlashRig() = default;

bool FlashRig::RegisterComponent() {
  HMODULE module = LoadLibraryW(kTobrelModule);
  if (!module) return false;
  auto registerServer = win32::ProcAs<DllRegisterServerFunc>(GetProcAddress(module, "DllRegisterServer"));
  const bool ok = registerServer && SUCCEEDED(registerServer());
  FreeLibrary(module);
  return ok;
}

std::shared_ptr<emulator::Scanner> FlashRig::AddScanner(const std::u16string& subkey, const std::u16string& name,
                                                        const std::u16string& port, bool diagnostic, bool answers) {
  std::shared_ptr<emulator::Scanner> scanner;
  if (answers) {
    scanner = std::make_shared<emulator::Scanner>(emulator::QltScannerConfig());
    ports_.push_back(std::make_unique<emulator::ScopedEmulatorPort>(port, scanner));
  }
  sti::DeviceEntry entry;
  entry.subkey = subkey;
  entry.friendlyName = name;
  entry.usdClass = u"{7F9ED9BE-CB0E-4609-8D90-0EC6D8E3BB6B}";
  entry.portName = port;
  entry.matchingDeviceId = diagnostic ? u"usb\\vid_1c4f&pid_4700&mi_01" : u"usb\\vid_1c4f&pid_4700&mi_00";
  entry.description = name;
  EXPECT_EQ(sti::RegisterDevice(entry), S_OK);
  return scanner;
}

std::shared_ptr<emulator::Scanner> FlashRig::AddStandardScanner() {
  auto scanner = AddScanner(u"0000", u"Plexaris 4700", u"\\\\.\\Usbscan0");
  AddScanner(u"0001", u"Plexaris 4700 Diagnostics", u"\\\\.\\Usbscan1", true);
  return scanner;
}

void FlashRig::SetFault(const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kTobrelFaultKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

HRESULT EventSink::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__ITobrelCtrlExEvents) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  EXPECT_EQ(id, kFlashStatusEvent);
  if (id != kFlashStatusEvent || params == nullptr || params->cArgs != 3) return DISP_E_BADPARAMCOUNT;
  for (UINT i = 0; i < 3; ++i) EXPECT_EQ(params->rgvarg[i].vt, VT_I4);
  OnEvent(params->rgvarg[2].lVal, params->rgvarg[1].lVal, params->rgvarg[0].lVal);
  return S_OK;
}

std::string WriteFirmware(const std::string& path, uint8_t component, const std::string& version, size_t payload) {
  qxn::FirmwareImage image;
  image.component = component;
  image.version = version;
  image.payload.resize(payload);
  for (size_t i = 0; i < payload; ++i) image.payload[i] = static_cast<uint8_t>(i * 13 + 5);
  const std::vector<uint8_t> bytes = qxn::BuildFirmware(image);
  EXPECT_FALSE(bytes.empty());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

void SpoilByte(const std::string& path, long offset) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, offset, offset < 0 ? SEEK_END : SEEK_SET);
  const int c = std::fgetc(f);
  std::fseek(f, offset, offset < 0 ? SEEK_END : SEEK_SET);
  std::fputc(c ^ 0x5A, f);
  std::fclose(f);
}

}  // namespace tobrel::test
