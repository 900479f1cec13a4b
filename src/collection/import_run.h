// An import: the days the CSV file lacks, taken from the log files
// already in the download folder or from a file of readings "date;value",
// and added under the run's lock as a run adds the days it fetches.
#ifndef TORVALIN_COLLECTION_IMPORT_RUN_H_
#define TORVALIN_COLLECTION_IMPORT_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/calendar.h"
#include "collection/collection_run.h"
#include "table/csv_table.h"

namespace torvalin {

// What is wrong with a date format: a field other than %d, %m, %Y and %y,
// or not each of the day, the month and the year once.
enum class DateFormatFault { kUnknownField, kFieldsMissing };

// The fault of |format|; nullopt when it has the fields %d, %m and %Y or
// %y, each once, and no other "%".
std::optional<DateFormatFault> CheckDateFormat(std::string_view format);

// The day of |text| read by |format|, whose fields are %d, %m (one or two
// digits), %Y (four) and %y (two, 2000 on); nullopt when it does not fit
// or is no real date.
std::optional<Day> ParseDateWithFormat(std::string_view text,
                                       std::string_view format);

// A row of a readings file.
struct ReadingsRow {
  Day day;
  long double value = 0;
};

// The rows of the readings file |file_name| in file order; blank lines and
// a header line "Date;Value" are skipped. The dates are read by |format|,
// or else as yyyy-mm-dd or dd.mm.yyyy. Throws the DatedFileError of a row
// that does not fit, naming the file, the line and the column
// (table/dated_file.h), and EInOutError when the file cannot be read.
std::vector<ReadingsRow> LoadReadingsFile(
    const std::string& file_name, const std::optional<std::string>& format);

// Where an import takes its days from.
struct ImportSource {
  // True: the log files of the download folder; false: the readings file.
  bool logs = true;
  std::string readings_file;               // of the readings
  std::optional<std::string> date_format;  // of the readings; see above
};

// The import's surroundings.
struct ImportEnvironment {
  std::string decimal_separator = ".";  // the locale's, for values
  bool dry_run = false;  // tells what it would add, saves nothing
  // Called with each day's line, and the dry run's closing one, without a
  // line end; may be empty.
  std::function<void(const std::string& line)> on_line;
  // Called once when another run holds the CSV file, before the import
  // waits for it to end; may be empty.
  std::function<void()> on_wait;
};

// Imports into |table| the days of |source| that the CSV file
// |settings.csv_file| lacks, holding the lock a run holds, and saves it
// (unless a dry run). A log file's value is taken as a run takes the value
// of the file it has just downloaded; one that does not convert fails its
// day, and once the rest is done (and saved) its EConvertError is thrown.
// The readings are taken in date order; one whose day has a row with
// another reading (read as the report reads the CSV file) is a conflict
// and keeps that row. A readings file with a row that does not fit adds
// nothing (DatedFileError). Every other failure is a torvalin::Exception
// carrying the user's message.
void ImportDays(const RunSettings& settings, const ImportSource& source,
                CsvTable& table, const ImportEnvironment& environment);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_IMPORT_RUN_H_
