#include "collection/import_run.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "collection/log_file_name.h"
#include "collection/log_value.h"
#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "readings/readings.h"
#include "table/csv_file.h"
#include "table/dated_file.h"
#include "table/value_bounds.h"
#include "text/str_to_float.h"
#include "text/value_text.h"

namespace torvalin {

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The days of the log files in |folder|, in date order.
std::vector<Day> LogFileDays(const std::string& folder) {
  std::vector<Day> days;
  std::error_code error;
  fs::directory_iterator entries(PathOf(folder), error);
  if (error) {
    throw EInOutError(CannotOpenFileMessage(folder, error), error);
  }
  for (const fs::directory_entry& entry : entries) {
    if (!entry.is_regular_file(error)) continue;
    const std::u8string name = entry.path().filename().u8string();
    if (const std::optional<Day> day =
            ParseLogFileName(std::string(name.begin(), name.end()))) {
      days.push_back(*day);
    }
  }
  std::ranges::sort(days);
  return days;
}

// Reads |min_digits| to |max_digits| ASCII digits of |text| at |pos|,
// advancing it.
std::optional<int> TakeNumber(std::string_view text, std::size_t& pos,
                              std::size_t min_digits, std::size_t max_digits) {
  std::size_t end = pos;
  int number = 0;
  while (end < text.size() && end - pos < max_digits && text[end] >= '0' &&
         text[end] <= '9') {
    number = number * 10 + (text[end] - '0');
    ++end;
  }
  if (end - pos < min_digits) return std::nullopt;
  pos = end;
  return number;
}

// The reading that |table|'s last row of |day| holds, as the report reads
// it; nullopt when no row holds that day.
std::optional<double> RowValue(const CsvTable& table, Day day) {
  std::optional<double> value;
  for (const std::string& line : table.lines()) {
    const std::optional<Reading> reading = ParseReadingLine(line);
    if (reading && reading->day == day) value = reading->value;
  }
  return value;
}

void Tell(const ImportEnvironment& environment, const std::string& line) {
  if (environment.on_line) environment.on_line(line);
}

// The log files' days that |table| lacks. Returns the EConvertError of the
// first file whose value did not convert.
std::exception_ptr ImportLogFiles(const RunSettings& settings, CsvTable& table,
                                  const ImportEnvironment& environment) {
  const std::string& separator = environment.decimal_separator;
  const std::string added =
      environment.dry_run ? "  would import  " : "  imported  ";
  std::exception_ptr first_bad_value;
  for (const Day day : LogFileDays(settings.download_folder)) {
    const std::string date_text = DateText(day);
    if (table.ContainsWord(date_text)) continue;
    long double value = 0;
    try {
      // As a run takes the value of the file it has just downloaded.
      value = LoadDayReading(settings.download_folder + LogFileName(day),
                             separator);
    } catch (const EConvertError& bad_value) {
      if (!first_bad_value) first_bad_value = std::current_exception();
      Tell(environment, date_text + "  no value  " + bad_value.what());
      continue;
    }
    table.AppendRow(date_text, value, separator);
    Tell(environment, date_text + added + FormatValueText(value, separator));
  }
  return first_bad_value;
}

// The readings file's days that |table| lacks; a day it has with another
// value is a conflict and keeps its row.
void ImportReadings(const ImportSource& source, CsvTable& table,
                    const ImportEnvironment& environment) {
  const std::string& separator = environment.decimal_separator;
  const std::string added =
      environment.dry_run ? "  would import  " : "  imported  ";
  std::vector<ReadingsRow> rows =
      LoadReadingsFile(source.readings_file, source.date_format);
  std::ranges::stable_sort(rows, {}, &ReadingsRow::day);
  for (const ReadingsRow& row : rows) {
    const std::string date_text = DateText(row.day);
    const std::string value_text = FormatValueText(row.value, separator);
    if (table.ContainsWord(date_text)) {
      const std::optional<double> present = RowValue(table, row.day);
      const std::optional<std::string> present_text =
          present ? std::optional(FormatValueText(*present, separator))
                  : std::nullopt;
      if (present_text && *present_text != value_text) {
        Tell(environment, date_text + "  conflict  " + value_text +
                              " (the CSV file has " + *present_text + ")");
      } else {
        Tell(environment, date_text + "  present");
      }
      continue;
    }
    table.AppendRow(date_text, row.value, separator);
    Tell(environment, date_text + added + value_text);
  }
}

}  // namespace

