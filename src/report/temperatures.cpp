#include "report/temperatures.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/ascii.h"
#include "report/decimal_number.h"
#include "table/text_file_reader.h"

namespace torvalin::report {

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

long long DaysFromTo(Day first, Day last) { return (last - first).count() + 1; }

}  // namespace

double HeatingDegreeDays(double mean, double heating_limit) {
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
  result.no_temperature = DaysFromTo(first, last) - with_temperature;
  return result;
}

DegreeDayTable::DegreeDayTable(const TemperatureSeries& series,
                               double heating_limit)
    : heating_limit_(heating_limit) {
  days_.reserve(series.days().size());
  running_sums_.reserve(series.days().size() + 1);
  double sum = 0;
  running_sums_.push_back(sum);
  for (const DayTemperature& row : series.days()) {
    days_.push_back(row.day);
    sum += HeatingDegreeDays(row.mean, heating_limit);
    running_sums_.push_back(sum);
  }
}

DegreeDays DegreeDayTable::DegreeDaysOver(Day first, Day last) const {
  DegreeDays result;
  if (last < first) return result;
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
    : file_(std::move(file)) {}

void TemperaturesReader::Fail(int column, const std::string& detail) const {
  throw DatedFileError(file_, line_, column, detail);
}

void TemperaturesReader::AddLine(std::string_view line) {
  ++line_;
  if (has_header_) {
    ReadRow(line);
  } else {
    ReadHeader(line);
    has_header_ = true;
  }
}

void TemperaturesReader::ReadHeader(std::string_view line) {
  line = WithoutByteOrderMark(line);
  static constexpr std::pair<std::string_view, Field> kNames[] = {
      {"Date", kDate},
      {"Temperature", kTemperature},
  };
  bool named[kUnnamed] = {};
  const std::vector<std::string_view> cells = SplitCells(line);
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view name = TrimBlanks(cells[i]);
    Field field = kUnnamed;
    if (!name.empty()) {
      const auto known = std::find_if(
          std::begin(kNames), std::end(kNames), [name](const auto& known_name) {
            return EqualsIgnoringAsciiCase(name, known_name.first);
          });
      // A misspelt column would otherwise leave the file without one.
      if (known == std::end(kNames)) {
        Fail(column, Joined({"unknown column '", name, "'"}));
      }
      field = known->second;
      if (named[field]) {
        Fail(column, Joined({"column ", known->first, " named twice"}));
      }
      named[field] = true;
      (field == kDate ? date_column_ : temperature_column_) = i;
    }
    column_fields_.push_back(field);
  }
  if (!named[kDate]) Fail(0, "no column Date");
  if (!named[kTemperature]) Fail(0, "no column Temperature");
}

void TemperaturesReader::ReadRow(std::string_view line) {
  const std::vector<std::string_view> cells = SplitCells(line);
  if (date_column_ >= cells.size()) return;
  const std::string_view date_text = TrimBlanks(cells[date_column_]);
  const std::optional<Day> day = ParseDateText(date_text);
  if (!day) {
    if (LooksLikeADate(date_text)) {
      Fail(static_cast<int>(date_column_) + 1,
           Joined({"'", date_text, "' is not a date"}));
    }
    return;  // a note
  }
  // The cells left to right, so the first fault on the line is named.
  std::optional<double> mean;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int column = static_cast<int>(i) + 1;
    const std::string_view text = TrimBlanks(cells[i]);
    const Field field =
        i < column_fields_.size() ? column_fields_[i] : kUnnamed;
    if (field == kDate) continue;
    if (field == kUnnamed) {
      if (text.empty()) continue;
      Fail(column, Joined({"'", text, "' is in a column without a name"}));
    }
    if (text.empty()) {
      Fail(column, Joined({date_text, " has no temperature"}));
    }
    mean = ParseDecimalNumber(text);
    if (!mean) Fail(column, Joined({"'", text, "' is not a number"}));
  }
  // A row that ends before its Temperature cell.
  if (!mean) {
    Fail(static_cast<int>(temperature_column_) + 1,
         Joined({date_text, " has no temperature"}));
  }
  days_.push_back({.day = *day, .mean = *mean, .line = line_});
}

TemperatureSeries TemperaturesReader::Finish() {
  if (!has_header_) {
    line_ = 1;
    Fail(0, "no column Date");
  }
  std::stable_sort(days_.begin(), days_.end(), EarlierDay);
  // Of the rows sharing a Date, the one furthest down the file is named
  // with the first of them; the earliest such line in the file is reported.
  const DayTemperature* repeat = nullptr;
  const DayTemperature* first = nullptr;
  for (size_t i = 1; i < days_.size(); ++i) {
    if (days_[i].day != days_[i - 1].day) continue;
    if (repeat == nullptr || days_[i].line < repeat->line) {
      repeat = &days_[i];
      first = &days_[i - 1];
    }
  }
  if (repeat != nullptr) {
    line_ = repeat->line;
    Fail(static_cast<int>(date_column_) + 1,
         Joined({DateText(repeat->day), " is the Date of line ",
                 std::to_string(first->line), " too"}));
  }
  return TemperatureSeries(std::exchange(days_, {}));
}

TemperatureSeries LoadTemperatures(const std::string& path) {
  // Read as the values file is: a Ctrl-Z ends nothing.
  TextFileReader reader(path, CtrlZRule::kOrdinaryByte);
  TemperaturesReader temperatures(path);
  std::string line;
  while (reader.ReadLine(line)) temperatures.AddLine(line);
  return temperatures.Finish();
}

}  // namespace torvalin::report
