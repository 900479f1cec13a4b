// The meter readings of the CSV file: one value a day, whatever else the
// file holds, in date order.
#ifndef TORVALIN_READINGS_READINGS_H_
#define TORVALIN_READINGS_READINGS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"

namespace torvalin {

struct Reading {
  Day day;
  double value = 0;
  // The first reading of a new meter, standing for the end of the day
  // before the meter's first day: the step from the reading before gives
  // no use and is no fall. Only ApplyEvents makes such readings, and such a
  // reading may share its day with the old meter's last one, after it.
  bool new_meter = false;
  // For a new meter's first reading: the old meter's final reading, taken
  // at the change on the new meter's first day, when it is known. The old
  // meter's rise up to it is that day's use too, beside the new meter's.
  std::optional<double> old_meter_final = std::nullopt;
};

// The reading |line| holds: a date text before its first ";" and a number
// from 0 to 10^12 after it, with "," or "." as the decimal separator (the
// file may have been written under different locales). nullopt for every
// other line: the header, a note, a blank line, and a number no meter
// reads (which LoadReadings refuses).
std::optional<Reading> ParseReadingLine(std::string_view line);

// Gathers the readings of a file's lines in file order and gives them
// sorted by day, each day once with its last line. A reading of 0 is no
// reading (the collection writes 0 when a day's log held no good value),
// so a day whose last line says 0 has none.
class ReadingsCollector {
 public:
  // Takes |line| when it holds a reading; other lines are skipped.
  void AddLine(std::string_view line);
  // Takes |reading| as the next line's.
  void Add(const Reading& reading);

  // The readings in day order; the collector is empty afterwards.
  std::vector<Reading> Finish();

 private:
  std::vector<Reading> readings_;  // in file order
};

// The days of the readings (in day order) that stand alone, most likely
// with a mistyped year ("0224" for "2024"): more than a year (later than
// YearOn) from each neighbour they have, while such a neighbour lies within
// a year of its own other neighbour. So a user who reads once a year or
// less often, and a file of two readings, get none.
std::vector<Day> LoneReadings(const std::vector<Reading>& readings);

// The readings of the CSV file at |path|, read with the text-file line
// reader as LoadCSV reads it (kUserFileRules). Throws EInOutError
// with the reader's message when the file cannot be read (a missing file
// included), and DatedFileError naming the line and its value's column
// for a date with a number outside 0 to 10^12 ("1E308", "-5"), which no
// meter reads: kept silently, it would show as "INF" in the report.
std::vector<Reading> LoadReadings(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_READINGS_READINGS_H_
