#include <algorithm>

#include "com/bstr.h"
#include "service_internal.h"

namespace wia::detail {

namespace {

// A private interface id answered only by our own driver items, so that a foreign object passed
// as a folder is refused instead of being taken for one of ours.
constexpr IID IID_ServiceDrvItem = com::Guid("{8B3C6F2E-1D47-4A9B-9E0C-5F6A7B8C9D0E}");

bool sameName(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

HRESULT giveOut(DrvItem* item, IWiaDrvItem** out) {
  *out = item;
  if (!item) return S_FALSE;
  item->AddRef();
  return S_OK;
}

DrvItem* findBelow(DrvItem* item, const std::u16string& fullName) {
  if (sameName(item->FullName(), fullName)) return item;
  for (DrvItem* child : item->ChildList())
    if (DrvItem* found = findBelow(child, fullName)) return found;
  return nullptr;
}

}  // namespace

std::recursive_mutex& ServiceLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;  // lives through static teardown
  return *lock;
}

DrvItem::DrvItem(LONG flags, std::u16string name, std::u16string fullName, IWiaMiniDrv* driver, size_t contextSize)
    : flags_(flags), name_(std::move(name)), fullName_(std::move(fullName)), driver_(driver), context_(contextSize, 0) {}

DrvItem::~DrvItem() {
  // The driver may have put its own allocations into the context; it frees them.
  if (!context_.empty() && driver_) {
    LONG error = 0;
    driver_->drvFreeDrvItemContext(0, context_.data(), &error);
  }
}

DrvItem* DrvItem::From(IWiaDrvItem* item) {
  if (!item) return nullptr;
  void* ours = nullptr;
  if (FAILED(item->QueryInterface(IID_ServiceDrvItem, &ours)) || !ours) return nullptr;
  auto* d = static_cast<DrvItem*>(static_cast<IWiaDrvItem*>(ours));
  d->Release();
  return d;
}

HRESULT DrvItem::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IWiaDrvItem || iid == IID_ServiceDrvItem) {
    *object = static_cast<IWiaDrvItem*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DrvItem::AddRef() { return ++refs_; }

ULONG DrvItem::Release() {
  ULONG n = --refs_;
  if (n == 0) {
    // The last reference: a linked item always has its folder's, so only the children remain.
    std::vector<DrvItem*> children;
    {
      std::lock_guard<std::recursive_mutex> g(ServiceLock());
      children.swap(children_);
      for (DrvItem* child : children) child->parent_ = nullptr;
    }
    for (DrvItem* child : children) child->Release();
    delete this;
  }
  return n;
}

HRESULT DrvItem::GetItemFlags(LONG* flags) {
  if (!flags) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  *flags = flags_;
  return S_OK;
}

HRESULT DrvItem::GetDeviceSpecContext(BYTE** context) {
  if (!context) return E_INVALIDARG;
  *context = context_.empty() ? nullptr : context_.data();
  return S_OK;
}

HRESULT DrvItem::GetFullItemName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = SysAllocString(fullName_.c_str());
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT DrvItem::GetItemName(BSTR* name) {
  if (!name) return E_INVALIDARG;
  *name = SysAllocString(name_.c_str());
  return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT DrvItem::AddItemToFolder(IWiaDrvItem* parentItem) {
  DrvItem* parent = From(parentItem);
  if (!parent || parent == this) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  if (!(parent->flags_ & WiaItemTypeFolder) || parent_) return E_INVALIDARG;
  for (DrvItem* p = parent; p; p = p->parent_)
    if (p == this) return E_INVALIDARG;  // a folder cannot go below itself
  AddRef();
  parent->children_.push_back(this);
  parent_ = parent;
  return S_OK;
}

void DrvItem::UnlinkLocked(LONG reason) {
  flags_ |= reason;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    // The folder's reference; the caller keeps this item alive while it works on it.
    --refs_;
  }
  std::vector<DrvItem*> children;
  children.swap(children_);
  for (DrvItem* child : children) {
    child->parent_ = nullptr;
    child->AddRef();  // held while its own children go
    child->UnlinkLocked(reason);
    child->Release();  // the folder's reference, then ours
    child->Release();
  }
}

HRESULT DrvItem::UnlinkItemTree(LONG reason) {
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  AddRef();
  UnlinkLocked(reason);
  Release();
  return S_OK;
}

HRESULT DrvItem::RemoveItemFromFolder(LONG reason) {
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  if (!parent_) return E_INVALIDARG;
  AddRef();
  flags_ |= reason;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_ = nullptr;
  --refs_;  // the folder's reference
  Release();
  return S_OK;
}

HRESULT DrvItem::FindItemByName(LONG, BSTR fullItemName, IWiaDrvItem** item) {
  if (!item) return E_INVALIDARG;
  *item = nullptr;
  if (!fullItemName) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  return giveOut(findBelow(this, fullItemName), item);
}

HRESULT DrvItem::FindChildItemByName(BSTR itemName, IWiaDrvItem** item) {
  if (!item) return E_INVALIDARG;
  *item = nullptr;
  if (!itemName) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  for (DrvItem* child : children_)
    if (sameName(child->name_, itemName)) return giveOut(child, item);
  return S_FALSE;
}

HRESULT DrvItem::GetParentItem(IWiaDrvItem** parent) {
  if (!parent) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  return giveOut(parent_, parent);
}

HRESULT DrvItem::GetFirstChildItem(IWiaDrvItem** child) {
  if (!child) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  return giveOut(children_.empty() ? nullptr : children_.front(), child);
}

HRESULT DrvItem::GetNextSiblingItem(IWiaDrvItem** sibling) {
  if (!sibling) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(ServiceLock());
  DrvItem* next = nullptr;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end() && ++it != siblings.end()) next = *it;
  }
  return giveOut(next, sibling);
}

}  // namespace wia::detail
