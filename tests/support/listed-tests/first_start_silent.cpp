// Answers --gtest_list_tests with nothing at its first start, as a program
// under an emulator that ends before a word, and with one test from then on
// (never, built with LISTS_NEVER).
#include <cstdio>
#include <fstream>

int main() {
  const char* const started = "started-before";
#ifndef LISTS_NEVER
  if (std::ifstream(started)) {
    std::puts("Suite.\n  Case");
    return 0;
  }
#endif
  std::ofstream{started};
  return 0;
}
