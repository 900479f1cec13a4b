#include "collection/collection_run.h"

#include <cstdint>

#include "collection/day_count.h"
#include "collection/log_value.h"
#include "table/csv_file.h"

namespace torvalin {

namespace {

void Report(const RunEnvironment& environment, const std::string& date_text,
            DayReport::Outcome outcome, long double value = 0) {
  if (!environment.on_day) return;
  DayReport report;
  report.date_text = date_text;
  report.outcome = outcome;
  report.value = value;
  environment.on_day(report);
}

}  // namespace

void DownloadLogfiles(const RunSettings& settings, ValueTable& table,
                      const RunEnvironment& environment) {
  table.Clear();
  LoadCSV(table, settings.csv_file);
  const std::int32_t day_count = StrToInt(settings.day_count);
  Downloader downloader(environment.download);

  for (std::int32_t i = day_count; i >= 1; --i) {
    // The clock is read for every day, so a run that passes midnight
    // counts its remaining days back from the new date.
    const std::string lclDateString =
        DateText(DaysBefore(environment.clock(), i));
    const std::string lclFilename = "log_" + lclDateString + ".txt";

    if (table.ContainsWord(lclDateString)) {
      Report(environment, lclDateString, DayReport::Outcome::kPresent);
      continue;
    }
    // Folder and name are joined as they stand: the texts end with their
    // own separator.
    const std::string local_path = settings.download_folder + lclFilename;
    if (downloader.DownloadFile(settings.url + lclFilename, local_path)) {
      const long double lclValue =
          LoadValue(local_path, environment.decimal_separator);
      table.AppendRow(lclDateString, lclValue, environment.decimal_separator);
      Report(environment, lclDateString, DayReport::Outcome::kFetched,
             lclValue);
    } else {
      Report(environment, lclDateString, DayReport::Outcome::kFailed);
    }
  }

  SaveCSV(table, settings.csv_file);
}

}  // namespace torvalin
