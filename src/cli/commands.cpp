#include "cli/commands.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "cli/collect_command.h"
#include "cli/import_command.h"
#include "cli/report_command.h"
#include "cli/serve_command.h"
#include "cli/settings_command.h"
#include "platform/errors.h"
#include "platform/failure_text.h"

#ifndef TORVALIN_VERSION
#define TORVALIN_VERSION "unknown"
#endif

namespace torvalin::cli {

namespace {

// The options, in the order the usage text lists them.
constexpr Option kUrl{"--url", "", "URL",
                      "the meter's log folder, ending in \"/\"",
                      &CommandLine::url};
constexpr Option kDays{"--days", "", "N",
                       "how many past days to cover (default 30)",
                       &CommandLine::day_count};
constexpr Option kDir{"--dir", "", "FOLDER",
                      "the download folder, ending in \"/\"",
                      &CommandLine::download_folder};
constexpr Option kCsv{"--csv", "", "FILE", "the CSV file of collected days",
                      &CommandLine::csv};
constexpr Option kConfig{"--config", "", "FILE",
                         "read settings from FILE instead of config.ini",
                         &CommandLine::config};
constexpr Option kQuiet{.name = "--quiet",
                        .short_name = "-q",
                        .value = "",
                        .help = "print nothing but a failure's message",
                        .text = nullptr,
                        .flag = &CommandLine::quiet};
constexpr Option kStaleAfter{"--stale-after", "", "N",
                             "exit 3 when the newest good value is more\n"
                             "than N days old; default [COLLECT] StaleAfter",
                             &CommandLine::stale_after};
constexpr Option kBy{"--by", "", "PERIOD",
                     "day, week (ISO), month (default), year or bill\n"
                     "(the billing year)",
                     &CommandLine::by};
constexpr Option kFrom{"--from", "", "DATE",
                       "count the days from DATE (yyyy-mm-dd) on",
                       &CommandLine::from};
constexpr Option kTo{"--to", "", "DATE", "count the days up to DATE, included",
                     &CommandLine::to};
constexpr Option kFactor{"--factor", "", "X",
                         "energy per unit of reading (kWh per m3: calorific\n"
                         "value times z-number); default [REPORT] Factor",
                         &CommandLine::factor};
constexpr Option kPrice{"--price", "", "P",
                        "price per unit of energy (per unit of reading\n"
                        "without a factor); default [REPORT] Price",
                        &CommandLine::price};
constexpr Option kFormat{"--format", "", "F", "table (default), csv or json",
                         &CommandLine::format};
constexpr Option kChart{"--chart", "", "FILE",
                        "also write an SVG chart of the periods to FILE",
                        &CommandLine::chart};

constexpr Option kTariffs{"--tariffs", "", "FILE",
                          "the dated tariffs; default [REPORT] Tariffs,\n"
                          "else Tariffs.csv beside the CSV file",
                          &CommandLine::tariffs};
constexpr Option kBillingStart{"--billing-start", "", "MM-DD",
                               "the billing year's first day; default\n"
                               "[REPORT] BillingStart, else 01-01",
                               &CommandLine::billing_start};
constexpr Option kTemperatures{"--temperatures", "", "FILE",
                               "daily mean outdoor temperatures (Date;\n"
                               "Temperature); default [REPORT] Temperatures",
                               &CommandLine::temperatures};
constexpr Option kEvents{"--events", "", "FILE",
                         "what happened to the meter (Date;Event;Value;\n"
                         "Note); default [REPORT] Events, else\n"
                         "Events.csv beside the CSV file",
                         &CommandLine::events};
constexpr Option kCompare{.name = "--compare",
                          .short_name = "",
                          .value = "",
                          .help = "add the same period a year before",
                          .text = nullptr,
                          .flag = &CommandLine::compare};
constexpr Option kForecast{.name = "--forecast",
                           .short_name = "",
                           .value = "",
                           .help = "add where the open period is heading",
                           .text = nullptr,
                           .flag = &CommandLine::forecast};

constexpr Option kLogs{.name = "--logs",
                       .short_name = "",
                       .value = "",
                       .help =
                           "import: take the days from the log files in\n"
                           "the download folder",
                       .text = nullptr,
                       .flag = &CommandLine::logs};
constexpr Option kReadings{"--readings", "", "FILE",
                           "import: take the days from FILE's rows\n"
                           "\"date;value\"",
                           &CommandLine::readings};
constexpr Option kDateFormat{"--date-format", "", "F",
                             "the dates of --readings, such as %d/%m/%Y\n"
                             "(default yyyy-mm-dd or dd.mm.yyyy)",
                             &CommandLine::date_format};
constexpr Option kDryRun{.name = "--dry-run",
                         .short_name = "",
                         .value = "",
                         .help =
                             "import: print what would be added, save\n"
                             "nothing",
                         .text = nullptr,
                         .flag = &CommandLine::dry_run};

constexpr Option kListen{"--listen", "", "ADDRESS:PORT",
                         "serve: where to listen (default [SERVE] Listen,\n"
                         "else 127.0.0.1:8080; port 0: a free one)",
                         &CommandLine::listen};
constexpr Option kTokenFile{"--token-file", "", "FILE",
                            "serve: the file of the token every request\n"
                            "needs (default [SERVE] TokenFile, else [SERVE]\n"
                            "Token; needed off loopback)",
                            &CommandLine::token_file};
constexpr Option kOpen{.name = "--open",
                       .short_name = "",
                       .value = "",
                       .help = "serve: open the page in the default browser",
                       .text = nullptr,
                       .flag = &CommandLine::open};
constexpr Option kNewToken{.name = "--new-token",
                           .short_name = "",
                           .value = "",
                           .help =
                               "serve: store a new random token in [SERVE]\n"
                               "Token, print it and end",
                           .text = nullptr,
                           .flag = &CommandLine::new_token};

// The usage lists them in groups: a run's, the report's own, the import's,
// the server's.
constexpr const Option* kRunGroup[] = {&kUrl,    &kDays,  &kDir,       &kCsv,
                                       &kConfig, &kQuiet, &kStaleAfter};
constexpr const Option* kReportGroup[] = {
    &kBy,       &kFrom,         &kTo,           &kFactor, &kPrice,
    &kTariffs,  &kBillingStart, &kTemperatures, &kEvents, &kCompare,
    &kForecast, &kFormat,       &kChart};
constexpr const Option* kImportGroup[] = {&kLogs, &kReadings, &kDateFormat,
                                          &kDryRun};
constexpr const Option* kServeGroup[] = {&kListen, &kTokenFile, &kOpen,
                                         &kNewToken};
constexpr std::span<const Option* const> kOptionGroups[] = {
    kRunGroup, kReportGroup, kImportGroup, kServeGroup};

// What each command takes. settings shows what a run would use, so it
// takes a run's texts, but --quiet would leave it nothing to print. The
// report reads the CSV file and the settings file, nothing else of a run's
// settings.
constexpr const Option* kCollectOptions[] = {
    &kUrl, &kDays, &kDir, &kCsv, &kConfig, &kQuiet, &kStaleAfter};
constexpr const Option* kSettingsOptions[] = {
    &kUrl,     &kDays,         &kDir,          &kCsv,    &kConfig,
    &kTariffs, &kBillingStart, &kTemperatures, &kEvents, &kStaleAfter};
constexpr const Option* kReportOptions[] = {
    &kCsv,          &kConfig, &kBy,       &kFrom,         &kTo,
    &kFactor,       &kPrice,  &kTariffs,  &kBillingStart, &kCompare,
    &kTemperatures, &kEvents, &kForecast, &kFormat,       &kChart};

// The import works on a run's files, and on nothing of the device.
constexpr const Option* kImportOptions[] = {
    &kDir, &kCsv, &kConfig, &kLogs, &kReadings, &kDateFormat, &kDryRun};

// The server collects as collect does and reports as report does.
constexpr const Option* kServeOptions[] = {
    &kUrl,       &kDays,         &kDir,          &kCsv,    &kConfig,
    &kTariffs,   &kBillingStart, &kTemperatures, &kEvents, &kListen,
    &kTokenFile, &kOpen,         &kNewToken};

int RunVersion(const CommandLine&, std::ostream& out, std::ostream&) {
  out << "torvalin-cli " TORVALIN_VERSION "\n";
  return kExitSuccess;
}

int RunHelp(const CommandLine&, std::ostream& out, std::ostream&) {
  out << UsageText();
  return kExitSuccess;
}

constexpr Command kCommands[] = {
    {"collect",
     "[--url URL] [--days N] [--dir FOLDER]\n"
     "[--csv FILE] [--config FILE] [--quiet]\n"
     "[--stale-after N]",
     "Downloads the meter's log file of every past day that the\n"
     "CSV file lacks, appends a row per day and saves the file.\n"
     "Prints a line per day to stderr and the table to stdout;\n"
     "a value that looks misread gets a note, shown with --quiet.",
     kCollectOptions, RunCollect},
    {"settings", "[--config FILE] [OPTIONS]",
     "Prints the settings file collect would read and why,\n"
     "the four settings it would use and the report's files\n"
     "and billing start, and where each comes from.",
     kSettingsOptions, RunSettingsCommand},
    {"report",
     "[--csv FILE] [--config FILE]\n"
     "[--by day|week|month|year|bill] [--from DATE]\n"
     "[--to DATE] [--factor X] [--price P]\n"
     "[--tariffs FILE] [--billing-start MM-DD]\n"
     "[--temperatures FILE] [--events FILE]\n"
     "[--compare] [--forecast]\n"
     "[--format table|csv|json] [--chart FILE]",
     "Prints the gas use per period from the CSV file's\n"
     "readings, with energy and cost under the tariffs,\n"
     "the instalments paid, the year before, the degree\n"
     "days and the forecast when asked.",
     kReportOptions, RunReport},
    {"import",
     "[--logs | --readings FILE [--date-format F]]\n"
     "[--dir FOLDER] [--csv FILE] [--config FILE]\n"
     "[--dry-run]",
     "Adds the days the CSV file lacks from the log files\n"
     "already downloaded, or from a file of readings, and\n"
     "saves the file. Prints a line per day to stderr.",
     kImportOptions, RunImport},
    {"serve",
     "[--listen ADDRESS:PORT] [--open] [--token-file FILE]\n"
     "[--url URL] [--days N] [--dir FOLDER] [--csv FILE]\n"
     "[--config FILE] [--tariffs FILE]\n"
     "[--billing-start MM-DD] [--temperatures FILE]\n"
     "[--events FILE] | serve --new-token [--config FILE]",
     "Serves the readings, the use and the cost as a web page\n"
     "(\"Collect now\" included), the report as JSON, the CSV\n"
     "file and Prometheus metrics until Ctrl+C or SIGTERM.",
     kServeOptions, RunServe},
    {"--help", "", "", {}, RunHelp},
    {"--version", "", "", {}, RunVersion},
};

// Other ways to type a command's name.
constexpr std::pair<std::string_view, std::string_view> kOtherSpellings[] = {
    {"-h", "--help"}, {"help", "--help"}, {"-V", "--version"}};

constexpr std::string_view kUsageEnd =
    "Options not given are taken from the settings file: config.ini\n"
    "beside the program when it is there or the program's folder is\n"
    "writable, else ~/.config/torvalin/config.ini ($XDG_CONFIG_HOME).\n"
    "Texts are used as they stand: nothing is trimmed, no \"/\" added.\n"
    "Exit status: 0 success, 1 the run (or the report's file) failed,\n"
    "2 bad usage, or a bad row in the tariffs', temperatures' or\n"
    "events' file or in import's --readings file, 3 no good value\n"
    "for longer than --stale-after allows (over 1).\n";

// |text| with every line after the first indented by |indent| spaces.
std::string Indented(std::string_view text, std::size_t indent) {
  std::string result;
  for (char c : text) {
    result += c;
    if (c == '\n') result.append(indent, ' ');
  }
  return result;
}

// |text| followed by spaces up to |width| characters.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

bool Command::Takes(const Option& option) const {
  return std::ranges::find(options, &option) != options.end();
}

std::span<const Command> Commands() { return kCommands; }

const Command* FindCommand(std::string_view name) {
  for (const auto& [spelling, command_name] : kOtherSpellings) {
    if (name == spelling) name = command_name;
  }
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

const Option* FindOption(std::string_view arg) {
  for (std::span<const Option* const> group : kOptionGroups) {
    for (const Option* option : group) {
      if (arg == option->name) return option;
      if (option->flag != nullptr) {
        if (!option->short_name.empty() && arg == option->short_name) {
          return option;
        }
      } else if (arg.size() > option->name.size() &&
                 arg.starts_with(option->name) &&
                 arg[option->name.size()] == '=') {
        return option;
      }
    }
  }
  return nullptr;
}

std::string UsageText() {
  constexpr std::size_t kSummaryColumn = 10;
  constexpr std::size_t kHelpColumn = 17;
  std::string text;
  std::string_view lead = "Usage: ";
  std::string others;  // --help | --version
  for (const Command& command : kCommands) {
    if (command.summary.empty()) {
      if (!others.empty()) others += " | ";
      others += command.name;
      continue;
    }
    const std::string head =
        std::string(lead) + "torvalin-cli " + std::string(command.name) + " ";
    text += head + Indented(command.synopsis, head.size()) + '\n';
    lead = "       ";
  }
  text += std::string(lead) + "torvalin-cli " + others + "\n\n";
  for (const Command& command : kCommands) {
    if (command.summary.empty()) continue;
    text += Padded(std::string(command.name), kSummaryColumn) +
            Indented(command.summary, kSummaryColumn) + '\n';
  }
  text += '\n';
  for (std::span<const Option* const> group : kOptionGroups) {
    for (const Option* option : group) {
      std::string head = "  ";
      head += option->name;
      if (!option->value.empty()) {
        head += ' ';
        head += option->value;
      }
      // A head too long for its column, with two blanks after it, has the
      // help on the next line.
      if (head.size() + 2 > kHelpColumn) {
        head += '\n' + std::string(kHelpColumn, ' ');
      }
      text += Padded(std::move(head), kHelpColumn) +
              Indented(option->help, kHelpColumn) + '\n';
    }
    text += '\n';
  }
  text += kUsageEnd;
  return text;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out,
                   std::ostream& err) {
  try {
    const CommandLine line = ParseCommandLine(args);
    const int status = line.command->run(line, out, err);
    // A full disk or a closed pipe fails the writes without a word: only
    // the stream's state tells, once what it holds has been flushed.
    if (!out.flush() && status == kExitSuccess) {
      throw EWriteError("Stream write error");
    }
    return status;
  } catch (const UsageError& error) {
    err << "torvalin-cli: " << error.what() << "\n\n" << UsageText();
    return kExitUsage;
  } catch (const std::exception& failure) {
    // Whatever fails outside a run, such as finding the settings file or
    // memory running out, reaches the user as a run's failure does.
    err << FailureText(failure) << '\n';
    return kExitRunFailed;
  }
}

}  // namespace torvalin::cli
