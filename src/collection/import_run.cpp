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
#include "readings/event_readings.h"
#include "readings/reading_checks.h"
#include "readings/readings.h"
#include "table/csv_file.h"
#include "table/dated_file.h"
#include "table/value_bounds.h"
#include "text/decimal_number.h"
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

// A line an import tells of a day, and the day it added, if it did: the
// day lines wait for the import's end, when each added day is checked
// against the readings before it.
struct DayLine {
  std::string text;
  std::optional<Day> added;
};

// The log files' days that |table| lacks. Returns the EConvertError of the
// first file whose value did not convert.
std::exception_ptr ImportLogFiles(const RunSettings& settings, CsvTable& table,
                                  const ImportEnvironment& environment,
                                  std::vector<DayLine>& lines) {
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
      lines.push_back({date_text + "  no value  " + bad_value.what(), {}});
      continue;
    }
    table.AppendRow(date_text, value, separator);
    lines.push_back(
        {date_text + added + FormatValueText(value, separator), day});
  }
  return first_bad_value;
}

// The readings file's days that |table| lacks; a day it has with another
// value is a conflict and keeps its row.
void ImportReadings(const ImportSource& source, CsvTable& table,
                    const ImportEnvironment& environment,
                    std::vector<DayLine>& lines) {
  const std::string& separator = environment.decimal_separator;
  const std::string added =
      environment.dry_run ? "  would import  " : "  imported  ";
  std::vector<ReadingsRow> rows =
      LoadReadingsFile(source.readings_file, source.layout);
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
        lines.push_back({date_text + "  conflict  " + value_text +
                             " (the CSV file has " + *present_text + ")",
                         {}});
      } else {
        lines.push_back({date_text + "  present", {}});
      }
      continue;
    }
    table.AppendRow(date_text, row.value, separator);
    lines.push_back({date_text + added + value_text, row.day});
  }
}

// Tells |lines|, each added day that looks misread in |table| (under the
// events) with its note, as a run tells a fetched one, and then the list
// of such days.
void TellDays(const std::vector<DayLine>& lines, const CsvTable& table,
              const ImportEnvironment& environment) {
  if (!environment.on_line) return;
  std::vector<Reading> readings = TableReadings(table);
  if (!environment.events.empty()) {
    readings = ApplyEvents(readings, environment.events).readings;
  }
  std::vector<std::string> days_to_check;
  for (const DayLine& line : lines) {
    std::optional<Misread> misread;
    if (line.added) misread = CheckReadingOn(readings, *line.added);
    if (!misread) {
      environment.on_line(line.text);
      continue;
    }
    days_to_check.push_back(DateText(*line.added));
    environment.on_line(line.text + "  (" +
                        MisreadNote(*misread, environment.decimal_separator) +
                        ")");
  }
  if (!days_to_check.empty()) {
    environment.on_line(DaysToCheckText(days_to_check));
  }
}

// The cells of |line| between its semicolons, each with the column (from
// 1) of its first character.
struct Cell {
  std::string_view text;
  std::size_t column = 0;
};
std::vector<Cell> CellsOf(std::string_view line) {
  std::vector<Cell> cells;
  std::size_t start = 0;
  for (const std::string_view text : SplitCells(line)) {
    cells.push_back({text, start + 1});
    start += text.size() + 1;
  }
  return cells;
}

