/*
 * Turns a day report, whose date already is text, into one line to show; only a fetched day's
 * value takes the decimal separator.
 */
#include "collection/day_report_text.h"

#include "text/value_text.h"

namespace torvalin {

std::string DayReportText(const DayReport& day,
                          std::string_view decimal_separator) {
  switch (day.outcome) {
    case DayReport::Outcome::kPresent:
      return day.date_text + "  present";
    case DayReport::Outcome::kFetched:
      return day.date_text + "  fetched  " +
             FormatValueText(day.value, std::string(decimal_separator));
    case DayReport::Outcome::kFailed:
      break;
  }
  std::string line = day.date_text + "  failed";
  // The blanks come with the message, so a failed day without one ends at "failed".
  if (!day.message.empty()) line += "  " + day.message;
  return line;
}

std::string WaitingForRunText(const std::string& csv_file) {
  return "waiting for the other run on " + csv_file + " to end";
}

}  // namespace torvalin
