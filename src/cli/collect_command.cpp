#include "cli/collect_command.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "cli/report_command.h"
#include "collection/collection_run.h"
#include "collection/day_outcome_text.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "platform/locale_settings.h"
#include "readings/event_readings.h"
#include "readings/events.h"
#include "readings/reading_checks.h"
#include "report/report_settings.h"
#include "settings/ini_file.h"
#include "table/csv_table.h"

namespace torvalin::cli {

namespace {

void PrintDay(const DayOutcome& outcome, const std::string& decimal_separator,
              const std::string& note, std::ostream& err) {
  err << DayOutcomeText(outcome, decimal_separator);
  if (!note.empty()) err << "  (" << note << ')';
  err << '\n';
}

// The readings of the table a run appends to, under the events the report
// applies: read whole once and then only its new lines, since a run of many
// days on a long table would otherwise read it once a day.
class RunReadings {
 public:
  explicit RunReadings(EventList events) : events_(std::move(events)) {}

  const std::vector<Reading>& Of(const CsvTable& table) {
    const std::vector<std::string>& lines = table.lines();
    if (!read_) {
      readings_ = TableReadings(table);
      read_ = true;
    } else {
      // A fetched day had no line before, so its row is its reading.
      for (std::size_t i = lines_read_; i < lines.size(); ++i) {
        const std::optional<Reading> reading = ParseReadingLine(lines[i]);
        if (!reading || reading->value == 0) continue;
        readings_.insert(
            std::upper_bound(
                readings_.begin(), readings_.end(), reading->day,
                [](Day day, const Reading& r) { return day < r.day; }),
            *reading);
      }
    }
    lines_read_ = lines.size();
    if (events_.empty()) return readings_;
    // So that a day after a reading marked 'ignore', or a new meter's, is
    // not found misread again.
    under_events_ = ApplyEvents(readings_, events_).readings;
    return under_events_;
  }

