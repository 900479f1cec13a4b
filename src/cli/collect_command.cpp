#include "cli/collect_command.h"

#include <exception>
#include <string>

#include "cli/cli_settings.h"
#include "cli/commands.h"
#include "collection/collection_run.h"
#include "platform/failure_text.h"
#include "platform/locale_settings.h"
#include "table/value_table.h"
#include "table/value_text.h"

namespace torvalin::cli {

namespace {

void PrintDay(const DayReport& day, const std::string& decimal_separator,
              std::ostream& err) {
  switch (day.outcome) {
    case DayReport::Outcome::kPresent:
      err << day.date_text << "  present\n";
      break;
    case DayReport::Outcome::kFetched:
      err << day.date_text << "  fetched  "
          << FormatValueText(day.value, decimal_separator) << '\n';
      break;
    case DayReport::Outcome::kFailed:
      err << day.date_text << "  failed";
      if (!day.message.empty()) err << "  " << day.message;
      err << '\n';
      break;
  }
}

}  // namespace

int RunCollect(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const RunSettings settings = ResolveSettings(line).ToRunSettings();
  RunEnvironment environment;
  environment.decimal_separator = LocaleDecimalSeparator();
  if (!line.quiet) {
    environment.on_day = [&](const DayReport& day) {
      PrintDay(day, environment.decimal_separator, err);
    };
    // At once, not when the run ends: a run that seems to hang says why.
    environment.on_wait = [&] {
      err << "waiting for the other run on " << settings.csv_file << " to end"
          << std::endl;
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
