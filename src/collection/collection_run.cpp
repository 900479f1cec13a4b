#include "collection/collection_run.h"

#include <cstdint>

#include "collection/day_count.h"
#include "collection/log_value.h"
#include "platform/file_lock.h"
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

std::string LockFilePath(const std::string& csv_file) {
  return csv_file + ".lock";
}

void DownloadLogfiles(const RunSettings& settings, ValueTable& table,
                      const RunEnvironment& environment) {
  const FileLock lock(LockFilePath(settings.csv_file), environment.on_wait);
  table.Clear();
  LoadCSV(table, settings.csv_file);
  const std::int32_t day_count = StrToInt(settings.day_count);
  Downloader downloader(environment.download);

  for (std::int32_t i = day_count; i >= 1; --i) {
    // The clock is read for every day, so a run that passes midnight
    // counts its remaining days back from the new date.
    const std::string date_text = DateText(DaysBefore(environment.clock(), i));
    const std::string file_name = "log_" + date_text + ".txt";

    if (table.ContainsWord(date_text)) {
      Report(environment, date_text, DayReport::Outcome::kPresent);
      continue;
    }
    // Folder and name are joined as they stand: the texts end with their
    // own separator.
    const std::string local_path = settings.download_folder + file_name;
    if (downloader.DownloadFile(settings.url + file_name, local_path)) {
      const long double value =
          LoadValue(local_path, environment.decimal_separator);
      table.AppendRow(date_text, value, environment.decimal_separator);
      Report(environment, date_text, DayReport::Outcome::kFetched, value);
    } else {
      Report(environment, date_text, DayReport::Outcome::kFailed);
    }
  }

  SaveCSV(table, settings.csv_file);
}

}  // namespace torvalin
