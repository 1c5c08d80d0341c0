// miniporthost: loads a SCSI miniport on an emulated machine and prints what it found.
#include <iostream>

#include "MiniportHost.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return miniporthost::Run(args, std::cout, std::cerr);
}
