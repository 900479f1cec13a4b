/*
 * Turns the parsed options into one import of missing days, taken either from log files or from a
 * file of readings. RunImport has ImportSourceOf check the options first, then resolves the
 * settings and hands both to ImportDays with an environment whose callbacks print to err. Only the
 * finished table goes to out, so a redirected table stays apart from the progress lines. The
 * constants at the end describe the same options to the command table and its usage text.
 */
#include "cli/import_command.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "cli/cli_settings.h"
#include "cli/collect_command.h"
#include "cli/commands.h"
#include "collection/collection_run.h"
#include "collection/day_outcome_text.h"
#include "collection/import_run.h"
#include "platform/failure_text.h"
#include "platform/locale_settings.h"
#include "table/csv_table.h"
#include "table/dated_file.h"

namespace torvalin::cli {

namespace {

// The date and value columns of "N,M": two different whole numbers from 1.
std::optional<std::pair<int, int>> ColumnsOf(std::string_view text) {
  // The split is at the first comma, so in "1,2,3" the second part is "2,3", which fails the digit
  // check and gives nothing.
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // At most four digits keep the number far below the limit of int: "9999" is the highest column,
  // and "00001" is refused for its length. Signs and spaces are no digits, so "1, 3" gives nothing
  // either.
  const auto column = [](std::string_view digits) -> std::optional<int> {
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int number = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // "0" passes the digit check, but columns count from 1.
    if (number < 1) return std::nullopt;
    return number;
  };
  const std::optional<int> date = column(text.substr(0, comma));
  const std::optional<int> value = column(text.substr(comma + 1));
  // The numbers are compared, not the texts, so "1,01" is refused as the same column twice.
  if (!date || !value || *date == *value) return std::nullopt;
  return std::pair(*date, *value);
}

// The source the options name. Throws UsageError unless they name one, and
// a layout only for the readings: a date format with the fields %d, %m and
// a year, each once, two columns and a decimal mark "," or ".".
ImportSource ImportSourceOf(const CommandLine& line) {
  // The two sides are equal when both sources are given or neither is, so one test covers both
  // mistakes.
  if (line.logs == line.readings.has_value()) {
    throw UsageError("import takes either --logs or --readings FILE");
  }
  if (line.date_format) {
    // An option that describes the readings is refused with --logs rather than ignored, here and
    // for the two below.
    if (!line.readings) throw UsageError("--date-format goes with --readings");
    if (const std::optional<DateFormatFault> fault =
            CheckDateFormat(*line.date_format)) {
      throw UsageError(
          *fault == DateFormatFault::kUnknownField
              ? "--date-format takes only the fields %d %m %Y %y"
              : "--date-format needs %d, %m and %Y or %y, each once");
    }
  }
  // Whatever the options leave out keeps the defaults of ReadingsLayout; with --logs the whole
  // layout does.
  ReadingsLayout layout;
  layout.date_format = line.date_format;
  if (line.columns) {
    if (!line.readings) throw UsageError("--columns goes with --readings");
    const std::optional<std::pair<int, int>> columns = ColumnsOf(*line.columns);
    if (!columns) {
      throw UsageError(
          "--columns takes the date's and the value's column, such as 1,3");
    }
    // Writes the pair into two fields at once: "1,3" sets date_column to 1 and value_column to 3.
    std::tie(layout.date_column, layout.value_column) = *columns;
  }
  if (line.decimal) {
    if (!line.readings) throw UsageError("--decimal goes with --readings");
    if (*line.decimal != "," && *line.decimal != ".") {
      throw UsageError("--decimal takes \",\" or \".\"");
    }
    // front() has a character to take because the check above lets only a one-character text
    // through.
    layout.decimal_mark = line.decimal->front();
  }
  return {.logs = line.logs,
          .readings_file = line.readings.value_or(""),
          .layout = layout};
}

}  // namespace

int RunImport(const CommandLine& line, std::ostream& out, std::ostream& err) {
  // Comes before the settings are resolved and outside the try block, so a wrong combination of
  // options leaves as UsageError before anything is read or written for the run.
  const ImportSource source = ImportSourceOf(line);
  const ResolvedSettings resolved = ResolveSettings(line, err);
  const RunSettings settings = resolved.ToRunSettings();
  ImportEnvironment environment;
  environment.events = RunEvents(line, resolved, settings.csv_file, err);
  environment.decimal_separator = LocaleDecimalSeparator();
  environment.dry_run = line.dry_run;
  // The callbacks hold references to err and to the local settings, so the environment must not be
  // used after this function returns.
  environment.on_line = [&](const std::string& text) { err << text << '\n'; };
  environment.on_wait = [&] {
    // std::endl flushes, so the user sees why nothing happens while the wait lasts.
    err << WaitingForRunText(settings.csv_file) << std::endl;
  };
  try {
    CsvTable table;
    ImportDays(settings, source, table, environment);
    // Reached only when ImportDays did not throw, so a failed import prints no table. A dry run
    // prints none either; its result is the lines on err.
    if (!line.dry_run) out << table.Text() << std::flush;
  } catch (const DatedFileError& bad_row) {
    err << "torvalin-cli: " << bad_row.what() << '\n';
    return kExitUsage;
  } catch (const std::exception& failure) {
    err << FailureTextNamingFile(failure) << '\n';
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
constexpr Option kColumns{"--columns", "", "N,M",
                          "the date's and the value's column of\n"
                          "--readings (default 1,2)",
                          &CommandLine::columns};
constexpr Option kDecimal{"--decimal", "", "MARK",
                          "the decimal mark of --readings, \",\" or \".\";\n"
                          "the other separates thousands",
                          &CommandLine::decimal};
constexpr Option kDryRun = Switch("--dry-run",
                                  "import: print what would be added, save\n"
                                  "nothing",
                                  &CommandLine::dry_run);

// A new option goes here to be listed in the usage, into kOptions to be taken by the command, and
// into kSynopsis, because a synopsis that is not empty replaces the one made from kOptions.
constexpr const Option* kOwnOptions[] = {&kLogs,    &kReadings, &kDateFormat,
                                         &kColumns, &kDecimal,  &kDryRun};

// The import works on a run's files, and on nothing of the device.
constexpr const Option* kOptions[] = {&kDirOption, &kCsvOption, &kConfigOption,
                                      &kLogs,      &kReadings,  &kDateFormat,
                                      &kColumns,   &kDecimal,   &kDryRun};

// A piece without a joint is kApart and opens its own brackets. The first three make "[--logs |
// --readings FILE [--date-format F]]".
constexpr SynopsisPiece kSynopsis[] = {{&kLogs},
                                       {&kReadings, Joint::kOr},
                                       {&kDateFormat, Joint::kWithin},
                                       {&kColumns},
                                       {&kDecimal},
                                       {&kDirOption},
                                       {&kCsvOption},
                                       {&kConfigOption},
                                       {&kDryRun}};

}  // namespace

// The extern declaration in the header gives this constant external linkage; constexpr alone would
// keep it local to this source file.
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
