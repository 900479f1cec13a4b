#include "collection/collection_run.h"

#include <cstdint>
#include <exception>

#include "collection/day_count.h"
#include "collection/log_value.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "table/csv_file.h"

namespace torvalin {

namespace {

// A device that lets three downloads in a row run into a time limit would
// most likely hold every day left as long: a run of weeks would take hours.
constexpr int kTimeoutsBeforeGivingUp = 3;
constexpr char kNotTriedMessage[] =
    "not tried: the device timed out three times in a row";

void Report(const RunEnvironment& environment, const std::string& date_text,
            DayReport::Outcome outcome, long double value = 0,
            const std::string& message = std::string()) {
  if (!environment.on_day) return;
  DayReport report;
  report.date_text = date_text;
  report.outcome = outcome;
  report.value = value;
  report.message = message;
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
  int timeouts_in_a_row = 0;
  std::exception_ptr first_bad_value;

  for (std::int32_t i = day_count; i >= 1; --i) {
    if (environment.stop_requested && environment.stop_requested()) break;
    // The clock is read for every day, so a run that passes midnight
    // counts its remaining days back from the new date.
    const std::string date_text = DateText(DaysBefore(environment.clock(), i));
    const std::string file_name = "log_" + date_text + ".txt";

    if (table.ContainsWord(date_text)) {
      Report(environment, date_text, DayReport::Outcome::kPresent);
      continue;
    }
    if (timeouts_in_a_row >= kTimeoutsBeforeGivingUp) {
      Report(environment, date_text, DayReport::Outcome::kFailed, 0,
             kNotTriedMessage);
      continue;
    }
    // Folder and name are joined as they stand: the texts end with their
    // own separator.
    const std::string local_path = settings.download_folder + file_name;
    const DownloadResult result =
        downloader.DownloadFile(settings.url + file_name, local_path);
    timeouts_in_a_row =
        result == DownloadResult::kTimedOut ? timeouts_in_a_row + 1 : 0;
    if (result != DownloadResult::kDone) {
      Report(environment, date_text, DayReport::Outcome::kFailed);
      continue;
    }

    long double value = 0;
    try {
      // The saved file is opened as ever; its bytes are read back only
      // when it is no longer the very file just written.
      value = LoadDayValue(local_path, environment.decimal_separator,
                           downloader.LastWritten());
    } catch (const EConvertError& bad_value) {
      // Ending the run here would stop every later day until this one
      // left the window of days; the run tells of it once it has saved.
      if (!first_bad_value) first_bad_value = std::current_exception();
      Report(environment, date_text, DayReport::Outcome::kFailed, 0,
             bad_value.what());
      continue;
    }
    table.AppendRow(date_text, value, environment.decimal_separator);
    Report(environment, date_text, DayReport::Outcome::kFetched, value);
  }

  SaveCSV(table, settings.csv_file);
  if (first_bad_value) std::rethrow_exception(first_bad_value);
}

}  // namespace torvalin
