#include "collection/day_outcome_text.h"

#include "text/value_text.h"

namespace torvalin {

std::string DayOutcomeText(const DayOutcome& outcome,
                           std::string_view decimal_separator) {
  switch (outcome.kind) {
    case DayOutcome::Kind::kPresent:
      return DateText(outcome.day) + "  present";
    case DayOutcome::Kind::kFetched:
      return DateText(outcome.day) + "  fetched  " +
             FormatValueText(outcome.value, std::string(decimal_separator));
    case DayOutcome::Kind::kFailed:
      break;
  }
  std::string line = DateText(outcome.day) + "  failed";
  if (!outcome.message.empty()) line += "  " + outcome.message;
  return line;
}

std::string WaitingForRunText(const std::string& csv_file) {
  return "waiting for the other run on " + csv_file + " to end";
}

}  // namespace torvalin