 private:
  EventList events_;
  bool read_ = false;
  std::size_t lines_read_ = 0;
  std::vector<Reading> readings_;
  std::vector<Reading> under_events_;
};

}  // namespace

EventList RunEvents(const CommandLine& line, const ResolvedSettings& resolved,
                    const std::string& csv_file, std::ostream& err) {
  try {
    const ReportChoices choices =
        ResolveReportChoices(line, TIniFile(resolved.config_path), csv_file);
    if (!choices.events_found || choices.events.value.empty()) return {};
    return LoadEvents(choices.events.value);
  } catch (const std::exception& failure) {
    err << FailureTextNamingFile(failure)
        << " (the checks go on without its events)\n";
    return {};
  }
}

namespace {

// The note for the value just fetched on |day|, now one of |readings|;
// empty when it fits the readings before it.
std::string MisreadNoteOn(const std::vector<Reading>& readings, Day day,
                          const std::string& decimal_separator) {
  const std::optional<Misread> misread = CheckReadingOn(readings, day);
  return misread ? MisreadNote(*misread, decimal_separator) : "";
}

void PrintDaysToCheck(const std::vector<std::string>& days, std::ostream& err) {
  if (!days.empty()) err << DaysToCheckText(days) << '\n';
}

}  // namespace

int RunCollect(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const ResolvedSettings resolved = ResolveSettings(line, err);
  const RunSettings settings = resolved.ToRunSettings();
  resolved.CheckDayCountOption();
  const std::optional<long long> stale_after = resolved.StaleAfterDays();
  RunEnvironment environment;
  environment.decimal_separator = LocaleDecimalSeparator();
  CsvTable table;
  std::vector<std::string> days_to_check;
  RunReadings run_readings(RunEvents(line, resolved, settings.csv_file, err));
  // Warnings, not errors: a device may serve its files under a prefix.
  for (const std::string& warning : SeparatorWarnings(settings)) {
    err << warning << '\n';
  }
  long long failed_days = 0;
  bool any_fetched = false;
  std::optional<DayOutcome> first_failure;
  // The run appends a day's row before it reports the day.
  environment.on_day = [&](const DayOutcome& outcome) {
    if (outcome.kind == DayOutcome::Kind::kFailed) {
      ++failed_days;
      if (!first_failure) first_failure = outcome;
    } else if (outcome.kind == DayOutcome::Kind::kFetched) {
      any_fetched = true;
    }
    std::string note;
    if (outcome.kind == DayOutcome::Kind::kFetched) {
      note = MisreadNoteOn(run_readings.Of(table), outcome.day,
                           environment.decimal_separator);
      if (!note.empty()) days_to_check.push_back(DateText(outcome.day));
    }
    if (!line.quiet || !note.empty()) {
      PrintDay(outcome, environment.decimal_separator, note, err);
    }
  };
  if (!line.quiet) {
    // At once, not when the run ends: a run that seems to hang says why.
    environment.on_wait = [&] {
      err << WaitingForRunText(settings.csv_file) << std::endl;
    };
  }
  // With --quiet too: a cron line whose every day fails is never silent.
  const auto tell_all_failed = [&] {
    if (failed_days > 0 && !any_fetched && first_failure) {
      err << AllDaysFailedText(failed_days, *first_failure, settings) << '\n';
    }
  };
  int status = kExitSuccess;
  std::string failure_text;
  try {
    DownloadLogfiles(settings, table, environment);
  } catch (const EConvertError& bad_value) {
    // Thrown once the table is saved: its age still counts.
    failure_text = FailureTextNamingFile(bad_value);
    status = kExitRunFailed;
  } catch (const std::exception& failure) {
    PrintDaysToCheck(days_to_check, err);
    tell_all_failed();
    err << FailureTextNamingFile(failure) << '\n';
    return kExitRunFailed;
  }
  PrintDaysToCheck(days_to_check, err);
  tell_all_failed();
  if (status == kExitSuccess) {
    if (!line.quiet) out << table.Text() << std::flush;
  } else {
    err << failure_text << '\n';
  }
  if (stale_after) {
    if (const std::optional<StaleValues> stale = CheckStale(
            TableReadings(table), environment.clock().day, *stale_after)) {
      err << StaleMessage(*stale) << '\n';
      status = kExitStale;
    }
  }
  return status;
}

constexpr Option kUrlOption{"--url", "", "URL",
                            "the meter's log folder, ending in \"/\"",
                            &CommandLine::url};
constexpr Option kDaysOption{"--days", "", "N",
                             "how many past days to cover (default 30)",
                             &CommandLine::day_count};
constexpr Option kDirOption{"--dir", "", "FOLDER",
                            "the download folder, ending in \"/\"",
                            &CommandLine::download_folder};
constexpr Option kCsvOption{
    "--csv", "", "FILE", "the CSV file of collected days", &CommandLine::csv};
constexpr Option kConfigOption{"--config", "", "FILE",
                               "read settings from FILE instead of config.ini",
                               &CommandLine::config};
constexpr Option kStaleAfterOption{
    "--stale-after", "", "N",
    "exit 3 when the newest good value is more\n"
    "than N days old; default [COLLECT] StaleAfter",
    &CommandLine::stale_after};

namespace {

constexpr Option kQuiet =
    Switch("--quiet", "print nothing but a failure's message",
           &CommandLine::quiet, "-q");

constexpr const Option* kOptions[] = {
    &kUrlOption,    &kDaysOption, &kDirOption,       &kCsvOption,
    &kConfigOption, &kQuiet,      &kStaleAfterOption};

}  // namespace

constexpr Command kCollectCommand{
    .name = "collect",
    .summary =
        "Downloads the meter's log file of every past day that the\n"
        "CSV file lacks, appends a row per day and saves the file.\n"
        "Prints a line per day to stderr and the table to stdout;\n"
        "a value that looks misread gets a note, shown with --quiet.",
    .options = kOptions,
    .own_options = kOptions,
    .synopsis = {},
    .run = RunCollect};

}  // namespace torvalin::cli
