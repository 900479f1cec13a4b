#include "collection/collection_run.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>

#include "calendar/calendar.h"
#include "collection/day_count.h"
#include "collection/log_file_name.h"
#include "collection/log_value.h"
#include "platform/errors.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "table/csv_file.h"

namespace torvalin {

namespace {

// A device that lets three downloads in a row run into a time limit would
// most likely hold every day left as long: a run of weeks would take hours.
constexpr int kTimeoutsBeforeGivingUp = 3;
constexpr char kNotTriedMessage[] =
    "not tried: the device timed out three times in a row";

void Report(const RunEnvironment& environment, Day day, DayOutcome::Kind kind,
            long double value = 0, const std::string& message = std::string(),
            const std::string& url = std::string()) {
  if (!environment.on_day) return;
  environment.on_day(DayOutcome{.day = day,
                                .kind = kind,
                                .value = value,
                                .message = message,
                                .url = url});
}

// The saves of one run: each flushes the log files written since the last
// one before the table that names their days is written.
class RunSaver {
 public:
  RunSaver(const RunSettings& settings, const RunEnvironment& environment)
      : settings_(settings),
        environment_(environment),
        last_save_(std::chrono::steady_clock::now()) {}

  // A log file has been written into |folder|.
  void LogWritten(const std::string& folder) {
    logs_folder_ = folder;
    logs_unsynced_ = true;
  }

  // The first reason, if any, why the machine could not keep a log file.
  void WriteFailed(const std::string& message) {
    if (!write_failure_) write_failure_ = message;
  }
  const std::optional<std::string>& write_failure() const {
    return write_failure_;
  }

  // Saves when a row has been added and the interval has passed. A save
  // that fails here is left to the last save, which tells of it.
  void SaveIfDue(const CsvTable& table) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_save_ < environment_.save_interval) return;
    try {
      Save(table);
    } catch (const Exception&) {
      // The CSV file keeps what it held; the run goes on.
    }
    last_save_ = now;
  }

  void Save(const CsvTable& table) {
    if (logs_unsynced_) {
      logs_unsynced_ = false;
      if (const std::error_code error =
              environment_.sync_logs ? environment_.sync_logs(logs_folder_)
                                     : std::error_code()) {
        // The table is saved all the same: its rows hold the values
        // themselves, and the run ends as failed.
        WriteFailed("Cannot flush the log files in \"" +
                    ExpandFileName(logs_folder_) + "\" to the disk. " +
                    SystemErrorText(error));
      }
    }
    SaveCSV(table, settings_.csv_file);
  }

 private:
  const RunSettings& settings_;
  const RunEnvironment& environment_;
  std::chrono::steady_clock::time_point last_save_;
  std::string logs_folder_;
  bool logs_unsynced_ = false;
  std::optional<std::string> write_failure_;
};

}  // namespace

std::string LockFilePath(const std::string& csv_file) {
  return csv_file + ".lock";
}

void DownloadLogfiles(const RunSettings& settings, CsvTable& table,
                      const RunEnvironment& environment) {
  const FileLock lock(LockFilePath(settings.csv_file), environment.on_wait);
  table.Clear();
  LoadCSV(table, settings.csv_file);
  const std::int32_t day_count = StrToInt(settings.day_count);
  Downloader downloader(environment.download);
  int timeouts_in_a_row = 0;
  std::exception_ptr first_bad_value;
  RunSaver saver(settings, environment);

  for (std::int32_t i = day_count; i >= 1; --i) {
    if (environment.stop_requested && environment.stop_requested()) break;
    // The clock is read for every day, so a run that passes midnight
    // counts its remaining days back from the new date.
    const Day day = DaysBefore(environment.clock().day, i);
    const std::string date_text = DateText(day);
    const std::string file_name = LogFileName(day);

    if (table.ContainsWord(date_text)) {
      Report(environment, day, DayOutcome::Kind::kPresent);
      continue;
    }
    // Folder and name are joined as they stand: the texts end with their
    // own separator.
    const std::string local_path = settings.download_folder + file_name;
    const std::string url = settings.url + file_name;
    if (timeouts_in_a_row >= kTimeoutsBeforeGivingUp) {
      Report(environment, day, DayOutcome::Kind::kFailed, 0, kNotTriedMessage,
             url);
      continue;
    }
    const DownloadResult result = downloader.DownloadFile(url, local_path);
    timeouts_in_a_row =
        result == DownloadResult::kTimedOut ? timeouts_in_a_row + 1 : 0;
    if (result == DownloadResult::kWriteFailed) {
      saver.WriteFailed(downloader.LastWriteFailure());
      Report(environment, day, DayOutcome::Kind::kFailed, 0,
             downloader.LastWriteFailure(), url);
      continue;
    }
    if (result != DownloadResult::kDone) {
      Report(environment, day, DayOutcome::Kind::kFailed, 0,
             downloader.LastFailure(), url);
      continue;
    }
    saver.LogWritten(ExtractFileDir(local_path));

    long double value = 0;
    try {
      // The saved file is opened as ever; its bytes are read back only
      // when it is no longer the very file just written.
      value = LoadDayReading(local_path, environment.decimal_separator,
                             downloader.LastWritten());
    } catch (const EConvertError& bad_value) {
      // Ending the run here would stop every later day until this one
      // left the window of days; the run tells of it once it has saved.
      if (!first_bad_value) first_bad_value = std::current_exception();
      Report(environment, day, DayOutcome::Kind::kFailed, 0, bad_value.what(),
             url);
      continue;
    }
    table.AppendRow(date_text, value, environment.decimal_separator);
    Report(environment, day, DayOutcome::Kind::kFetched, value);
    saver.SaveIfDue(table);
  }

  saver.Save(table);
  if (saver.write_failure()) throw EWriteError(*saver.write_failure());
  if (first_bad_value) std::rethrow_exception(first_bad_value);
}

}  // namespace torvalin
