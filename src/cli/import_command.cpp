#include "cli/import_command.h"

#include <exception>
#include <optional>
#include <string>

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

// The source the options name. Throws UsageError unless they name one, and
// a date format only for the readings, with the fields %d, %m and a year,
// each once.
ImportSource ImportSourceOf(const CommandLine& line) {
  if (line.logs == line.readings.has_value()) {
    throw UsageError("import takes either --logs or --readings FILE");
  }
  if (line.date_format) {
    if (!line.readings) throw UsageError("--date-format goes with --readings");
    if (const std::optional<DateFormatFault> fault =
            CheckDateFormat(*line.date_format)) {
      throw UsageError(
          *fault == DateFormatFault::kUnknownField
              ? "--date-format takes only the fields %d %m %Y %y"
              : "--date-format needs %d, %m and %Y or %y, each once");
    }
  }
  return {.logs = line.logs,
          .readings_file = line.readings.value_or(""),
          .date_format = line.date_format};
}

}  // namespace

int RunImport(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const ImportSource source = ImportSourceOf(line);
  const RunSettings settings = ResolveSettings(line).ToRunSettings();
  ImportEnvironment environment;
  environment.decimal_separator = LocaleDecimalSeparator();
  environment.dry_run = line.dry_run;
  environment.on_line = [&](const std::string& text) { err << text << '\n'; };
  environment.on_wait = [&] {
    err << WaitingForRunText(settings.csv_file) << std::endl;
  };
  try {
    CsvTable table;
    ImportDays(settings, source, table, environment);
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
