#include "report/readings.h"

#include <algorithm>

#include "report/decimal_number.h"
#include "table/text_file_reader.h"

namespace torvalin::report {

std::optional<Reading> ParseReadingLine(std::string_view line) {
  const size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return std::nullopt;
  const std::optional<Day> day = ParseDateText(line.substr(0, semicolon));
  if (!day) return std::nullopt;
  const std::optional<double> value =
      ParseDecimalNumber(line.substr(semicolon + 1));
  if (!value) return std::nullopt;
  return Reading{*day, *value, false};
}

void ReadingsCollector::AddLine(std::string_view line) {
  if (std::optional<Reading> reading = ParseReadingLine(line)) {
    readings_.push_back(*reading);
  }
}

std::vector<Reading> ReadingsCollector::Finish() {
  std::vector<Reading> readings = std::move(readings_);
  readings_.clear();
  // Stable, so that of a day's lines the last in the file comes last.
  std::stable_sort(
      readings.begin(), readings.end(),
      [](const Reading& a, const Reading& b) { return a.day < b.day; });
  std::vector<Reading> result;
  result.reserve(readings.size());
  for (size_t i = 0; i < readings.size(); ++i) {
    const bool last_of_its_day =
        i + 1 == readings.size() || readings[i + 1].day != readings[i].day;
    if (last_of_its_day && readings[i].value != 0) {
      result.push_back(readings[i]);
    }
  }
  return result;
}

std::vector<Day> LoneReadings(const std::vector<Reading>& readings) {
  // apart[i]: readings i and i + 1 lie more than a year apart.
  std::vector<bool> apart;
  for (size_t i = 0; i + 1 < readings.size(); ++i) {
    apart.push_back(readings[i + 1].day > YearOn(readings[i].day));
  }
  const size_t gaps = apart.size();
  std::vector<Day> lone;
  for (size_t i = 0; i < readings.size(); ++i) {
    if ((i > 0 && !apart[i - 1]) || (i < gaps && !apart[i])) continue;
    // The readings beyond: i - 1 close to i - 2, or i + 1 close to i + 2.
    const bool close_before = i >= 2 && !apart[i - 2];
    const bool close_after = i + 1 < gaps && !apart[i + 1];
    if (close_before || close_after) lone.push_back(readings[i].day);
  }
  return lone;
}

std::vector<Reading> LoadReadings(const std::string& path) {
  // The values file, read as LoadCSV reads it.
  TextFileReader reader(path, kUserFileRules);
  ReadingsCollector collector;
  std::string line;
  while (reader.ReadLine(line)) collector.AddLine(line);
  return collector.Finish();
}

}  // namespace torvalin::report
