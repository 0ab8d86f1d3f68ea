// Prints the model listing: `shell_model_listing [count [seed]]`, by default
// the lines that the golden digest of model_test.cpp covers. Run at two
// commits and compare the outputs to see where they read a line apart.
#include <iostream>
#include <string>

#include "tests/shell/model_listing.h"

int main(int argc, char** argv) {
  int count = argc > 1 ? std::stoi(argv[1]) : 1000;
  auto seed = static_cast<std::uint32_t>(argc > 2 ? std::stoul(argv[2]) : 20240601);
  shell::model::WriteListing(std::cout, seed, count);
}
