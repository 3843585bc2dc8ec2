// Writes engine/src/fold_table.cpp from ICU. Usage: gen_fold_table <output file>
#include "fold_table_source.hpp"

#include <fstream>
#include <iostream>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::cerr << "usage: gen_fold_table <output.cpp>\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << ach::tools::foldTableSource();
  return out ? 0 : 1;
}
