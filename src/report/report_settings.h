// The report's defaults for its [REPORT] keys (settings/setting_table.h)
// that name files: where no key or option names one, the file beside the
// CSV file.
#ifndef TORVALIN_REPORT_REPORT_SETTINGS_H_
#define TORVALIN_REPORT_REPORT_SETTINGS_H_

#include <string_view>

namespace torvalin {

// The ledger's file where no key or option names one: beside the CSV file.
inline constexpr std::string_view kDefaultTariffsFileName = "Tariffs.csv";
// The events' file where no key or option names one: beside the CSV file.
inline constexpr std::string_view kDefaultEventsFileName = "Events.csv";

}  // namespace torvalin

#endif  // TORVALIN_REPORT_REPORT_SETTINGS_H_
