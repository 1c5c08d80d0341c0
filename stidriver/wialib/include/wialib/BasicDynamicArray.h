// A growable array of plain records, grown in steps of ten elements.
#pragma once

#include <cstring>
#include <type_traits>

#include "win32/types.h"
#include "wialib/Allocation.h"

template <class T>
class CBasicDynamicArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

 public:
  CBasicDynamicArray() = default;
  CBasicDynamicArray(const CBasicDynamicArray&) = delete;
  CBasicDynamicArray& operator=(const CBasicDynamicArray&) = delete;
  virtual ~CBasicDynamicArray() { Clear(); }

  // Frees the elements; count and capacity become 0.
  void Clear() {
    wialib::detail::Free(m_Items);
    m_Items = nullptr;
    m_Count = 0;
    m_Capacity = 0;
  }

  // Room for n elements: the capacity grows by whole steps; a failed allocation keeps the old
  // array and capacity.
  bool Reserve(INT n) {
    if (n <= m_Capacity) return true;
    if (n < 0) return false;
    // Whole steps up to n, counted without a loop.
    int64_t steps = (static_cast<int64_t>(n) - m_Capacity + m_GrowStep - 1) / m_GrowStep;
    int64_t capacity = m_Capacity + steps * m_GrowStep;
    if (capacity > INT32_MAX || static_cast<uint64_t>(capacity) > SIZE_MAX / sizeof(T)) return false;
    auto* fresh = static_cast<T*>(wialib::detail::Allocate(static_cast<size_t>(capacity) * sizeof(T)));
    if (!fresh) return false;
    if (m_Count) std::memcpy(static_cast<void*>(fresh), m_Items, static_cast<size_t>(m_Count) * sizeof(T));
    wialib::detail::Free(m_Items);
    m_Items = fresh;
    m_Capacity = static_cast<INT>(capacity);
    return true;
  }

  // Stores the element at the end; false (and nothing stored) when the array cannot grow.
  bool Append(const T& item) {
    if (!Reserve(m_Count + 1)) return false;
    m_Items[m_Count++] = item;
    return true;
  }

  // Removes one element and keeps the order of the others; an index out of range, or an
  // allocation that fails, changes nothing.
  void RemoveAt(INT index) {
    if (index < 0 || index >= m_Count) return;
    auto* fresh = static_cast<T*>(wialib::detail::Allocate(static_cast<size_t>(m_Capacity) * sizeof(T)));
    if (!fresh) return;
    std::memcpy(static_cast<void*>(fresh), m_Items, static_cast<size_t>(index) * sizeof(T));
    std::memcpy(static_cast<void*>(fresh + index), m_Items + index + 1,
                static_cast<size_t>(m_Count - index - 1) * sizeof(T));
    wialib::detail::Free(m_Items);
    m_Items = fresh;
    --m_Count;
  }

  INT Count() const { return m_Count; }
  INT Capacity() const { return m_Capacity; }
  T* Items() { return m_Items; }
  const T* Items() const { return m_Items; }
  T& operator[](INT index) { return m_Items[index]; }
  const T& operator[](INT index) const { return m_Items[index]; }

 protected:
  INT m_Count = 0;
  INT m_Capacity = 0;
  INT m_GrowStep = 10;
  T* m_Items = nullptr;
};
