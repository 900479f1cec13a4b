#include "cli/command_line.h"

#include <span>
#include <string_view>

namespace torvalin::cli {

namespace {

// The value of "--name VALUE" or "--name=VALUE" at |args[i]|, advancing |i|
// past it; nullopt when |args[i]| is not that option.
std::optional<std::string> TakeValue(const std::vector<std::string>& args,
                                     std::size_t& i, std::string_view name) {
  const std::string& arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      throw UsageError("option " + std::string(name) + " needs a value");
    }
    return args[++i];
  }
  if (arg.size() > name.size() && arg.compare(0, name.size(), name) == 0 &&
      arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty()) throw UsageError("no command given");

  const std::string& command = args[0];
  if (command == "--help" || command == "-h" || command == "help") {
    line.command = CommandLine::Command::kHelp;
    return line;
  }
  if (command == "--version" || command == "-V") {
    line.command = CommandLine::Command::kVersion;
    return line;
  }
  if (command == "collect") {
    line.command = CommandLine::Command::kCollect;
  } else if (command == "settings") {
    line.command = CommandLine::Command::kSettings;
  } else if (command == "report") {
    line.command = CommandLine::Command::kReport;
  } else {
    throw UsageError("unknown command '" + command + "'");
  }
  const bool report = line.command == CommandLine::Command::kReport;

  struct Option {
    std::string_view name;
    std::optional<std::string> CommandLine::*field;
  };
  static constexpr Option kRunOptions[] = {
      {"--url", &CommandLine::url},       {"--days", &CommandLine::days},
      {"--dir", &CommandLine::dir},       {"--csv", &CommandLine::csv},
      {"--config", &CommandLine::config},
  };
  // The report reads the CSV file and the settings file, nothing else of
  // a run's settings.
  static constexpr Option kReportOptions[] = {
      {"--csv", &CommandLine::csv},     {"--config", &CommandLine::config},
      {"--by", &CommandLine::by},       {"--from", &CommandLine::from},
      {"--to", &CommandLine::to},       {"--factor", &CommandLine::factor},
      {"--price", &CommandLine::price}, {"--format", &CommandLine::format},
      {"--chart", &CommandLine::chart},
  };

  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.command = CommandLine::Command::kHelp;
      return line;
    }
    if (!report && (arg == "--quiet" || arg == "-q")) {
      line.quiet = true;
      continue;
    }
    bool taken = false;
    for (const Option& option : report ? std::span<const Option>(kReportOptions)
                                       : std::span<const Option>(kRunOptions)) {
      if (auto value = TakeValue(args, i, option.name)) {
        if ((line.*option.field).has_value()) {
          throw UsageError("option " + std::string(option.name) +
                           " given twice");
        }
        line.*option.field = std::move(*value);
        taken = true;
        break;
      }
    }
    if (!taken) throw UsageError("unknown option '" + arg + "'");
  }
  return line;
}

std::string UsageText() {
  return "Usage: torvalin-cli collect [--url URL] [--days N] [--dir FOLDER]\n"
         "                            [--csv FILE] [--config FILE] [--quiet]\n"
         "       torvalin-cli settings [--config FILE] [OPTIONS]\n"
         "       torvalin-cli report [--csv FILE] [--config FILE]\n"
         "                           [--by day|week|month|year] [--from DATE]\n"
         "                           [--to DATE] [--factor X] [--price P]\n"
         "                           [--format table|csv|json] [--chart FILE]\n"
         "       torvalin-cli --help | --version\n"
         "\n"
         "collect   Downloads the meter's log file of every past day that the\n"
         "          CSV file lacks, appends a row per day and saves the file.\n"
         "          Prints a line per day to stderr and the table to stdout.\n"
         "settings  Prints the four settings collect would use and where\n"
         "          each comes from.\n"
         "report    Prints the gas use per period from the CSV file's\n"
         "          readings, with energy and cost when asked.\n"
         "\n"
         "  --url URL      the meter's log folder, ending in \"/\"\n"
         "  --days N       how many past days to cover (default 30)\n"
         "  --dir FOLDER   the download folder, ending in \"/\"\n"
         "  --csv FILE     the CSV file of collected days\n"
         "  --config FILE  read settings from FILE instead of the config.ini\n"
         "                 beside the program\n"
         "  --quiet        print nothing but a failure's message\n"
         "\n"
         "  --by PERIOD    day, week (ISO), month (default) or year\n"
         "  --from DATE    count the days from DATE (yyyy-mm-dd) on\n"
         "  --to DATE      count the days up to DATE, included\n"
         "  --factor X     energy per unit of reading (kWh per m3: calorific\n"
         "                 value times z-number); default [REPORT] Factor\n"
         "  --price P      price per unit of energy (per unit of reading\n"
         "                 without a factor); default [REPORT] Price\n"
         "  --format F     table (default), csv or json\n"
         "  --chart FILE   also write an SVG chart of the periods to FILE\n"
         "\n"
         "Options not given are taken from the settings file. Texts are used\n"
         "as they stand: nothing is trimmed, and no \"/\" is added.\n"
         "Exit status: 0 success, 1 the run (or the report's file) failed,\n"
         "2 bad usage.\n";
}

}  // namespace torvalin::cli
