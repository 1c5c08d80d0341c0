// TW_CAPABILITY containers: the four layouts byte for byte, encode and decode for every item
// type, and the refusal of containers that do not fit the memory they came in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "DataSource/CorvaneMemory.h"
#include "DataSource/CorvaneValues.h"
#include "fake_dsm.h"
#include "win32/memory.h"
#include "win32/root.h"

using namespace Corvane;
using pelmo::test::FakeDSM;

namespace {

class Encoding : public ::testing::Test {
 protected:
  void SetUp() override {
    entry_ = dsm_.EntryPoint();
    SetEntryPoint(&entry_);
  }
  // The bytes of a handle the source wrote; the handle is freed.
  std::vector<BYTE> Bytes(TW_HANDLE handle) {
    std::vector<BYTE> bytes(dsm_.SizeOf(handle));
    std::memcpy(bytes.data(), DSMLock(handle), bytes.size());
    DSMUnlock(handle);
    dsm_.Free(handle);
    return bytes;
  }
  // A handle of the application's holding these bytes.
  TW_HANDLE Handle(const std::vector<BYTE>& bytes) {
    TW_HANDLE handle = DSMAlloc(static_cast<TW_UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(DSMLock(handle), bytes.data(), bytes.size());
    DSMUnlock(handle);
    handles_.push_back(handle);
    return handle;
  }
  CTWAINContainer Read(const std::vector<BYTE>& bytes, TW_UINT16 kind) {
    CTWAINContainer container;
    container.FromTWAINHandle(Handle(bytes), kind);
    return container;
  }
  void TearDown() override {
    for (TW_HANDLE h : handles_) dsm_.Free(h);
  }

  win32::ScopedSystemRoot root_;
  FakeDSM dsm_;
  TW_ENTRYPOINT entry_{};
  std::vector<TW_HANDLE> handles_;
};

std::vector<BYTE> Le(std::initializer_list<std::pair<uint32_t, int>> fields) {
  std::vector<BYTE> bytes;
  for (auto [value, width] : fields)
    for (int i = 0; i < width; ++i) bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
  return bytes;
}

// One sample item of every type the containers carry.
std::vector<CTWAINOneValue> Samples() {
  TW_FRAME frame;
  MakeFrame(frame, 0.5f, 1, 8.5f, 11);
  return {CTWAINOneValue(0xFEu, TWTY_INT8),         CTWAINOneValue(0xFFFEu, TWTY_INT16),
          CTWAINOneValue(0xFFFFFFFEu, TWTY_INT32),  CTWAINOneValue(200u, TWTY_UINT8),
          CTWAINOneValue(60000u, TWTY_UINT16),      CTWAINOneValue(4000000000u, TWTY_UINT32),
          CTWAINOneValue(1u, TWTY_BOOL),            CTWAINOneValue(-2.25f),
          CTWAINOneValue(frame),                    CTWAINOneValue(std::string("short"), TWTY_STR32),
          CTWAINOneValue(std::string(64, 'm'), TWTY_STR64), CTWAINOneValue(std::string("one two"), TWTY_STR128),
          CTWAINOneValue(std::string(255, 'L'), TWTY_STR255)};
}

TEST_F(Encoding, EveryItemTypeRoundTripsInEveryListKind) {
  for (const CTWAINOneValue& item : Samples()) {
    SCOPED_TRACE(item.GetItemType());
    CTWAINOneValue other;  // a second, different value of the same type
    if (item.GetItemType() >= TWTY_FRAME) {
      TW_FRAME frame;
      MakeFrame(frame, 2, 2, 3, 3);
      other = item.GetItemType() == TWTY_FRAME ? CTWAINOneValue(frame) : CTWAINOneValue(std::string("x"), item.GetItemType());
    } else {
      other = CTWAINOneValue::FromInteger(item.GetInteger() - 1, item.GetItemType());
    }
    // One value.
    CTWAINContainer one(item);
    CTWAINContainer back;
    TW_HANDLE handle = one.ToTWAINHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(dsm_.SizeOf(handle), 2 + (item.GetItemType() >= TWTY_FRAME ? GetItemSize(item.GetItemType()) : 4));
    back.FromTWAINHandle(handle, TWON_ONEVALUE);
    dsm_.Free(handle);
    EXPECT_TRUE(back.GetOneValue() == item);
    // Array and enumeration of two items.
    CTWAINEnumeration list;
    list.AddValue(item);
    list.AddValue(other, true, false);
    for (TW_UINT16 kind : {TWON_ARRAY, TWON_ENUMERATION}) {
      CTWAINContainer many = kind == TWON_ARRAY ? CTWAINContainer(list.GetArray()) : CTWAINContainer(list);
      handle = many.ToTWAINHandle();
      ASSERT_NE(handle, nullptr);
      EXPECT_EQ(dsm_.SizeOf(handle), (kind == TWON_ARRAY ? 8u : 16u) + 2 * GetItemSize(item.GetItemType()));
      back.FromTWAINHandle(handle, kind);
      dsm_.Free(handle);
      ASSERT_EQ(back.GetArray().GetSize(), 2u);
      EXPECT_TRUE(back.GetArray().GetAt(0) == item);
      EXPECT_TRUE(back.GetArray().GetAt(1) == other);
      if (kind == TWON_ENUMERATION) {
        EXPECT_EQ(back.GetEnumeration().GetCurrentIndex(), 1u);
      }
    }
    // Ranges carry the numeric types.
    if (item.GetItemType() <= TWTY_FIX32) {
      CTWAINRange range;
      range.Set(other, item, CTWAINOneValue::FromInteger(1, item.GetItemType()), item, other);
      handle = CTWAINContainer(range).ToTWAINHandle();
      EXPECT_EQ(dsm_.SizeOf(handle), 22u);
      back.FromTWAINHandle(handle, TWON_RANGE);
      dsm_.Free(handle);
      EXPECT_EQ(back.GetRange().GetItemType(), item.GetItemType());
      EXPECT_TRUE(back.GetRange().GetMaxValue() == item);
      EXPECT_TRUE(back.GetRange().GetDefaultValue() == other);
    }
  }
}

TEST_F(Encoding, LayoutsByteForByte) {
  EXPECT_EQ(Bytes(CTWAINContainer(CTWAINOneValue(300u, TWTY_UINT16)).ToTWAINHandle()),
            (std::vector<BYTE>{0x04, 0x00, 0x2C, 0x01, 0x00, 0x00}));
  CTWAINArray three;
  for (TW_UINT32 v : {1u, 2u, 0x1234u}) three.Add(CTWAINOneValue(v, TWTY_UINT16));
  EXPECT_EQ(Bytes(CTWAINContainer(three).ToTWAINHandle()),
            (std::vector<BYTE>{4, 0, 3, 0, 0, 0, 1, 0, 2, 0, 0x34, 0x12, 0, 0}));
  CTWAINEnumeration two;
  two.AddValue(CTWAINOneValue(1.5f));
  two.AddValue(CTWAINOneValue(2.0f), true, false);
  EXPECT_EQ(Bytes(CTWAINContainer(two).ToTWAINHandle()),
            (std::vector<BYTE>{7, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x80, 2, 0, 0, 0, 0, 0}));
  CTWAINRange range;
  range.Set(CTWAINOneValue(1u, TWTY_UINT32), CTWAINOneValue(9u, TWTY_UINT32), CTWAINOneValue(2u, TWTY_UINT32),
            CTWAINOneValue(3u, TWTY_UINT32), CTWAINOneValue(5u, TWTY_UINT32));
  EXPECT_EQ(Bytes(CTWAINContainer(range).ToTWAINHandle()),
            Le({{5, 2}, {1, 4}, {9, 4}, {2, 4}, {5, 4}, {3, 4}}));
  // A mixed list is written in the layout of its first item.
  CTWAINArray mixed;
  mixed.Add(CTWAINOneValue(7u, TWTY_UINT16));
  mixed.Add(CTWAINOneValue(3.5f));
  EXPECT_EQ(Bytes(CTWAINContainer(mixed).ToTWAINHandle()), (std::vector<BYTE>{4, 0, 2, 0, 0, 0, 7, 0, 3, 0, 0, 0}));
  // An empty list says TWTY_UINT16 and no items.
  EXPECT_EQ(Bytes(CTWAINContainer(CTWAINArray()).ToTWAINHandle()), (std::vector<BYTE>{4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Encoding, ReadingDropsDuplicatesButKeepsFrames) {
  CTWAINContainer list = Read(Le({{4, 2}, {4, 4}, {1, 2}, {2, 2}, {1, 2}, {3, 2}}), TWON_ARRAY);
  ASSERT_EQ(list.GetArray().GetSize(), 3u);
  EXPECT_EQ(list.GetArray().GetAt(2).GetValue(), 3u);
  std::vector<BYTE> frames = Le({{8, 2}, {4, 4}});
  for (int i = 0; i < 4; ++i) {
    auto frame = Le({{0, 4}, {0, 4}, {8, 2}, {0, 2}, {11, 2}, {0, 2}});
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(Read(frames, TWON_ARRAY).GetArray().GetSize(), 4u);
  // 1- and 2-byte items come in without sign; the integer view restores it.
  CTWAINContainer signedItems = Read(Le({{0, 2}, {1, 4}, {0xFF, 1}}), TWON_ARRAY);
  EXPECT_EQ(signedItems.GetArray().GetAt(0).GetValue(), 0xFFu);
  EXPECT_EQ(signedItems.GetArray().GetAt(0).GetInteger(), -1);
}

// A list of 15,000 distinct values, each sent twice, reads back as the values once in their first
// order (equal items once cost a comparison with every earlier item: 10^8 for such a list).
TEST_F(Encoding, LargeListsKeepTheFirstOfEachValueInOrder) {
  constexpr uint32_t kDistinct = 15000;
  auto valueAt = [](uint32_t i) { return (i * 7919u) % 100003u; };  // distinct, not sorted
  for (TW_UINT16 kind : {TW_UINT16{TWON_ARRAY}, TW_UINT16{TWON_ENUMERATION}}) {
    SCOPED_TRACE(kind);
    std::vector<BYTE> bytes = kind == TWON_ARRAY ? Le({{TWTY_UINT32, 2}, {2 * kDistinct, 4}})
                                                 : Le({{TWTY_UINT32, 2}, {2 * kDistinct, 4}, {1, 4}, {2, 4}});
    for (uint32_t round = 0; round < 2; ++round)
      for (uint32_t i = 0; i < kDistinct; ++i) {
        auto item = Le({{valueAt(round ? kDistinct - 1 - i : i), 4}});
        bytes.insert(bytes.end(), item.begin(), item.end());
      }
    CTWAINArray read = Read(bytes, kind).GetArray();
    ASSERT_EQ(read.GetSize(), kDistinct);
    for (uint32_t i = 0; i < kDistinct; ++i) ASSERT_EQ(read.GetAt(i).GetValue(), valueAt(i)) << i;
  }
  // Equality as each type defines it: 8- and 16-bit items by their low bits, booleans by being
  // non-zero, FIX32 by value, texts by their text within the field.
  struct Case {
    TW_UINT16 type;
    std::vector<BYTE> items;
    std::vector<uint32_t> kept;  // indexes of the items kept
  };
  const Case cases[] = {
      {TWTY_UINT8, {5, 6, 5, 7, 6}, {0, 1, 3}},
      {TWTY_UINT16, Le({{0x0102, 2}, {0x0201, 2}, {0x0102, 2}}), {0, 1}},
      {TWTY_BOOL, Le({{0, 2}, {1, 2}, {0x8000, 2}, {0, 2}}), {0, 1}},
      // 4096 + 1/65536 is 4096 as a float.
      {TWTY_FIX32,
       Le({{0x00000001, 4}, {0x80000001, 4}, {0x00000001, 4}, {0x00000002, 4}, {0x00001000, 4}, {0x00011000, 4}}),
       {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const uint32_t count = static_cast<uint32_t>(c.items.size() / GetItemSize(c.type));
    std::vector<BYTE> bytes = Le({{c.type, 2}, {count, 4}});
    bytes.insert(bytes.end(), c.items.begin(), c.items.end());
    CTWAINArray read = Read(bytes, TWON_ARRAY).GetArray();
    ASSERT_EQ(read.GetSize(), c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) {
      CTWAINOneValue expected =
          CTWAINOneValue::ReadItem(c.items.data() + c.kept[i] * GetItemSize(c.type), c.type);
      EXPECT_EQ(read.GetAt(static_cast<TW_UINT32>(i)), expected) << i;
    }
  }
  std::vector<BYTE> texts = Le({{TWTY_STR32, 2}, {3, 4}});
  for (const char* text : {"abc", "abd", "abc"}) {
    std::vector<BYTE> field(34, 0);
    std::memcpy(field.data(), text, 3);
    texts.insert(texts.end(), field.begin(), field.end());
  }
  CTWAINArray read = Read(texts, TWON_ARRAY).GetArray();
  ASSERT_EQ(read.GetSize(), 2u);
  EXPECT_EQ(read.GetAt(1).GetString(), "abd");
}

TEST_F(Encoding, TextsAreReadWithinTheirField) {
  std::vector<BYTE> oneValue = Le({{TWTY_STR32, 2}});
  oneValue.insert(oneValue.end(), 34, 'A');  // no terminating NUL: 34 bytes read, cut to 32
  EXPECT_EQ(Read(oneValue, TWON_ONEVALUE).GetOneValue().GetString(), std::string(32, 'A'));
  std::vector<BYTE> array = Le({{TWTY_STR32, 2}, {2, 4}});
  array.insert(array.end(), 34, 'B');
  std::vector<BYTE> second(34, 0);
  second[0] = 'c';
  array.insert(array.end(), second.begin(), second.end());
  CTWAINArray read = Read(array, TWON_ARRAY).GetArray();
  ASSERT_EQ(read.GetSize(), 2u);
  EXPECT_EQ(read.GetAt(1).GetString(), "c");
}

TEST_F(Encoding, MalformedContainersAreRefused) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    TW_UINT16 kind;
  } cases[] = {
      {"more items than the handle holds", Le({{4, 2}, {1000, 4}, {1, 2}}), TWON_ARRAY},
      {"item count near 2^32", Le({{4, 2}, {0xFFFFFFFF, 4}, {1, 2}, {2, 2}}), TWON_ARRAY},
      {"enumeration past its handle", Le({{4, 2}, {3, 4}, {0, 4}, {0, 4}, {1, 2}}), TWON_ENUMERATION},
      {"current index past the list", Le({{4, 2}, {2, 4}, {2, 4}, {0, 4}, {1, 2}, {2, 2}}), TWON_ENUMERATION},
      {"default index past the list", Le({{4, 2}, {2, 4}, {0, 4}, {7, 4}, {1, 2}, {2, 2}}), TWON_ENUMERATION},
      {"index past the list once duplicates are dropped",
       Le({{4, 2}, {3, 4}, {2, 4}, {0, 4}, {3, 2}, {3, 2}, {5, 2}}), TWON_ENUMERATION},
      {"array header cut short", Le({{4, 2}, {1, 2}}), TWON_ARRAY},
      {"one value cut short", Le({{4, 2}, {1, 2}}), TWON_ONEVALUE},
      {"frame cut short", Le({{8, 2}, {0, 4}, {0, 4}}), TWON_ONEVALUE},
      {"range cut short", Le({{7, 2}, {0, 4}, {0, 4}}), TWON_RANGE},
      {"item type above TWTY_STR255", Le({{13, 2}, {1, 4}, {0, 4}}), TWON_ARRAY},
      {"enumeration item type above TWTY_STR255", Le({{15, 2}, {1, 4}, {0, 4}, {0, 4}, {0, 4}}), TWON_ENUMERATION},
      {"kind outside 3 to 6", Le({{4, 2}, {1, 4}}), 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTWAINContainer container(CTWAINOneValue(9u, TWTY_UINT16));
    EXPECT_THROW(container.FromTWAINHandle(Handle(c.bytes), c.kind), CTWAINException);
    EXPECT_EQ(container.GetKind(), TWON_ONEVALUE);  // unchanged
    EXPECT_EQ(container.GetOneValue().GetValue(), 9u);
  }
  // An empty list of an unknown type is harmless.
  EXPECT_EQ(Read(Le({{99, 2}, {0, 4}}), TWON_ARRAY).GetArray().GetSize(), 0u);
  CTWAINContainer container;
  EXPECT_THROW(container.FromTWAINHandle(nullptr, TWON_ONEVALUE), CTWAINContainerException);
  int notAHandle = 0;
  EXPECT_THROW(container.FromTWAINHandle(&notAHandle, TWON_ONEVALUE), CTWAINContainerException);
  EXPECT_EQ(dsm_.Errors().size(), 0u);
}

TEST_F(Encoding, WritingFailures) {
  EXPECT_THROW(CTWAINContainer().ToTWAINHandle(), CTWAINContainerException);
  CTWAINArray handles;
  handles.Add(CTWAINOneValue(1u, TWTY_HANDLE));
  EXPECT_THROW(CTWAINContainer(handles).ToTWAINHandle(), CTWAINArrayException);
  CTWAINEnumeration wide;
  wide.AddValue(CTWAINOneValue(1u, TWTY_STR1024));
  EXPECT_THROW(CTWAINContainer(wide).ToTWAINHandle(), CTWAINEnumerationException);
  EXPECT_EQ(dsm_.LiveAllocations(), 0u);  // nothing left behind
  dsm_.FailNextAllocations(1);
  EXPECT_EQ(CTWAINContainer(CTWAINOneValue(1u, TWTY_UINT16)).ToTWAINHandle(), nullptr);
  CTWAINOneValue fromCapability;
  TW_CAPABILITY capability{ICAP_UNITS, TWON_ONEVALUE, Handle(Le({{4, 2}, {6, 4}}))};
  EXPECT_EQ(CTWAINContainer(capability).GetOneValue().GetValue(), 6u);
}

}  // namespace
