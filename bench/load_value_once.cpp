// load_value_once FILE [MAKE_BYTES]: prints LoadValue of FILE and the
// process's peak resident memory; with MAKE_BYTES, first writes the file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "collection/log_value.h"
#include "log_file_maker.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: load_value_once FILE [MAKE_BYTES]\n";
    return 2;
  }
  if (argc > 2 && !torvalin::bench::MakeLogFile(argv[1], std::atoll(argv[2]))) {
    std::cerr << "cannot write " << argv[1] << '\n';
    return 1;
  }
  long double value = torvalin::LoadValue(argv[1], ".");
  std::ifstream status("/proc/self/status");
  std::string line, peak = "?";
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
  }
  std::printf("value %.4Lf, peak memory%s\n", value, peak.c_str());
  return 0;
}
