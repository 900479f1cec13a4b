// The name of the device's log file of a day, "log_yyyy-mm-dd.txt": built
// and read in this one place, for the run's downloads and for the import of
// the files already downloaded.
#ifndef TORVALIN_COLLECTION_LOG_FILE_NAME_H_
#define TORVALIN_COLLECTION_LOG_FILE_NAME_H_

#include <optional>
#include <string>
#include <string_view>

#include "calendar/calendar.h"

namespace torvalin {

// "log_2024-03-05.txt" for 5 March 2024.
std::string LogFileName(Day day);

// The day of the log file called |name|; nullopt for every other name.
std::optional<Day> ParseLogFileName(std::string_view name);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_LOG_FILE_NAME_H_
