// Writes the synthetic microcode containers of the three chip types as C++ source.
// Usage: ultrawide_microcode <output file> <array name>
#include <cstdio>
#include <string>

#include "emulator/ultrawide/microcode.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <output file> <array name>\n", argv[0]);
    return 2;
  }
  const std::string text = emulator::ultrawide::MicrocodeSource(argv[2]);
  const std::string temporary = std::string(argv[1]) + ".tmp";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    std::perror(temporary.c_str());
    return 1;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::perror(argv[1]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
