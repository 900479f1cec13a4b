/*
 * Builds the lines a front end shows for a run and hands them back as strings. The closing line of
 * a failed run and the warnings about the settings share one check of the URL and one wording, so
 * both tell the user the same about a missing separator.
 */
#include "collection/day_outcome_text.h"

#include "platform/file_system.h"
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
    // The failed line is built after the switch, so that the function returns a text on every
    // path.
    case DayOutcome::Kind::kFailed:
      break;
  }
  std::string line = DateText(outcome.day) + "  failed";
  if (!outcome.message.empty()) line += "  " + outcome.message;
  return line;
}

namespace {

constexpr char kAppendedAsItStands[] =
    "the file name is appended to it as it stands";

bool UrlEndsInSeparator(const std::string& url) {
  // back() needs a character, so an empty URL is sorted out first and counts as lacking its
  // separator.
  return !url.empty() && url.back() == '/';
}

bool FolderEndsInSeparator(const std::string& folder) {
  return !folder.empty() && IsFolderSeparator(folder.back());
}

}  // namespace

std::string AllDaysFailedText(long long failed_days, const DayOutcome& first,
                              const RunSettings& settings) {
  // A count of 1 gives "the 1 day tried failed: ", a count of 3 "all 3 days tried failed, the
  // first: "; the reason follows directly.
  std::string line = failed_days == 1 ? std::string("the 1 day tried failed: ")
                                      : "all " + std::to_string(failed_days) +
                                            " days tried failed, the first: ";
  line += first.message.empty() ? "failed" : first.message;
  if (!first.url.empty()) line += " (" + first.url + ")";
  if (!UrlEndsInSeparator(settings.url)) {
    line += "; the URL does not end in '/': ";
    line += kAppendedAsItStands;
  }
  return line;
}

std::vector<std::string> SeparatorWarnings(const RunSettings& settings) {
  std::vector<std::string> warnings;
  // The two texts are tested independently, so the list can hold both warnings, the URL's first.
  if (!UrlEndsInSeparator(settings.url)) {
    warnings.push_back("warning: the URL \"" + settings.url +
                       "\" does not end in '/': " + kAppendedAsItStands);
  }
  if (!FolderEndsInSeparator(settings.download_folder)) {
    warnings.push_back("warning: the download folder \"" +
                       settings.download_folder +
                       "\" does not end in '/': " + kAppendedAsItStands);
  }
  return warnings;
}

std::string WaitingForRunText(const std::string& csv_file) {
  return "waiting for the other run on " + csv_file + " to end";
}

}  // namespace torvalin
