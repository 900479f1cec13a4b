// torvalin-cli collect: one collection run, a line per day on stderr and
// the table on stdout, then the checks of what the run brought: values
// that look misread, and a device that has given no good value for too
// long.
#ifndef TORVALIN_CLI_COLLECT_COMMAND_H_
#define TORVALIN_CLI_COLLECT_COMMAND_H_

#include <ostream>

#include "cli/cli_settings.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "readings/events.h"

namespace torvalin::cli {

// Runs DownloadLogfiles with the settings |line| resolves to; unless
// quiet, prints each day to |err| and then the table to |out|. A fetched
// value that CheckReadingOn finds has its note on its day line,
// and a last line lists such days, with --quiet too. Gives 0, or 1 with
// the run's failure on |err|; or, once the table is saved (a value that
// did not convert included), 3 with StaleMessage on |err| when
// the newest good value is older than StaleAfter allows. Throws
// UsageError for a StaleAfter that is no number of days.
int RunCollect(const CommandLine& line, std::ostream& out, std::ostream& err);

// The events file the report would read for |csv_file|, under which a
// run's new values are checked; none when there is none. One that cannot
// be read does not stop the run: it is told on |err|, and the checks go on
// without it.
EventList RunEvents(const CommandLine& line, const ResolvedSettings& resolved,
                    const std::string& csv_file, std::ostream& err);

// The options of a run, which the commands that read its settings or
// files take too.
extern const Option kUrlOption;
extern const Option kDaysOption;
extern const Option kDirOption;
extern const Option kCsvOption;
extern const Option kConfigOption;
extern const Option kStaleAfterOption;

extern const Command kCollectCommand;

}  // namespace torvalin::cli

#endif  // TORVALIN_CLI_COLLECT_COMMAND_H_
