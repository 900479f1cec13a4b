#include "cli/collect_command.h"

#include <exception>
#include <string>

#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "collection/collection_run.h"
#include "collection/day_report_text.h"
#include "platform/failure_text.h"
#include "platform/locale_settings.h"
#include "table/value_table.h"

namespace torvalin::cli {

int RunCollect(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const RunSettings settings = ResolveSettings(line).ToRunSettings();
  RunEnvironment environment;
  environment.decimal_separator = LocaleDecimalSeparator();
  if (!line.quiet) {
    environment.on_day = [&](const DayReport& day) {
      err << DayReportText(day, environment.decimal_separator) << '\n';
    };
    // At once, not when the run ends: a run that seems to hang says why.
    environment.on_wait = [&] {
      err << WaitingForRunText(settings.csv_file) << std::endl;
    };
  }
  ValueTable table;
  try {
    DownloadLogfiles(settings, table, environment);
  } catch (const std::exception& failure) {
    err << FailureText(failure) << '\n';
    return kExitRunFailed;
  }
  if (!line.quiet) out << table.Text() << std::flush;
  return kExitSuccess;
}

}  // namespace torvalin::cli
