// One collection run: brings the CSV table and the CSV file up to date
// with the device's daily log files.
#ifndef TORVALIN_COLLECTION_COLLECTION_RUN_H_
#define TORVALIN_COLLECTION_COLLECTION_RUN_H_

#include <chrono>
#include <functional>
#include <string>
#include <system_error>

#include "calendar/calendar.h"
#include "collection/http_download.h"
#include "platform/local_clock.h"
#include "table/csv_table.h"

namespace torvalin {

// The four texts a run works on, used exactly as they stand; in the order
// of the settings file's keys "URL", "CountLogfiles", "Log", "CsvFile".
struct RunSettings {
  std::string url;        // device's log folder; the file name is appended
  std::string day_count;  // number of past days, converted strictly
  std::string download_folder;  // local folder; the file name is appended
  std::string csv_file;  // CSV file loaded at the start, saved at the end
};

// What became of one day of the run, for front ends that report progress.
struct DayOutcome {
  enum class Kind { kPresent, kFetched, kFailed };
  Day day;
  Kind kind;
  long double value = 0;  // for kFetched
  // For kFailed, why: the download's reason (Downloader::LastFailure), the
  // value that did not convert, the file that could not be written, or
  // that the day was not tried. Empty otherwise.
  std::string message;
  // For kFailed, the URL of the day's log file as it was asked for.
  std::string url = std::string();
};

// The run's surroundings, passed in so tests can fix the clock and locale.
struct RunEnvironment {
  LocalClock clock = SystemLocalClock;  // read afresh for every day
  std::string decimal_separator = ".";  // the locale's, for values
  DownloadOptions download;             // time limits of each exchange
  std::function<void(const DayOutcome&)> on_day;  // may be empty
  // Called once when another run holds the CSV file, before the run waits
  // for it to end; may be empty.
  std::function<void()> on_wait;
  // Asked before each day; once it says true the run tries no more days
  // and saves what it has (a server that is being stopped). May be empty.
  std::function<bool()> stop_requested;
  // A long run saves the table so far whenever this much time has passed
  // since its start or its last save and a day has been added, so that a
  // run that is cut off keeps what it fetched.
  std::chrono::milliseconds save_interval{std::chrono::minutes(2)};
  // Flushes the log files written into a folder to the disk before the
  // table that names their days is saved; SyncFileSystem unless a test
  // watches it.
  std::function<std::error_code(const std::string& folder)> sync_logs =
      SyncFileSystem;
};

// The lock file of the runs on |csv_file|: its path with ".lock" appended.
std::string LockFilePath(const std::string& csv_file);

// Performs one run on |table|. Runs on one CSV file take turns: a run holds
// the lock of LockFilePath for its whole length, from the load to the save,
// so that a second one finds the first one's days (where the lock file
// cannot be created, the save could not be either, and the run goes on
// without it). A day without a row is fetched; it fails,
// and gets no row, so that the next run tries it again, when
// - its download fails;
// - the reading of its log file does not convert, or is none a meter reads
//   (LoadDayReading): its file stays in the download folder and the report
//   carries the EConvertError's message;
// - its log file cannot be written (a full disk): the report says which
//   file and why, and the run goes on with the next day;
// - three downloads in a row have ended by a time limit: the device is
//   not asked for any of the days left.
// The table is saved once every day has been done, and on the way every
// save_interval of a long run; each save comes after the log files written
// so far have been flushed to the disk (sync_logs), so that the table never
// names a day whose file a power cut could take. After the last save, when
// a log file could not be written, the run throws EWriteError with the
// message of the first such file ("Cannot write file "<full path>".
// <cause>"), or, when flushing them failed, "Cannot flush the log files in
// "<full path of the folder>" to the disk. <cause>": the machine failed,
// not the device. Else, when a value did not convert, it throws the
// EConvertError of the first such day.
// Every other failure ends the run at once with a torvalin::Exception
// carrying the user's message, leaving the rows appended so far in
// |table| and the CSV file as it was (unless saving it is what failed).
void DownloadLogfiles(const RunSettings& settings, CsvTable& table,
                      const RunEnvironment& environment);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_COLLECTION_RUN_H_
