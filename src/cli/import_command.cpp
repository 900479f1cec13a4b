#include "cli/import_command.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "calendar/calendar.h"
#include "cli/cli_settings.h"
#include "cli/collect_command.h"
#include "cli/commands.h"
#include "collection/collection_run.h"
#include "collection/log_value.h"
#include "platform/ascii.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/locale_settings.h"
#include "readings/readings.h"
#include "table/csv_file.h"
#include "table/value_bounds.h"
#include "table/value_table.h"
#include "text/str_to_float.h"
#include "text/value_text.h"

namespace torvalin::cli {

namespace {

namespace fs = std::filesystem;

// A row of the readings file that does not fit; the message names the
// file, the line and the column.
class BadReadingsFile : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The date of a log file's name "log_yyyy-mm-dd.txt"; nullopt for others.
std::optional<std::string> LogFileDate(std::string_view name) {
  constexpr std::string_view kPrefix = "log_";
  constexpr std::string_view kSuffix = ".txt";
  if (name.size() != kPrefix.size() + 10 + kSuffix.size() ||
      !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  const std::string_view date = name.substr(kPrefix.size(), 10);
  if (!ParseDateText(date)) return std::nullopt;
  return std::string(date);
}

// The dates of the log files in |folder|, in date order.
std::vector<std::string> LogFileDates(const std::string& folder) {
  std::vector<std::string> dates;
  std::error_code error;
  fs::directory_iterator entries(PathOf(folder), error);
  if (error) {
    throw EInOutError(CannotOpenFileMessage(folder, error), error);
  }
  for (const fs::directory_entry& entry : entries) {
    if (!entry.is_regular_file(error)) continue;
    const std::u8string name = entry.path().filename().u8string();
    if (std::optional<std::string> date =
            LogFileDate(std::string(name.begin(), name.end()))) {
      dates.push_back(std::move(*date));
    }
  }
  std::ranges::sort(dates);
  return dates;
}

// Reads |digits| ASCII digits (|min_digits| to |max_digits|) of |text| at
// |pos|, advancing it.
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

// The "yyyy-mm-dd" of |text| read by |format|, whose fields are %d, %m
// (one or two digits), %Y (four) and %y (two, 2000 on); nullopt when it
// does not fit or is no real date.
std::optional<std::string> ParseDate(std::string_view text,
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
  if (pos != text.size() || year < 0 || month < 0 || day < 0) {
    return std::nullopt;
  }
  const std::string date =
      std::string(4 - std::min<std::size_t>(4, std::to_string(year).size()),
                  '0') +
      std::to_string(year) + '-' + (month < 10 ? "0" : "") +
      std::to_string(month) + '-' + (day < 10 ? "0" : "") + std::to_string(day);
  if (!ParseDateText(date)) return std::nullopt;
  return date;
}

// Throws UsageError unless |format| has the fields %d, %m and a year, each
// once, and no other "%".
void CheckDateFormat(std::string_view format) {
  std::string fields;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    const char field = i + 1 < format.size() ? format[++i] : '\0';
    if (std::string_view("dmYy").find(field) == std::string_view::npos ||
        field == '\0') {
      throw UsageError("--date-format takes only the fields %d %m %Y %y");
    }
    fields += field == 'y' ? 'Y' : field;
  }
  std::ranges::sort(fields);
  if (fields != "Ydm") {
    throw UsageError("--date-format needs %d, %m and %Y or %y, each once");
  }
}

struct ImportRow {
  std::string date_text;
  long double value = 0;
};

// The rows of the readings file |file_name|; blank lines and a header line
// "Date;Value" are skipped. Throws BadReadingsFile.
std::vector<ImportRow> LoadReadingsFile(
    const std::string& file_name, const std::optional<std::string>& format) {
  if (!FileExists(file_name)) {
    // A folder is there, but is no file to read.
    const std::error_code missing = std::make_error_code(
        DirectoryExists(file_name) ? std::errc::is_a_directory
                                   : std::errc::no_such_file_or_directory);
    throw EInOutError(CannotOpenFileMessage(file_name, missing), missing);
  }
  ValueTable lines;
  LoadCSV(lines, file_name);
  std::vector<ImportRow> rows;
  for (std::size_t i = 0; i < lines.lines().size(); ++i) {
    const std::string& line = lines.lines()[i];
    const std::string where = file_name + ":" + std::to_string(i + 1) + ":";
    if (line.empty() || (i == 0 && EqualsIgnoringAsciiCase(line, kCsvHeader))) {
      continue;
    }
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string::npos) {
      throw BadReadingsFile(where + std::to_string(line.size() + 1) +
                            ": expected \"date;value\"");
    }
    const std::string_view date = std::string_view(line).substr(0, semicolon);
    std::optional<std::string> date_text;
    if (format) {
      date_text = ParseDate(date, *format);
    } else {
      date_text = ParseDate(date, "%Y-%m-%d");
      if (!date_text) date_text = ParseDate(date, "%d.%m.%Y");
    }
    if (!date_text) {
      throw BadReadingsFile(where + "1: '" + ShownText(date) +
                            "' is not a date");
    }
    const std::string_view value = std::string_view(line).substr(semicolon + 1);
    // Converted as a run converts a log file's value, with the separator
    // the row was written with.
    long double number = 0;
    try {
      number = StrToFloat(
          value, value.find(',') != std::string_view::npos ? "," : ".");
    } catch (const EConvertError&) {
      throw BadReadingsFile(where + std::to_string(semicolon + 2) + ": '" +
                            ShownText(value) + "' is not a number");
    }
    // A row no meter reads would stand in the CSV file as "INF" or "-5".
    if (const std::optional<std::string> fault =
            OutOfBounds(number, value, kMeterReadingBounds)) {
      throw BadReadingsFile(where + std::to_string(semicolon + 2) + ": " +
                            *fault);
    }
    rows.push_back({std::move(*date_text), number});
  }
  return rows;
}

// The value text of |date_text|'s last row in |table|, as the table would
// write it; nullopt when no row holds that date.
std::optional<std::string> RowValueText(const ValueTable& table,
                                        const std::string& date_text,
                                        const std::string& separator) {
  std::optional<std::string> text;
  for (const std::string& line : table.lines()) {
    const std::optional<report::Reading> reading =
        report::ParseReadingLine(line);
    if (reading && DateText(reading->day) == date_text) {
      text = FormatValueText(reading->value, separator);
    }
  }
  return text;
}

}  // namespace

