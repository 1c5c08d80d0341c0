// Interfaces handed to another thread through a stream.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "com/combase.h"
#include "com/refcounted.h"
#include "com/stream.h"

namespace {

constexpr IID kIidCounter = com::Guid("{5B7E3B1C-8E51-4B7A-9F0B-2C4F8E6D1A01}");

struct ICounter : IUnknown {
  virtual ULONG References() = 0;
};

class Counter final : public com::RefCounted<Counter, ICounter> {
 public:
  explicit Counter(std::atomic<int>* alive) : alive_(alive) { ++*alive_; }
  ~Counter() { --*alive_; }
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    if (iid == IID_IUnknown || iid == kIidCounter) {
      *object = static_cast<ICounter*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG References() override {
    AddRef();
    return Release();
  }

 private:
  std::atomic<int>* alive_;
};

TEST(Marshalling, HandsAnInterfaceToAThreadThatInitialisedCom) {
  std::atomic<int> alive{0};
  auto* counter = new Counter(&alive);
  IStream* stream = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(kIidCounter, counter, &stream), S_OK);
  EXPECT_EQ(counter->References(), 2u);  // the stream holds one
  HRESULT got = E_FAIL;
  ICounter* other = nullptr;
  std::thread worker([&] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    got = CoGetInterfaceAndReleaseStream(stream, kIidCounter, reinterpret_cast<void**>(&other));
    CoUninitialize();
  });
  worker.join();
  ASSERT_EQ(got, S_OK);
  EXPECT_EQ(other, static_cast<ICounter*>(counter));
  EXPECT_EQ(counter->References(), 2u);  // the stream's reference became the receiver's
  other->Release();
  counter->Release();
  EXPECT_EQ(alive.load(), 0);
}

TEST(Marshalling, RefusesAThreadWithoutComAndDropsTheStreamsReference) {
  std::atomic<int> alive{0};
  auto* counter = new Counter(&alive);
  IStream* stream = nullptr;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(kIidCounter, counter, &stream), S_OK);
  HRESULT got = S_OK;
  void* other = reinterpret_cast<void*>(1);
  std::thread worker([&] { got = CoGetInterfaceAndReleaseStream(stream, kIidCounter, &other); });
  worker.join();
  EXPECT_EQ(got, CO_E_NOTINITIALIZED);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(counter->References(), 1u);
  counter->Release();
  EXPECT_EQ(alive.load(), 0);
}

TEST(Marshalling, RefusesWhatTheObjectDoesNotOfferAndBadArguments) {
  std::atomic<int> alive{0};
  auto* counter = new Counter(&alive);
  IStream* stream = nullptr;
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IStream, counter, &stream), E_NOINTERFACE);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(kIidCounter, nullptr, &stream), E_INVALIDARG);
  EXPECT_EQ(CoMarshalInterThreadInterfaceInStream(kIidCounter, counter, nullptr), E_INVALIDARG);
  // A stream that holds no interface.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  void* other = nullptr;
  EXPECT_EQ(CoGetInterfaceAndReleaseStream(stream, kIidCounter, &other), E_INVALIDARG);
  EXPECT_EQ(counter->References(), 1u);
  counter->Release();
  EXPECT_EQ(alive.load(), 0);
}

}  // namespace
