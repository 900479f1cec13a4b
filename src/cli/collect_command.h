// torvalin-cli collect: one collection run, a line per day on stderr and
// the table on stdout.
#ifndef TORVALIN_CLI_COLLECT_COMMAND_H_
#define TORVALIN_CLI_COLLECT_COMMAND_H_

#include <ostream>

#include "cli/command_line.h"

namespace torvalin::cli {

// Runs DownloadLogfiles with the settings |line| resolves to; unless
// quiet, prints each day to |err| and then the table to |out|. Gives 0, or
// 1 with the run's failure on |err|.
int RunCollect(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_COLLECT_COMMAND_H_
