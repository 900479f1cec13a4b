// The lines a front end prints for a run: a day's, "2024-03-04  fetched
// 12.5", "2024-03-05  present", "2024-03-06  failed  why", the closing one
// of a run whose every day failed, and the warnings about its settings.
#ifndef TORVALIN_COLLECTION_DAY_OUTCOME_TEXT_H_
#define TORVALIN_COLLECTION_DAY_OUTCOME_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "collection/collection_run.h"

namespace torvalin {

// The line of |outcome| without a line end; a fetched value is written with
// |decimal_separator|.
std::string DayOutcomeText(const DayOutcome& outcome,
                           std::string_view decimal_separator);

// The closing line of a run in which |failed_days| days were tried and
// every one failed, |first| being the first of them: how many, the first
// one's reason and URL, and a hint when |settings| shows a likely cause.
std::string AllDaysFailedText(long long failed_days, const DayOutcome& first,
                              const RunSettings& settings);

// The warnings for texts of |settings| that do not end in their separator,
// to which a file name would be appended as they stand; none when both do.
std::vector<std::string> SeparatorWarnings(const RunSettings& settings);

// The line for a run that waits for another one on |csv_file| to end.
std::string WaitingForRunText(const std::string& csv_file);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_DAY_OUTCOME_TEXT_H_
