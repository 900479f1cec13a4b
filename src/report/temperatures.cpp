/*
 * Works out heating degree days over ranges of days from daily mean temperatures. The reader
 * collects dated rows, and its Finish hands them to a TemperatureSeries, which sorts them and
 * refuses a repeated day. Both ways of summing a range, the series' walk and DegreeDayTable's
 * running sums, rest on that order and uniqueness. Days without a row are counted, not estimated.
 */
#include "report/temperatures.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace torvalin {

namespace {

bool EarlierDay(const DayTemperature& a, const DayTemperature& b) {
  return a.day < b.day;
}

// The first of |days| on or after |day|.
std::vector<DayTemperature>::const_iterator FirstFrom(
    const std::vector<DayTemperature>& days, Day day) {
  return std::lower_bound(
      days.begin(), days.end(), day,
      [](const DayTemperature& row, Day d) { return row.day < d; });
}

// Both ends count, so 1 to 3 March is 3 days and a single day is 1. Callers have already returned
// when last is before first.
long long DaysFromTo(Day first, Day last) { return (last - first).count() + 1; }

}  // namespace

double HeatingDegreeDays(double mean, double heating_limit) {
  // Cut off at 0 so that a warm day does not offset a cold one: under a limit of 15, a mean of 4.5
  // gives 10.5 and a mean of 18 gives 0.
  return std::max(0.0, heating_limit - mean);
}

TemperatureSeries::TemperatureSeries(std::vector<DayTemperature> days)
    : days_(std::move(days)) {
  std::stable_sort(days_.begin(), days_.end(), EarlierDay);
  const auto same_day = [](const DayTemperature& a, const DayTemperature& b) {
    return a.day == b.day;
  };
  if (std::adjacent_find(days_.begin(), days_.end(), same_day) != days_.end()) {
    throw std::invalid_argument("two temperatures for one day");
  }
}

std::optional<double> TemperatureSeries::MeanOn(Day day) const {
  const auto found = FirstFrom(days_, day);
  // The search lands on the next later day when this one has no row, hence the comparison after
  // the check for the end.
  if (found == days_.end() || found->day != day) return std::nullopt;
  return found->mean;
}

DegreeDays TemperatureSeries::DegreeDaysOver(Day first, Day last,
                                             double heating_limit) const {
  DegreeDays result;
  if (last < first) return result;
  long long with_temperature = 0;
  for (auto row = FirstFrom(days_, first);
       row != days_.end() && row->day <= last; ++row) {
    result.degree_days += HeatingDegreeDays(row->mean, heating_limit);
    ++with_temperature;
  }
  // Right only because each day has one row at most: 1 to 5 March with rows for the 1st, 2nd and
  // 4th leaves 5 - 3 = 2.
  result.no_temperature = DaysFromTo(first, last) - with_temperature;
  return result;
}

DegreeDayTable::DegreeDayTable(const TemperatureSeries& series,
                               double heating_limit)
    : heating_limit_(heating_limit) {
  days_.reserve(series.days().size());
  running_sums_.reserve(series.days().size() + 1);
  double sum = 0;
  // The leading 0 lets a range that starts at the first day subtract like any other, and makes
  // this vector one longer than days_.
  running_sums_.push_back(sum);
  for (const DayTemperature& row : series.days()) {
    days_.push_back(row.day);
    // With a limit of 15, means of 10, 16 and 12 make the running sums 0, 5, 5, 8.
    sum += HeatingDegreeDays(row.mean, heating_limit);
    running_sums_.push_back(sum);
  }
}

DegreeDays DegreeDayTable::DegreeDaysOver(Day first, Day last) const {
  DegreeDays result;
  if (last < first) return result;
  // begin and end bound the rows of the range, end excluded. For the last two of those three days
  // they are 1 and 3, giving 8 - 5 = 3; a range that falls in a gap has both equal and gives 0.
  const size_t begin = static_cast<size_t>(
      std::lower_bound(days_.begin(), days_.end(), first) - days_.begin());
  const size_t end = static_cast<size_t>(
      std::upper_bound(days_.begin(), days_.end(), last) - days_.begin());
  result.degree_days = running_sums_[end] - running_sums_[begin];
  result.no_temperature =
      DaysFromTo(first, last) - static_cast<long long>(end - begin);
  return result;
}

TemperaturesReader::TemperaturesReader(std::string file)
    : DatedFileReader(std::move(file)) {}

void TemperaturesReader::ReadHeader(std::string_view line) {
  static constexpr ColumnName kNames[] = {
      {"Date", kDate},
      {"Temperature", kTemperature},
  };
  column_fields_ = ReadColumnNames(line, kNames);
  bool named[2] = {};
  for (size_t i = 0; i < column_fields_.size(); ++i) {
    const int field = column_fields_[i];
    // Skipped before named is indexed, as that array has places for kDate and kTemperature only.
    if (field == kUnnamedColumn) continue;
    named[field] = true;
    (field == kDate ? date_column_ : temperature_column_) = i;
  }
  if (!named[kDate]) Fail(0, "no column Date");
  if (!named[kTemperature]) Fail(0, "no column Temperature");
}

void TemperaturesReader::ReadRow(std::string_view line) {
  const std::vector<std::string_view> cells = SplitCells(line);
  if (date_column_ >= cells.size()) return;
  const std::string_view date_text = TrimBlanks(cells[date_column_]);
  const std::optional<Day> day = ReadDayCell(date_text, date_column_);
  // Unlike the tariff ledger, a line without a date is skipped even when it holds numbers.
  if (!day) return;  // a note
  // The cells left to right, so the first fault on the line is named.
  std::optional<double> mean;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view text = TrimBlanks(cells[i]);
    const int field =
        i < column_fields_.size() ? column_fields_[i] : kUnnamedColumn;
    if (field == kDate) continue;
    if (field == kUnnamedColumn) {
      if (text.empty()) continue;
      Fail(column, "'" + ShownText(text) + "' is in a column without a name");
    }
    // An empty cell on a dated row is refused, not filled from the day before as a tariff's would
    // be.
    if (text.empty()) {
      Fail(column, std::string(date_text) + " has no temperature");
    }
    mean = ReadNumberCell(text, column, kTemperatureBounds);
  }
  // A row that ends before its Temperature cell.
  if (!mean) {
    // Under the header "Date;Temperature" the line "2024-01-05" has one cell, so the loop never
    // reaches a temperature and column 2 is named here.
    Fail(static_cast<int>(temperature_column_) + 1,
         std::string(date_text) + " has no temperature");
  }
  days_.push_back({.day = *day, .mean = *mean, .line = this->line()});
}

TemperatureSeries TemperaturesReader::Finish() {
  RequireHeader("Date");
  std::vector<DatedLine> dated;
  dated.reserve(days_.size());
  for (const DayTemperature& row : days_) dated.push_back({row.day, row.line});
  RefuseTwoRowsOfOneDay(std::move(dated), "Date", date_column_);
  // The exchange leaves days_ empty for certain while its rows move into the series, which does
  // the sorting.
  return TemperatureSeries(std::exchange(days_, {}));
}

TemperatureSeries LoadTemperatures(const std::string& path) {
  TemperaturesReader temperatures(path);
  ReadDatedFile(path, temperatures);
  return temperatures.Finish();
}

}  // namespace torvalin
