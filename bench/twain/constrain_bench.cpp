// Constraining an enumeration to a range: a list of 15,000 distinct values in no order, the
// resolutions a fuzzed application asked for, against sorting the same values as plain numbers in
// the same run. Prints the median of each and "ratio twain_constrain_range <ours/anchor>".
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "DataSource/CorvaneValues.h"

namespace {

using Corvane::CTWAINArray;
using Corvane::CTWAINEnumeration;
using Corvane::CTWAINOneValue;
using Corvane::CTWAINRange;

constexpr TW_UINT32 kValues = 15000;
constexpr int kRounds = 15;

std::vector<TW_UINT32> Values() {
  std::vector<TW_UINT32> v(kValues);
  for (TW_UINT32 i = 0; i < kValues; ++i) v[i] = (i * 7919) % kValues;
  return v;
}

template <class F>
double MedianMs(F run) {
  std::vector<double> ms;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main() {
  const std::vector<TW_UINT32> values = Values();
  CTWAINArray allowed;
  for (TW_UINT32 v : values) allowed.Add(CTWAINOneValue(v, TWTY_UINT16));
  CTWAINRange request;
  request.Set(CTWAINOneValue(0u, TWTY_UINT16), CTWAINOneValue(kValues - 1, TWTY_UINT16), CTWAINOneValue(1u, TWTY_UINT16),
              CTWAINOneValue(7u, TWTY_UINT16), CTWAINOneValue(3u, TWTY_UINT16));
  size_t kept = 0;
  const double ours = MedianMs([&] {
    CTWAINEnumeration e;
    e.AddValue(CTWAINOneValue(1u, TWTY_UINT16), true, true);
    e.ConstrainToRange(request, allowed);
    kept = e.GetSize();
  });
  size_t sorted = 0;
  const double anchor = MedianMs([&] {
    std::vector<int64_t> plain(values.begin(), values.end());
    std::sort(plain.begin(), plain.end());
    plain.erase(std::unique(plain.begin(), plain.end()), plain.end());
    sorted = plain.size();
  });
  std::printf("constrain %u values to a range: %.3f ms (%zu kept); sorting them: %.3f ms (%zu)\n", kValues, ours, kept,
              anchor, sorted);
  std::printf("ratio twain_constrain_range %.2f\n", anchor > 0 ? ours / anchor : 0.0);
  return kept == kValues ? 0 : 1;
}
