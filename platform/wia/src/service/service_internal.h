// The service's shared state: the lock, the driver items, the items and their registry.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "property_store.h"
#include "wia/minidrv.h"
#include "wia/service.h"

namespace wia::detail {

// One lock over every tree and property store of the process. It is never held while the
// service calls into a driver, so drivers may call the service functions from inside.
std::recursive_mutex& ServiceLock();
using Guard = std::lock_guard<std::recursive_mutex>;

// A driver item (wiasCreateDrvItem).
class DrvItem final : public IWiaDrvItem {
 public:
  DrvItem(LONG flags, std::u16string name, std::u16string fullName, IWiaMiniDrv* driver, size_t contextSize);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetItemFlags(LONG* flags) override;
  HRESULT GetDeviceSpecContext(BYTE** context) override;
  HRESULT GetFullItemName(BSTR* name) override;
  HRESULT GetItemName(BSTR* name) override;
  HRESULT AddItemToFolder(IWiaDrvItem* parent) override;
  HRESULT UnlinkItemTree(LONG reason) override;
  HRESULT RemoveItemFromFolder(LONG reason) override;
  HRESULT FindItemByName(LONG flags, BSTR fullItemName, IWiaDrvItem** item) override;
  HRESULT FindChildItemByName(BSTR itemName, IWiaDrvItem** item) override;
  HRESULT GetParentItem(IWiaDrvItem** parent) override;
  HRESULT GetFirstChildItem(IWiaDrvItem** child) override;
  HRESULT GetNextSiblingItem(IWiaDrvItem** sibling) override;

  LONG Flags() const { return flags_; }
  const std::u16string& Name() const { return name_; }
  const std::u16string& FullName() const { return fullName_; }
  // The children in the order they were added (the caller holds the service lock).
  const std::vector<DrvItem*>& ChildList() const { return children_; }
  // Our own driver items only; null for anything else.
  static DrvItem* From(IWiaDrvItem* item);

 private:
  ~DrvItem();
  void UnlinkLocked(LONG reason);

  std::atomic<ULONG> refs_{1};
  LONG flags_;
  std::u16string name_;
  std::u16string fullName_;
  IWiaMiniDrv* driver_;  // not counted: the driver owns its items, not the other way round
  std::vector<BYTE> context_;
  DrvItem* parent_ = nullptr;
  std::vector<DrvItem*> children_;  // each holds a reference
};

}  // namespace wia::detail

namespace wia {

struct Item::State {
  Device* device = nullptr;
  detail::DrvItem* drvItem = nullptr;  // holds a reference
  Item* parent = nullptr;
  std::vector<std::unique_ptr<Item>> children;
  detail::PropertyStore props;
  LONG flags = 0;
  std::u16string name;
  std::u16string fullName;
};

namespace detail {
// The item behind a context pointer, when it is a live one (caller holds the service lock).
Item* ItemFromContext(BYTE* context);
void RegisterItem(Item* item);
void UnregisterItem(Item* item);
Item* RootOf(Item* item);
}  // namespace detail

}  // namespace wia
