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
  return Reading{*day, *value};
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

std::vector<Reading> LoadReadings(const std::string& path) {
  // The values file, read as LoadCSV reads it: a Ctrl-Z ends nothing.
  TextFileReader reader(path, CtrlZRule::kOrdinaryByte);
  ReadingsCollector collector;
  std::string line;
  while (reader.ReadLine(line)) collector.AddLine(line);
  return collector.Finish();
}

}  // namespace torvalin::report
