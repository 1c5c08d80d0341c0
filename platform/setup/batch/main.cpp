// PelmoBatch: runs one batch file of the root (setup/batch.h); CreateProcessA starts it for
// ".BAT" files. Exit codes: 0 done, 1 a loop given up, 2 not a batch of the known commands,
// 3 unreadable.
#include <iostream>

#include "setup/batch.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: PelmoBatch <batch file>\n";
    return setup::batch::kRefused;
  }
  return setup::batch::RunFile(argv[1], std::cerr);
}
