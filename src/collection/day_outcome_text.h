// The line a front end prints for a day of a run: "2024-03-04  fetched
// 12.5", "2024-03-05  present", "2024-03-06  failed  why".
#ifndef TORVALIN_COLLECTION_DAY_OUTCOME_TEXT_H_
#define TORVALIN_COLLECTION_DAY_OUTCOME_TEXT_H_

#include <string>
#include <string_view>

#include "collection/collection_run.h"

namespace torvalin {

// The line of |outcome| without a line end; a fetched value is written with
// |decimal_separator|.
std::string DayOutcomeText(const DayOutcome& outcome,
                           std::string_view decimal_separator);

// The line for a run that waits for another one on |csv_file| to end.
std::string WaitingForRunText(const std::string& csv_file);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_DAY_OUTCOME_TEXT_H_
