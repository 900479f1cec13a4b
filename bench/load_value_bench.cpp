// LoadValue on a generated 100 MB log file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "collection/log_value.h"
#include "log_file_maker.h"

namespace {

std::string LogFilePath() {
  const char* path = std::getenv("TORVALIN_BENCH_LOG");
  return path != nullptr ? path : "/tmp/torvalin-bench-100MB.txt";
}

void BM_LoadValue100MB(benchmark::State& state) {
  const std::string path = LogFilePath();
  // A file already there is reused as it is, so only the first run pays for writing it.
  if (std::FILE* existing = std::fopen(path.c_str(), "rb")) {
    std::fclose(existing);
  } else if (!torvalin::bench::MakeLogFile(path, 100LL * 1000 * 1000)) {
    state.SkipWithError("cannot write the log file");
    return;
  }
  for (auto _ : state) {
    // DoNotOptimize keeps the compiler from dropping a call whose result nobody reads.
    benchmark::DoNotOptimize(torvalin::LoadValue(path, "."));
  }
  // Counts a nominal 100,000,000 bytes per pass, so the rate holds for a file of about that size.
  state.SetBytesProcessed(state.iterations() * 100LL * 1000 * 1000);
}
BENCHMARK(BM_LoadValue100MB)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
