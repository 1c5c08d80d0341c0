// Fenmor as a console program.
#include <iostream>

#include "fenmor/fenmor.h"

int main(int argc, char** argv) {
  const int code = fenmor::Run(argc, argv, std::cout);
  std::cout.flush();
  return code;
}
