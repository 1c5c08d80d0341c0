// The synthetic microcode generator and the stream expander.
#include "emulator/ultrawide/microcode.h"

#include <cstdio>

namespace emulator::ultrawide {

namespace {

constexpr uint8_t kRunCode = 0xFF;
constexpr uint8_t kWordCode = 0xFE;
constexpr uint8_t kMaxRun = 0xFF;
constexpr uint32_t kHeaderWords = 0x20;     // bytes 0x00-0x3F: signature, type, version, bounds
constexpr uint32_t kVariableWords = 0xE0;   // bytes 0x40-0x1FF: the RAM variables, zero
constexpr uint32_t kCodeStart = (kHeaderWords + kVariableWords) * 2;

void PutWord(std::vector<uint8_t>& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

// A small deterministic generator for the table and literal words.
struct Lcg {
  uint32_t state;
  uint16_t Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<uint16_t>(state >> 16);
  }
};

void EmitRun(std::vector<uint8_t>& out, uint32_t count, uint16_t word) {
  while (count > 0) {
    const uint32_t n = count > kMaxRun ? kMaxRun : count;
    out.push_back(kRunCode);
    out.push_back(static_cast<uint8_t>(n));
    PutWord(out, word);
    count -= n;
  }
}

uint32_t RunsFor(uint32_t words) { return (words + kMaxRun - 1) / kMaxRun; }

}  // namespace

std::optional<ImageShape> ShapeOf(uint8_t chipType) {
  switch (chipType) {
    case 1: return ImageShape{5074, 3200, 8192};
    case 2: return ImageShape{5366, 3520, 16384};
    case 3: return ImageShape{5778, 4096, 16384};
    default: return std::nullopt;
  }
}

uint16_t DefaultVersion(uint8_t chipType) { return static_cast<uint16_t>(0x3000 | (chipType + 1) << 8); }

std::span<const uint8_t> Microcode::Image() const {
  return std::span<const uint8_t>(container).first(container.size() >= 6 ? container.size() - 6 : 0);
}
uint16_t Microcode::StoredLength() const {
  const size_t n = container.size();
  return n < 6 ? 0 : static_cast<uint16_t>(container[n - 6] | container[n - 5] << 8);
}
uint32_t Microcode::StoredChecksum() const {
  const size_t n = container.size();
  if (n < 6) return 0;
  return static_cast<uint32_t>(container[n - 4]) | static_cast<uint32_t>(container[n - 3]) << 8 |
         static_cast<uint32_t>(container[n - 2]) << 16 | static_cast<uint32_t>(container[n - 1]) << 24;
}

Microcode GenerateMicrocode(uint8_t chipType, uint16_t version) {
  Microcode m;
  const std::optional<ImageShape> shape = ShapeOf(chipType);
  if (!shape) return m;
  if (version == 0) version = DefaultVersion(chipType);
  const uint32_t stream = shape->imageLength - kStreamStart;
  // Words come as: literal header words, a run of zero variables, the code section (table
  // references with literal words among them) and a zero tail in runs. With b literal words,
  // a table references and R run words in r runs: a + 3b + 4r = stream, a + b + R = words.
  // The tail grows until b is whole.
  uint32_t tail = 200, literals = 0, runs = 0;
  for (;; ++tail) {
    const uint32_t runWords = kVariableWords + tail;
    runs = RunsFor(kVariableWords) + RunsFor(tail);
    const int64_t twice = int64_t{stream} - shape->words - 4 * int64_t{runs} + runWords;
    if (twice >= 0 && twice % 2 == 0) {
      literals = static_cast<uint32_t>(twice / 2);
      break;
    }
  }
  const uint32_t references = shape->words - literals - (kVariableWords + tail);
  const uint32_t codeLiterals = literals - kHeaderWords;
  const uint32_t codeWords = references + codeLiterals;
  const uint32_t codeEnd = kCodeStart + codeWords * 2;

  Lcg rng{0x9E3779B9u * chipType + version};
  std::vector<uint16_t> table(kTableWords);
  for (uint16_t& w : table) w = rng.Next();
  for (uint16_t w : table) PutWord(m.container, w);

  std::vector<uint16_t> header(kHeaderWords, 0);
  header[0] = kMicrocodeSignature;
  header[1] = chipType;
  header[2] = version;
  header[kCodeStartAddress / 2] = static_cast<uint16_t>(kCodeStart);
  header[kCodeEndAddress / 2] = static_cast<uint16_t>(codeEnd);
  for (uint32_t i = 3; i < kHeaderWords; ++i)
    if (i != kCodeStartAddress / 2 && i != kCodeEndAddress / 2 && i != kCodeSumAddress / 2) header[i] = rng.Next();
  for (uint16_t w : header) {
    m.container.push_back(kWordCode);
    PutWord(m.container, w);
  }
  EmitRun(m.container, kVariableWords, 0);
  // The code: literals spread evenly among the table references, every table word used.
  uint32_t literalsLeft = codeLiterals;
  for (uint32_t i = 0; i < codeWords; ++i) {
    const bool literal = literalsLeft > 0 && uint64_t{i} * codeLiterals / codeWords !=
                                                 uint64_t{i + 1} * codeLiterals / codeWords;
    if (literal) {
      m.container.push_back(kWordCode);
      PutWord(m.container, rng.Next());
      --literalsLeft;
    } else {
      m.container.push_back(static_cast<uint8_t>((i * 7u) % kTableWords));
    }
  }
  EmitRun(m.container, tail, 0);

  // Length and a checksum placeholder close the container; the sum is that of the words the
  // stream expands to.
  PutWord(m.container, static_cast<uint16_t>(shape->imageLength));
  PutWord(m.container, 0);
  PutWord(m.container, 0);
  const uint32_t sum = ExpandMicrocode(m.container)->sum;
  const size_t at = m.container.size() - 4;
  for (int i = 0; i < 4; ++i) m.container[at + i] = static_cast<uint8_t>(sum >> (8 * i));
  return m;
}

std::optional<Expanded> ExpandMicrocode(std::span<const uint8_t> container) {
  if (container.size() < kStreamStart + 6) return std::nullopt;
  const size_t n = container.size();
  const size_t length = container[n - 6] | container[n - 5] << 8;
  if (length < kStreamStart || length > n - 6) return std::nullopt;
  auto tableWord = [&](size_t i) { return static_cast<uint16_t>(container[2 * i] | container[2 * i + 1] << 8); };
  Expanded e;
  auto put = [&](uint16_t w) {
    e.words.push_back(w);
    e.sum += w;
  };
  for (size_t p = kStreamStart; p < length;) {
    const uint8_t code = container[p];
    if (code == kRunCode) {
      if (p + 4 > length) return std::nullopt;
      const uint16_t w = static_cast<uint16_t>(container[p + 2] | container[p + 3] << 8);
      for (unsigned k = 0; k < container[p + 1]; ++k) put(w);
      p += 4;
    } else if (code == kWordCode) {
      if (p + 3 > length) return std::nullopt;
      put(static_cast<uint16_t>(container[p + 1] | container[p + 2] << 8));
      p += 3;
    } else {
      put(tableWord(code));
      p += 1;
    }
  }
  return e;
}

uint16_t CodeSum(std::span<const uint16_t> words) {
  if (words.size() <= kCodeEndAddress / 2) return 0;
  const size_t start = words[kCodeStartAddress / 2] / 2, end = words[kCodeEndAddress / 2] / 2;
  uint16_t sum = 0;
  for (size_t i = start; i < end && i < words.size(); ++i) sum = static_cast<uint16_t>(sum + words[i]);
  return sum;
}

std::string MicrocodeSource(const std::string& name) {
  std::string out = "// Generated by ultrawide_microcode: synthetic microcode containers of the Ultra-Wide chips.\n";
  for (uint8_t type = 1; type <= 3; ++type) {
    const Microcode m = GenerateMicrocode(type);
    out += "const unsigned char " + name + std::to_string(type) + "[" + std::to_string(m.container.size()) + "] = {";
    for (size_t i = 0; i < m.container.size(); ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X,", m.container[i]);
      out += (i % 16 == 0 ? "\n  " : " ");
      out += hex;
    }
    out += "\n};\n";
  }
  return out;
}

}  // namespace emulator::ultrawide
