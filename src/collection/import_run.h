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
#include "readings/events.h"
#include "table/csv_table.h"

namespace torvalin {

// What is wrong with a date format: a field other than %d, %m, %Y and %y,
// or not each of the day, the month and the year once.
enum class DateFormatFault { kUnknownField, kFieldsMissing };

// The fault of |format|; nullopt when it has the fields %d, %m and %Y or
// %y, each once, and no other "%".
std::optional<DateFormatFault> CheckDateFormat(std::string_view format);

// A row of a readings file.
struct ReadingsRow {
  Day day;
  long double value = 0;
};

// How a readings file is laid out: which of its columns hold the date and
// the value (from 1; the others are not read), how its dates are written
// (nullopt: yyyy-mm-dd or dd.mm.yyyy) and which mark is its values'
// decimal one, the other being a thousands separator (nullopt: a value
// holding both is read by the last one, one holding one by that one).
struct ReadingsLayout {
  int date_column = 1;
  int value_column = 2;
  std::optional<std::string> date_format;
  std::optional<char> decimal_mark;
};

// |text| as a number whose decimal mark is |decimal_mark| ("4.210,5" with
// ','), or, without one, the last of "," and "." it holds ("4,210.5"); the
// other mark separates thousands. Throws EConvertError as StrToFloat does
// for a text that is none, and for a thousands separator after the
// decimal mark.
long double ReadSpreadsheetNumber(std::string_view text,
                                  std::optional<char> decimal_mark);

// The rows of the readings file |file_name| in file order; blank lines and
// a first line that is no row (no date with a number: a header in any
// language) are skipped. Throws the DatedFileError of a row that does not
// fit, naming the file, the line and the column (table/dated_file.h), and
// EInOutError when the file cannot be read.
std::vector<ReadingsRow> LoadReadingsFile(const std::string& file_name,
                                          const ReadingsLayout& layout);

// Where an import takes its days from.
struct ImportSource {
  // True: the log files of the download folder; false: the readings file.
  bool logs = true;
  std::string readings_file;  // of the readings
  ReadingsLayout layout;      // of the readings; see above
};

// The import's surroundings.
struct ImportEnvironment {
  std::string decimal_separator = ".";  // the locale's, for values
  bool dry_run = false;  // tells what it would add, saves nothing
  // The events the report applies, under which the readings added are
  // checked as a run's are (reading_checks).
  EventList events;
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
// carrying the user's message. A day added that CheckReadingOn finds has
// the MisreadNote on its line, and a last line lists such days
// (DaysToCheckText), as a run tells them.
void ImportDays(const RunSettings& settings, const ImportSource& source,
                CsvTable& table, const ImportEnvironment& environment);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_IMPORT_RUN_H_
