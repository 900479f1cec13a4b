// readings_file_once FILE ROWS: writes a CSV file of ROWS daily readings
// for the report's whole-process figures in scripts/bench.
#include <cstdlib>
#include <iostream>

#include "readings_file_maker.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: readings_file_once FILE ROWS\n";
    return 2;
  }
  if (!torvalin::bench::MakeReadingsFile(argv[1], std::atoll(argv[2]))) {
    std::cerr << "cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
