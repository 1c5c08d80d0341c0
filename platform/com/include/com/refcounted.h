// The reference count of a hand-written COM object. An object derives from
// com::RefCounted<Object, Interface...> instead of from its interfaces: it gets AddRef and
// Release for every interface, starts with one reference and is deleted with its last one.
#pragma once

#include <atomic>

#include "win32/types.h"

namespace com {

template <class Object, class... Interfaces>
class RefCounted : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete static_cast<Object*>(this);
    return left;
  }

 protected:
  RefCounted() = default;
  ~RefCounted() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace com
