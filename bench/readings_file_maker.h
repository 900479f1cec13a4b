// Writes a CSV file of daily meter readings, as years of collection leave
// it, for the report benchmarks.
#ifndef TORVALIN_BENCH_READINGS_FILE_MAKER_H_
#define TORVALIN_BENCH_READINGS_FILE_MAKER_H_

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "calendar/calendar.h"

namespace torvalin::bench {

// Writes the header and |rows| rows from 1 January 1926 on, one a day: the
// use follows the seasons, now and then a day is missing, a row says 0 (no
// good value) or the meter is replaced (the reading starts again from 0).
inline bool MakeReadingsFile(const std::string& path, long long rows) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"),
                                             &std::fclose);
  if (!file) return false;
  std::fputs("Date;Value\r\n", file.get());
  Day day = *ParseDateText("1926-01-01");
  double reading = 1000;
  for (long long i = 0; i < rows; ++i, day += std::chrono::days(1)) {
    const long long day_of_year = i % 365;
    reading += 0.3 + 0.5 * (day_of_year < 90 || day_of_year > 300);
    if (i % 3650 == 3649) reading = 1;  // a new meter every ten years
    if (i % 97 == 50) continue;         // a day the download failed
    const double value = i % 211 == 7 ? 0 : reading;
    std::fprintf(file.get(), "%s;%.2f\r\n", DateText(day).c_str(), value);
  }
  return std::ferror(file.get()) == 0;
}

}  // namespace torvalin::bench

#endif  // TORVALIN_BENCH_READINGS_FILE_MAKER_H_