int RunImport(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (line.logs == line.readings.has_value()) {
    throw UsageError("import takes either --logs or --readings FILE");
  }
  if (line.date_format) {
    if (!line.readings) throw UsageError("--date-format goes with --readings");
    CheckDateFormat(*line.date_format);
  }
  const RunSettings settings = ResolveSettings(line).ToRunSettings();
  const std::string separator = LocaleDecimalSeparator();
  const std::string_view added =
      line.dry_run ? "  would import  " : "  imported  ";
  std::exception_ptr first_bad_value;
  try {
    const FileLock lock(LockFilePath(settings.csv_file), [&] {
      err << "waiting for the other run on " << settings.csv_file << " to end"
          << std::endl;
    });
    ValueTable table;
    LoadCSV(table, settings.csv_file);
    if (line.logs) {
      for (const std::string& date_text :
           LogFileDates(settings.download_folder)) {
        if (table.ContainsWord(date_text)) continue;
        long double value = 0;
        try {
          // As a run takes the value of the file it has just downloaded.
          value = LoadDayValue(
              settings.download_folder + "log_" + date_text + ".txt",
              separator);
        } catch (const EConvertError& bad_value) {
          if (!first_bad_value) first_bad_value = std::current_exception();
          err << date_text << "  no value  " << bad_value.what() << '\n';
          continue;
        }
        table.AppendRow(date_text, value, separator);
        err << date_text << added << FormatValueText(value, separator) << '\n';
      }
    } else {
      std::vector<ImportRow> rows =
          LoadReadingsFile(*line.readings, line.date_format);
      std::ranges::stable_sort(rows, {}, &ImportRow::date_text);
      for (const ImportRow& row : rows) {
        const std::string value_text = FormatValueText(row.value, separator);
        if (table.ContainsWord(row.date_text)) {
          const std::optional<std::string> present =
              RowValueText(table, row.date_text, separator);
          if (present && *present != value_text) {
            err << row.date_text << "  conflict  " << value_text
                << " (the CSV file has " << *present << ")\n";
          } else {
            err << row.date_text << "  present\n";
          }
          continue;
        }
        table.AppendRow(row.date_text, row.value, separator);
        err << row.date_text << added << value_text << '\n';
      }
    }
    if (line.dry_run) {
      err << "dry run: " << settings.csv_file << " left as it was\n";
    } else {
      SaveCSV(table, settings.csv_file);
    }
    // As a run tells of a value that did not convert once it has saved.
    if (first_bad_value) std::rethrow_exception(first_bad_value);
    if (!line.dry_run) out << table.Text() << std::flush;
  } catch (const BadReadingsFile& bad_row) {
    err << "torvalin-cli: " << bad_row.what() << '\n';
    return kExitUsage;
  } catch (const std::exception& failure) {
    err << FailureText(failure) << '\n';
    return kExitRunFailed;
  }
  return kExitSuccess;
}

namespace {

constexpr Option kLogs = Switch("--logs",
                                "import: take the days from the log files in\n"
                                "the download folder",
                                &CommandLine::logs);
constexpr Option kReadings{"--readings", "", "FILE",
                           "import: take the days from FILE's rows\n"
                           "\"date;value\"",
                           &CommandLine::readings};
constexpr Option kDateFormat{"--date-format", "", "F",
                             "the dates of --readings, such as %d/%m/%Y\n"
                             "(default yyyy-mm-dd or dd.mm.yyyy)",
                             &CommandLine::date_format};
constexpr Option kDryRun = Switch("--dry-run",
                                  "import: print what would be added, save\n"
                                  "nothing",
                                  &CommandLine::dry_run);

constexpr const Option* kOwnOptions[] = {&kLogs, &kReadings, &kDateFormat,
                                         &kDryRun};

// The import works on a run's files, and on nothing of the device.
constexpr const Option* kOptions[] = {&kDirOption, &kCsvOption, &kConfigOption,
                                      &kLogs,      &kReadings,  &kDateFormat,
                                      &kDryRun};

constexpr SynopsisPiece kSynopsis[] = {{&kLogs},
                                       {&kReadings, Joint::kOr},
                                       {&kDateFormat, Joint::kWithin},
                                       {&kDirOption},
                                       {&kCsvOption},
                                       {&kConfigOption},
                                       {&kDryRun}};

}  // namespace

constexpr Command kImportCommand{
    .name = "import",
    .summary =
        "Adds the days the CSV file lacks from the log files\n"
        "already downloaded, or from a file of readings, and\n"
        "saves the file. Prints a line per day to stderr.",
    .options = kOptions,
    .own_options = kOwnOptions,
    .synopsis = kSynopsis,
    .run = RunImport};

}  // namespace torvalin::cli