// True when no cell of |cells| holds a date or a number: a header.
bool IsWordsAlone(const std::vector<Cell>& cells) {
  return std::ranges::none_of(cells, [](const Cell& cell) {
    const std::string_view text = TrimBlanks(cell.text);
    return ParseDayText(text) || ParseDecimalNumber(text);
  });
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

long double ReadSpreadsheetNumber(std::string_view text,
                                  std::optional<char> decimal_mark) {
  char mark = decimal_mark.value_or('.');
  if (!decimal_mark) {
    const std::size_t last = text.find_last_of(",.");
    if (last != std::string_view::npos) mark = text[last];
  }
  const char thousands = mark == ',' ? '.' : ',';
  // A thousands separator after the decimal mark ("1.101,5" read with
  // ".") is a mark mistaken, not a number.
  const std::size_t decimal_at = text.find(mark);
  if (decimal_at != std::string_view::npos &&
      text.find(thousands, decimal_at) != std::string_view::npos) {
    RefuseFloatText(text);
  }
  std::string number;
  for (const char c : text) {
    if (c != thousands) number += c;
  }
  // A text that is no number is named as it was written.
  try {
    return StrToFloat(number, std::string(1, mark));
  } catch (const EConvertError&) {
    RefuseFloatText(text);
  }
}

std::vector<ReadingsRow> LoadReadingsFile(const std::string& file_name,
                                          const ReadingsLayout& layout) {
  if (!FileExists(file_name)) {
    // A folder is there, but is no file to read.
    const std::error_code missing = std::make_error_code(
        DirectoryExists(file_name) ? std::errc::is_a_directory
                                   : std::errc::no_such_file_or_directory);
    throw EInOutError(CannotOpenFileMessage(file_name, missing), missing);
  }
  CsvTable lines;
  LoadCSV(lines, file_name);
  const auto date_cell = static_cast<std::size_t>(layout.date_column - 1);
  const auto value_cell = static_cast<std::size_t>(layout.value_column - 1);
  const bool default_columns =
      layout.date_column == 1 && layout.value_column == 2;
  std::vector<ReadingsRow> rows;
  for (std::size_t i = 0; i < lines.lines().size(); ++i) {
    const std::string& line = lines.lines()[i];
    // The files the table loads are far below 2^31 bytes.
    const int line_number = static_cast<int>(i + 1);
    const auto fail = [&](std::size_t column, const std::string& detail) {
      throw DatedFileError(file_name, line_number, static_cast<int>(column),
                           detail);
    };
    if (line.empty()) continue;
    const std::vector<Cell> cells = CellsOf(line);
    const std::size_t wanted = std::max(date_cell, value_cell);
    if (cells.size() <= wanted) {
      if (i == 0 && IsWordsAlone(cells)) continue;  // a header
      fail(line.size() + 1, default_columns
                                ? std::string("expected \"date;value\"")
                                : "no column " + std::to_string(wanted + 1));
    }
    const Cell& date = cells[date_cell];
    std::optional<Day> day;
    if (layout.date_format) {
      day = ParseDateWithFormat(date.text, *layout.date_format);
    } else {
      day = ParseDayText(date.text);
    }
    const Cell& value = cells[value_cell];
    // Converted as a run converts a log file's value, with the mark the
    // row was written with.
    std::optional<long double> number;
    try {
      number = ReadSpreadsheetNumber(value.text, layout.decimal_mark);
    } catch (const EConvertError&) {
    }
    // A header, in whatever language: neither a date nor a number.
    if (i == 0 && !day && !number) continue;
    if (!day) {
      fail(date.column, "'" + ShownText(date.text) + "' is not a date");
    }
    if (!number) {
      fail(value.column, "'" + ShownText(value.text) + "' is not a number");
    }
    // A row no meter reads would stand in the CSV file as "INF" or "-5".
    if (const std::optional<std::string> fault =
            OutOfBounds(*number, value.text, kMeterReadingBounds)) {
      fail(value.column, *fault);
    }
    rows.push_back({*day, *number});
  }
  return rows;
}

void ImportDays(const RunSettings& settings, const ImportSource& source,
                CsvTable& table, const ImportEnvironment& environment) {
  const FileLock lock(LockFilePath(settings.csv_file), environment.on_wait);
  table.Clear();
  LoadCSV(table, settings.csv_file);
  std::exception_ptr first_bad_value;
  std::vector<DayLine> lines;
  if (source.logs) {
    first_bad_value = ImportLogFiles(settings, table, environment, lines);
  } else {
    ImportReadings(source, table, environment, lines);
  }
  TellDays(lines, table, environment);
  if (environment.dry_run) {
    if (environment.on_line) {
      environment.on_line("dry run: " + settings.csv_file + " left as it was");
    }
  } else {
    SaveCSV(table, settings.csv_file);
  }
  // As a run tells of a value that did not convert once it has saved.
  if (first_bad_value) std::rethrow_exception(first_bad_value);
}

}  // namespace torvalin
