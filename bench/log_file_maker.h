// Writes a large log file of device-like lines for the benchmarks.
#ifndef TORVALIN_BENCH_LOG_FILE_MAKER_H_
#define TORVALIN_BENCH_LOG_FILE_MAKER_H_

#include <cstdio>
#include <memory>
#include <string>

namespace torvalin::bench {

// Writes about |bytes| bytes to |path|: a value line every fourth line, now
// and then one reporting an error, message lines between them.
inline bool MakeLogFile(const std::string& path, long long bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"),
                                             &std::fclose);
  if (!file) return false;
  long long written = 0;
  double reading = 1000.0;
  char line[160];
  for (long long i = 0; written < bytes; ++i) {
    int seconds = static_cast<int>(i % 86400);
    int n;
    if (i % 4 == 0) {
      reading += 0.0137;
      const char* status = i % 97 == 0 ? "no digits recognized" : "no error";
      n = std::snprintf(
          line, sizeof line,
          "2024-03-04T%02d:%02d:%02d.%03d Value: %.4f Error: %s\n",
          seconds / 3600, seconds / 60 % 60, seconds % 60,
          static_cast<int>(i % 1000), reading, status);
    } else {
      n = std::snprintf(line, sizeof line,
                        "2024-03-04T%02d:%02d:%02d.%03d Flow: round %lld "
                        "finished, image taken and evaluated\n",
                        seconds / 3600, seconds / 60 % 60, seconds % 60,
                        static_cast<int>(i % 1000), i);
    }
    if (std::fwrite(line, 1, n, file.get()) != static_cast<size_t>(n)) {
      return false;
    }
    written += n;
  }
  return true;
}

}  // namespace torvalin::bench

#endif  // TORVALIN_BENCH_LOG_FILE_MAKER_H_
