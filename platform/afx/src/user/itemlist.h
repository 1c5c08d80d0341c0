// The items of a list box or a combo box's list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal.h"

namespace afx::detail {

struct ListItem {
  std::string text;
  LPARAM data = 0;
  bool selected = false;
};

class ItemList {
 public:
  std::vector<ListItem> items;

  int Count() const { return static_cast<int>(items.size()); }
  bool Valid(INT_PTR index) const { return index >= 0 && index < static_cast<INT_PTR>(items.size()); }

  // Adds at the end, or at its place in case-insensitive order.
  int Add(std::string text, LPARAM data, bool sorted) {
    size_t at = items.size();
    if (sorted) {
      at = 0;
      while (at < items.size() && CompareNoCase(items[at].text, text) <= 0) ++at;
    }
    items.insert(items.begin() + static_cast<ptrdiff_t>(at), ListItem{std::move(text), data, false});
    return static_cast<int>(at);
  }

  // -1 appends; an index past the end fails with -1.
  int Insert(INT_PTR index, std::string text, LPARAM data) {
    if (index < 0) index = static_cast<INT_PTR>(items.size());
    if (index > static_cast<INT_PTR>(items.size())) return -1;
    items.insert(items.begin() + index, ListItem{std::move(text), data, false});
    return static_cast<int>(index);
  }

  // The first item after `start` (-1: from the top), wrapping, whose text begins with `prefix`
  // (or equals it when `exact`), compared without regard to case.
  int Find(INT_PTR start, std::string_view text, bool exact) const {
    const size_t n = items.size();
    if (n == 0) return -1;
    size_t first = (start < 0 || start >= static_cast<INT_PTR>(n)) ? 0 : static_cast<size_t>(start) + 1;
    for (size_t k = 0; k < n; ++k) {
      const std::string& t = items[(first + k) % n].text;
      bool match = exact ? EqualNoCase(t, text)
                         : t.size() >= text.size() && CompareNoCase(std::string_view(t).substr(0, text.size()), text) == 0;
      if (match) return static_cast<int>((first + k) % n);
    }
    return -1;
  }

  // Copies an item's text into a buffer the caller made large enough; the result is its length.
  LRESULT CopyTo(INT_PTR index, LPARAM buffer) const {
    if (!Valid(index)) return -1;
    const std::string& t = items[static_cast<size_t>(index)].text;
    if (buffer != 0) {
      char* out = reinterpret_cast<char*>(buffer);
      t.copy(out, t.size());
      out[t.size()] = 0;
    }
    return static_cast<LRESULT>(t.size());
  }
};

}  // namespace afx::detail