std::optional<DateFormatFault> CheckDateFormat(std::string_view format) {
  std::string fields;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    const char field = i + 1 < format.size() ? format[++i] : '\0';
    if (std::string_view("dmYy").find(field) == std::string_view::npos ||
        field == '\0') {
      return DateFormatFault::kUnknownField;
    }
    fields += field == 'y' ? 'Y' : field;
  }
  std::ranges::sort(fields);
  if (fields != "Ydm") return DateFormatFault::kFieldsMissing;
  return std::nullopt;
}

std::optional<Day> ParseDateWithFormat(std::string_view text,
                                       std::string_view format) {
  int year = -1, month = -1, day = -1;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      if (pos >= text.size() || text[pos] != format[i]) return std::nullopt;
      ++pos;
      continue;
    }
    std::optional<int> number;
    switch (++i < format.size() ? format[i] : '\0') {
      case 'd':
        number = TakeNumber(text, pos, 1, 2);
        day = number.value_or(-1);
        break;
      case 'm':
        number = TakeNumber(text, pos, 1, 2);
        month = number.value_or(-1);
        break;
      case 'Y':
        number = TakeNumber(text, pos, 4, 4);
        year = number.value_or(-1);
        break;
      case 'y':
        number = TakeNumber(text, pos, 2, 2);
        year = number ? 2000 + *number : -1;
        break;
    }
    if (!number) return std::nullopt;
  }
  // The calendar's years are 0001 to 9999.
  if (pos != text.size() || year < 1 || month < 1 || day < 1) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{
      std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
      std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok()) return std::nullopt;
  return Day(date);
}

std::vector<ReadingsRow> LoadReadingsFile(
    const std::string& file_name, const std::optional<std::string>& format) {
  if (!FileExists(file_name)) {
    // A folder is there, but is no file to read.
    const std::error_code missing = std::make_error_code(
        DirectoryExists(file_name) ? std::errc::is_a_directory
                                   : std::errc::no_such_file_or_directory);
    throw EInOutError(CannotOpenFileMessage(file_name, missing), missing);
  }
  CsvTable lines;
  LoadCSV(lines, file_name);
  std::vector<ReadingsRow> rows;
  for (std::size_t i = 0; i < lines.lines().size(); ++i) {
    const std::string& line = lines.lines()[i];
    // The files the table loads are far below 2^31 bytes.
    const int line_number = static_cast<int>(i + 1);
    const auto fail = [&](std::size_t column, const std::string& detail) {
      throw DatedFileError(file_name, line_number, static_cast<int>(column),
                           detail);
    };
    if (line.empty() || (i == 0 && EqualsIgnoringAsciiCase(line, kCsvHeader))) {
      continue;
    }
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) {
      fail(line.size() + 1, "expected \"date;value\"");
    }
    const std::string_view date = std::string_view(line).substr(0, semicolon);
    std::optional<Day> day;
    if (format) {
      day = ParseDateWithFormat(date, *format);
    } else {
      day = ParseDateWithFormat(date, "%Y-%m-%d");
      if (!day) day = ParseDateWithFormat(date, "%d.%m.%Y");
    }
    if (!day) {
      fail(1, "'" + ShownText(date) + "' is not a date");
    }
    const std::string_view value = std::string_view(line).substr(semicolon + 1);
    // Converted as a run converts a log file's value, with the separator
    // the row was written with.
    long double number = 0;
    try {
      number = StrToFloat(
          value, value.find(',') != std::string_view::npos ? "," : ".");
    } catch (const EConvertError&) {
      fail(semicolon + 2, "'" + ShownText(value) + "' is not a number");
    }
    // A row no meter reads would stand in the CSV file as "INF" or "-5".
    if (const std::optional<std::string> fault =
            OutOfBounds(number, value, kMeterReadingBounds)) {
      fail(semicolon + 2, *fault);
    }
    rows.push_back({*day, number});
  }
  return rows;
}

void ImportDays(const RunSettings& settings, const ImportSource& source,
                CsvTable& table, const ImportEnvironment& environment) {
  const FileLock lock(LockFilePath(settings.csv_file), environment.on_wait);
  table.Clear();
  LoadCSV(table, settings.csv_file);
  std::exception_ptr first_bad_value;
  if (source.logs) {
    first_bad_value = ImportLogFiles(settings, table, environment);
  } else {
    ImportReadings(source, table, environment);
  }
  if (environment.dry_run) {
    Tell(environment, "dry run: " + settings.csv_file + " left as it was");
  } else {
    SaveCSV(table, settings.csv_file);
  }
  // As a run tells of a value that did not convert once it has saved.
  if (first_bad_value) std::rethrow_exception(first_bad_value);
}

}  // namespace torvalin
