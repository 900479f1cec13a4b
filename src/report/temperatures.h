// Daily mean outdoor temperatures (a sensor's log or a weather service's
// export, "Date;Temperature") and the heating degree days they give, so
// the report can set the use against the weather.
#ifndef TORVALIN_REPORT_TEMPERATURES_H_
#define TORVALIN_REPORT_TEMPERATURES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "table/dated_file.h"

namespace torvalin {

// The outdoor temperature in °C below which a day needs heating.
inline constexpr double kDefaultHeatingLimit = 15.0;

// One day's mean outdoor temperature in °C.
struct DayTemperature {
  Day day{};
  double mean = 0;
  int line = 0;  // of the file, from 1; 0 for a day not from a file
};

// max(0, |heating_limit| - |mean|): how far a day with that mean lies below
// the limit.
double HeatingDegreeDays(double mean,
                         double heating_limit = kDefaultHeatingLimit);

// The heating degree days of a range of days, and how many of its days
// have no temperature (and so add none).
struct DegreeDays {
  double degree_days = 0;
  long long no_temperature = 0;
};

// The days in day order, each once.
class TemperatureSeries {
 public:
  TemperatureSeries() = default;
  // Sorts |days|; throws std::invalid_argument when two share one (the
  // file reader reports those itself, naming both lines).
  explicit TemperatureSeries(std::vector<DayTemperature> days);

  const std::vector<DayTemperature>& days() const { return days_; }
  bool empty() const { return days_.empty(); }

  // The mean temperature of |day|, by binary search; none when the series
  // has no row for it.
  std::optional<double> MeanOn(Day day) const;

  // The degree days under |heating_limit| from |first| to |last|, both
  // included (nothing when |last| is before |first|), by binary search and
  // a walk over the days of the range only. For many ranges under one
  // limit a DegreeDayTable answers each without the walk.
  DegreeDays DegreeDaysOver(Day first, Day last, double heating_limit) const;

 private:
  std::vector<DayTemperature> days_;
};

// The running sums of a series' degree days under one limit, built once so
// that the degree days of any range take two binary searches.
class DegreeDayTable {
 public:
  explicit DegreeDayTable(const TemperatureSeries& series,
                          double heating_limit = kDefaultHeatingLimit);

  double heating_limit() const { return heating_limit_; }

  // As TemperatureSeries::DegreeDaysOver under this table's limit.
  DegreeDays DegreeDaysOver(Day first, Day last) const;

 private:
  double heating_limit_;
  std::vector<Day> days_;
  // running_sums_[i]: the degree days of days_[0] to days_[i - 1].
  std::vector<double> running_sums_;
};

// Reads a temperature file line by line: the first line names the
// columns (in any order, case-insensitive: Date and Temperature, both
// required), the others are rows when their Date cell holds a date and are
// skipped like notes otherwise. Throws DatedFileError naming |file| for a
// bad header, a bad or missing temperature or one outside -90 to 60 °C, a
// Date that looks like a date and is none ("2024-02-30", "01.09.2024") or
// a cell in a column without a name; Finish throws it for two rows with
// one Date.
class TemperaturesReader : public DatedFileReader {
 public:
  explicit TemperaturesReader(std::string file);

  TemperatureSeries Finish();

 private:
  enum Field { kDate, kTemperature };

  void ReadHeader(std::string_view line) override;
  void ReadRow(std::string_view line) override;

  size_t date_column_ = 0;  // from 0
  size_t temperature_column_ = 0;
  std::vector<int> column_fields_;  // the Field of each column, or unnamed
  std::vector<DayTemperature> days_;
};

// The temperatures of the file at |path|, read with the text-file line
// reader as the CSV file is (a Ctrl-Z is an ordinary byte); messages
// name the file as |path|. Throws EInOutError when the file cannot be read
// and DatedFileError when it is no good temperature file.
TemperatureSeries LoadTemperatures(const std::string& path);

}  // namespace torvalin

#endif  // TORVALIN_REPORT_TEMPERATURES_H_
