/*
 * Builds a name from fixed prefix, date text and suffix, and takes one apart by position.
 */
#include "collection/log_file_name.h"

namespace torvalin {

namespace {

constexpr std::string_view kPrefix = "log_";
constexpr std::string_view kSuffix = ".txt";
constexpr std::size_t kDateLength = 10;  // "yyyy-mm-dd"

}  // namespace

std::string LogFileName(Day day) {
  return std::string(kPrefix) + DateText(day) + std::string(kSuffix);
}

std::optional<Day> ParseLogFileName(std::string_view name) {
  // The exact length, 4 + 10 + 4 = 18, leaves just the date between the markers, so
  // "log_2024-03-05.txt.txt" is refused.
  if (name.size() != kPrefix.size() + kDateLength + kSuffix.size() ||
      !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  return ParseDateText(name.substr(kPrefix.size(), kDateLength));
}

}  // namespace torvalin
