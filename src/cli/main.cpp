// torvalin-cli: one collection run from the command line, for users who
// collect on a schedule (cron, a systemd timer) rather than in the window,
// and the report of the gas use the collected readings show.
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_settings.h"
#include "cli/command_line.h"
#include "cli/report_command.h"
#include "collection/collection_run.h"
#include "platform/failure_text.h"
#include "platform/locale_settings.h"
#include "platform/wide_text.h"
#include "table/value_table.h"
#include "table/value_text.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifndef TORVALIN_VERSION
#define TORVALIN_VERSION "unknown"
#endif

namespace torvalin::cli {
namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

void PrintDay(const DayReport& day, const std::string& decimal_separator) {
  switch (day.outcome) {
    case DayReport::Outcome::kPresent:
      std::cerr << day.date_text << "  present\n";
      break;
    case DayReport::Outcome::kFetched:
      std::cerr << day.date_text << "  fetched  "
                << FormatValueText(day.value, decimal_separator) << '\n';
      break;
    case DayReport::Outcome::kFailed:
      std::cerr << day.date_text << "  failed\n";
      break;
  }
}

int Collect(const CommandLine& line) {
  const RunSettings settings = ResolveSettings(line).ToRunSettings();
  RunEnvironment environment;
  environment.decimal_separator = LocaleDecimalSeparator();
  if (!line.quiet) {
    environment.on_day = [&](const DayReport& day) {
      PrintDay(day, environment.decimal_separator);
    };
  }
  ValueTable table;
  try {
    DownloadLogfiles(settings, table, environment);
  } catch (const std::exception& failure) {
    std::cerr << FailureText(failure) << '\n';
    return kExitRunFailed;
  }
  if (!line.quiet) std::cout << table.Text() << std::flush;
  return kExitSuccess;
}

int ShowSettings(const CommandLine& line) {
  const ResolvedSettings resolved = ResolveSettings(line);
  std::cout << "settings file: " << resolved.config_path << "  ("
            << resolved.config_reason << ")\n";
  for (const SettingChoice& item : resolved.items) {
    std::cout << item.key << '=' << item.value << "  ("
              << SourceName(item.source) << ")\n";
  }
  return kExitSuccess;
}

int Dispatch(const CommandLine& line) {
  switch (line.command) {
    case CommandLine::Command::kHelp:
      std::cout << UsageText();
      return kExitSuccess;
    case CommandLine::Command::kVersion:
      std::cout << "torvalin-cli " TORVALIN_VERSION "\n";
      return kExitSuccess;
    case CommandLine::Command::kSettings:
      return ShowSettings(line);
    case CommandLine::Command::kCollect:
      return Collect(line);
    case CommandLine::Command::kReport:
      return RunReport(line, LocaleDecimalSeparator(), std::cout, std::cerr);
  }
  return kExitUsage;
}

int Main(const std::vector<std::string>& args) {
  try {
    return Dispatch(ParseCommandLine(args));
  } catch (const UsageError& error) {
    std::cerr << "torvalin-cli: " << error.what() << "\n\n" << UsageText();
    return kExitUsage;
  } catch (const std::exception& failure) {
    // Whatever fails outside a run, such as finding the settings file or
    // memory running out, reaches the user as a run's failure does.
    std::cerr << FailureText(failure) << '\n';
    return kExitRunFailed;
  }
}

}  // namespace
}  // namespace torvalin::cli

#ifdef _WIN32
// The arguments as Windows holds them, in UTF-16, so that every character
// of a path reaches the program (main's would be in the ANSI code page).
int wmain(int argc, wchar_t** argv) {
  // Bytes go out as they are: the table's lines already end with CR LF,
  // which text mode would make CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i)
    args.push_back(torvalin::Utf8FromWide(argv[i]));
  return torvalin::cli::Main(args);
}
#else
int main(int argc, char** argv) {
  // Values are written and read with the user's decimal separator.
  std::setlocale(LC_ALL, "");
  return torvalin::cli::Main(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
