// The WIA service as a host program or a test drives it: it loads a device's driver, mirrors the
// driver's item tree in items that carry the properties, writes properties as an application
// does (with the driver's validation and a roll-back on failure), locks the device and runs
// transfers of either WIA generation. The driver reaches the service through the wias*
// functions of the in-process module "wiaservc.dll", registered by the first device opened
// (or by RegisterServiceModule).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sti/sti.h"
#include "wia/minidrv.h"
#include "wia/types.h"
#include "win32/system.h"

namespace wia {

// WIA 2.0 runs on systems whose major version is above 5 (stream transfers), WIA 1.0 below
// (callback and file transfers).
enum class Generation { Wia1, Wia2 };
inline Generation GenerationOfSystem() { return win32::GetOsVersion().major > 5 ? Generation::Wia2 : Generation::Wia1; }

// Makes the service functions available to drivers as the module "wiaservc.dll".
void RegisterServiceModule();

// Events the drivers queued with wiasQueueEvent, oldest first.
struct QueuedEvent {
  std::u16string deviceId;
  GUID event;
  std::u16string fullItemName;
};
std::vector<QueuedEvent> QueuedEvents();
void ClearQueuedEvents();

class Device;

// The valid values of a property as the service holds them.
struct PropertyAttributes {
  ULONG access = 0;
  VARTYPE vt = VT_EMPTY;
  LONG min = 0, nominal = 0, max = 0, step = 0;  // range; nominal also of lists and flags
  std::vector<LONG> list;
  std::vector<GUID> guids;
  GUID nominalGuid{};
  LONG validBits = 0;
};

// An item of the device as an application sees it; its context is what the driver gets as
// pWiasContext.
class Item {
 public:
  BYTE* Context();
  IWiaDrvItem* DriverItem() const;
  std::u16string Name() const;
  std::u16string FullName() const;
  LONG Flags() const;
  Item* Parent() const;
  std::vector<Item*> Children() const;

  // What the application reads: the driver's drvReadItemProperties, then the service's value.
  bool Has(PROPID id) const;
  std::vector<PROPID> PropertyIds() const;
  std::u16string PropertyName(PROPID id) const;
  HRESULT Read(PROPID id, PROPVARIANT* value);
  HRESULT ReadLong(PROPID id, LONG* value);
  HRESULT ReadString(PROPID id, std::u16string* value);
  HRESULT ReadGuid(PROPID id, GUID* value);
  HRESULT Attributes(PROPID id, PropertyAttributes* attributes) const;

  // What the application writes: every property must exist (E_INVALIDARG) and be writable
  // (E_ACCESSDENIED) and keep its type (E_INVALIDARG); the driver then validates the change. A
  // validation that fails restores every value of the item and returns the driver's result.
  HRESULT Write(ULONG count, const PROPSPEC* specs, const PROPVARIANT* values);
  HRESULT WriteLong(PROPID id, LONG value);
  HRESULT WriteGuid(PROPID id, const GUID& value);

  // The service's own record of the item.
  struct State;
  explicit Item(std::unique_ptr<State> state);
  ~Item();
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Where the pages of a transfer go as they arrive, instead of into TransferResult::pages: the
// application writes each page out while the driver delivers it and holds none of them.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // WIA 2.0: the stream the driver writes the next page into, with a reference for the service.
  virtual HRESULT OpenPage(IStream** stream) = 0;
  // WIA 1.0 callback media: bytes of the current page's memory bitmap at `offset`.
  virtual HRESULT PageData(LONG offset, const BYTE* bytes, LONG length) = 0;
  // The current page is complete: the service's end of page (WIA 1.0), or the driver asking for
  // the next stream or the transfer ending (WIA 2.0).
  virtual void PageEnd() = 0;
};

// How a transfer runs and how the application side answers.
struct TransferOptions {
  Generation generation = GenerationOfSystem();
  // WIA 1.0: the media type (0: the item's WIA_IPA_TYMED), the callback buffer the service
  // allocates (0: the item's WIA_IPA_BUFFER_SIZE) or none (the driver allocates its own), and the
  // file of a file transfer (a Windows or host path).
  LONG tymed = 0;
  LONG bufferSize = 0;
  bool serviceAllocatesBuffer = true;
  std::u16string file;
  // The application cancels: WIA 1.0 answers S_FALSE to this data callback (counted from 1),
  // WIA 2.0 to this stream request; 0 never.
  int cancelAtCallback = 0;
  int cancelAtStream = 0;
  // WIA 2.0: stream requests (counted from 1) answered with WIA_STATUS_SKIP_ITEM.
  std::vector<int> skipStreams;
  // WIA 2.0: the answer to SendMessage.
  HRESULT messageAnswer = S_OK;
  // Pages to the application as they arrive (WIA 2.0 and WIA 1.0 callback media); null keeps them
  // in the result. With a sink the result records no callbacks or messages either, so that a
  // transfer's memory does not grow with its length.
  PageSink* sink = nullptr;
};

// One WIA 1.0 callback as the service received it.
struct CallbackRecord {
  LONG reason, status, percent, offset, length, reserved;
};

struct TransferResult {
  HRESULT result = S_OK;
  LONG deviceError = 0;
  // Every page: a memory bitmap (WIA 1.0 callback), the file's bytes (WIA 1.0 file), or the
  // stream's bytes (WIA 2.0). Streams that were requested but skipped are not pages.
  std::vector<std::vector<BYTE>> pages;
  std::vector<CallbackRecord> callbacks;             // WIA 1.0
  std::vector<WiaTransferParams> messages;           // WIA 2.0
  std::vector<std::u16string> streamRequests;        // WIA 2.0: the full item name of each request
  bool driverAllocatedBufferFreed = true;            // WIA 1.0: the context's buffer was cleared again
};

struct Capability {
  GUID guid;
  ULONG flags;
  std::u16string name, description, icon;
};

class Device {
 public:
  // Loads the driver of a still-image device (its internal name) through the Still Image
  // service, initialises its WIA side and builds the items with their properties.
  static HRESULT Open(const std::u16string& stiInternalName, std::unique_ptr<Device>* device);
  // The same for a driver object the caller made; `sti` (may be null) is what the driver locks.
  static HRESULT OpenDriver(IWiaMiniDrv* driver, IStiDevice* sti, const std::u16string& deviceId,
                            std::unique_ptr<Device>* device);
  // drvUnInitializeWia, then every item and the driver are released.
  ~Device();

  IWiaMiniDrv* Driver() const;
  Item* Root() const;
  Item* Find(const std::u16string& fullItemName) const;
  std::u16string DeviceId() const;
  std::u16string RootFullItemName() const;

  // The driver's drvLockWiaDevice / drvUnLockWiaDevice with the root item.
  HRESULT Lock(LONG* deviceError = nullptr);
  HRESULT Unlock(LONG* deviceError = nullptr);
  // Locks, lets the driver write the item's settings (drvWriteItemProperties), acquires
  // (drvAcquireItemData) and unlocks. A failed lock is the result.
  HRESULT Acquire(Item* item, const TransferOptions& options, TransferResult* result);
  // drvDeviceCommand under the lock, with the item's context.
  HRESULT Command(Item* item, const GUID& command, LONG* deviceError = nullptr);
  // The driver's events and commands (drvGetCapabilities with these flags) and formats, copied.
  HRESULT Capabilities(LONG flags, std::vector<Capability>* entries);
  HRESULT Formats(std::vector<WIA_FORMAT_INFO>* formats);

  struct State;
  explicit Device(std::unique_ptr<State> state);
  State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace wia
