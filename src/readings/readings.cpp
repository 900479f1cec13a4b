#include "readings/readings.h"

#include <algorithm>

#include "table/bounded_number.h"
#include "table/dated_file.h"
#include "table/text_file_reader.h"

namespace torvalin {

namespace {

// The column of a row's value, as a message names it.
constexpr int kValueColumn = 2;

// What a line of the CSV file holds: a reading, or a date and a number
// that no meter reads (|fault| says why), or neither.
struct ReadingLine {
  std::optional<Reading> reading;
  std::string fault;
};

ReadingLine ReadReadingLine(std::string_view line) {
  ReadingLine read;
  const size_t semicolon = line.find(';');
  if (semicolon == std::string_view::npos) return read;
  const std::optional<Day> day = ParseDateText(line.substr(0, semicolon));
  if (!day) return read;
  const BoundedNumber value = ParseBoundedNumber(
      TrimBlanks(line.substr(semicolon + 1)), kMeterReadingBounds);
  if (value.value) {
    read.reading = Reading{*day, *value.value, false};
  } else if (value.is_number) {
    read.fault = value.fault;
  }
  return read;
}

}  // namespace

std::optional<Reading> ParseReadingLine(std::string_view line) {
  return ReadReadingLine(line).reading;
}

void ReadingsCollector::AddLine(std::string_view line) {
  if (std::optional<Reading> reading = ParseReadingLine(line)) {
    Add(*reading);
  }
}

void ReadingsCollector::Add(const Reading& reading) {
  readings_.push_back(reading);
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
  // The CSV file, read as LoadCSV reads it.
  TextFileReader reader(path, kUserFileRules);
  ReadingsCollector collector;
  std::string line;
  int line_number = 0;
  while (reader.ReadLine(line)) {
    ++line_number;
    const ReadingLine read = ReadReadingLine(line);
    if (!read.fault.empty()) {
      throw DatedFileError(path, line_number, kValueColumn, read.fault);
    }
    if (read.reading) collector.Add(*read.reading);
  }
  return collector.Finish();
}

}  // namespace torvalin
