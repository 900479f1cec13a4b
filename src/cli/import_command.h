// torvalin-cli import: adds the days the CSV file lacks from the log files
// already in the download folder, or from a file of readings.
#ifndef TORVALIN_CLI_IMPORT_COMMAND_H_
#define TORVALIN_CLI_IMPORT_COMMAND_H_

#include <ostream>

#include "cli/command_line.h"
#include "cli/commands.h"

namespace torvalin::cli {

// --logs: each log file of a day without a row gives its value as a run's
// download would. --readings FILE: each "date;value" row of FILE whose date
// has no row is added; a date with another value is a conflict and keeps
// its row. Holds the run's lock and saves as a run does; --dry-run saves
// nothing. Prints a line per day to stderr.
int RunImport(const CommandLine& line, std::ostream& out, std::ostream& err);

extern const Command kImportCommand;

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_IMPORT_COMMAND_H_
