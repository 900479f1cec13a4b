#include "readings/reading_checks.h"

#include <algorithm>
#include <cmath>

#include "readings/daily_use.h"
#include "text/value_text.h"

namespace torvalin {

namespace {

constexpr std::string_view kMarkIt = "; mark it with ";

}  // namespace

std::vector<Reading> TableReadings(const CsvTable& table) {
  ReadingsCollector collector;
  for (const std::string& line : table.lines()) collector.AddLine(line);
  return collector.Finish();
}

std::optional<Misread> CheckReadingOn(const std::vector<Reading>& readings,
                                      Day day) {
  const auto at = std::lower_bound(
      readings.begin(), readings.end(), day,
      [](const Reading& reading, Day wanted) { return reading.day < wanted; });
  if (at == readings.end() || at->day != day || at == readings.begin()) {
    return std::nullopt;
  }
  Misread misread;
  misread.before = *(at - 1);
  if (at->value < misread.before.value) return misread;

  std::vector<double> uses;
  for (auto later = at - 1;
       later != readings.begin() &&
       uses.size() < static_cast<std::size_t>(kUsualDayWindow);
       --later) {
    const Reading& earlier = *(later - 1);
    // The step into a new meter's first reading is no use.
    if (later->day - earlier.day == std::chrono::days(1) &&
        later->value >= earlier.value && !later->new_meter) {
      uses.push_back(later->value - earlier.value);
    }
  }
  const std::optional<double> usual_day = Median(uses);
  if (!usual_day) return std::nullopt;
  const auto gap_days = static_cast<double>((day - misread.before.day).count());
  misread.kind = Misread::Kind::kTooHigh;
  misread.daily_rise = (at->value - misread.before.value) / gap_days;
  misread.usual_day = *usual_day;
  if (!IsTooHigh(misread.daily_rise, misread.usual_day)) return std::nullopt;
  return misread;
}

std::string MisreadNote(const Misread& misread,
                        std::string_view decimal_separator) {
  std::string note = "check: ";
  if (misread.kind == Misread::Kind::kLower) {
    note += "lower than " +
            FormatValueText(misread.before.value, decimal_separator) + " on " +
            DateText(misread.before.day);
    note += kMarkIt;
    note += "a 'meter-change', 'ignore' or 'correct' event";
    return note;
  }
  if (misread.usual_day > 0) {
    note +=
        std::to_string(std::llround(misread.daily_rise / misread.usual_day));
    note += " \u00D7 the usual day";
  } else {
    // A summer's usual day may use nothing; a ratio would be infinite.
    note += "a rise of " +
            FormatValueText(misread.daily_rise, decimal_separator) +
            " a day where the usual day uses none";
  }
  note += kMarkIt;
  note += "an 'ignore' or 'correct' event";
  return note;
}

std::string DaysToCheckText(const std::vector<std::string>& days) {
  std::string text = std::to_string(days.size()) +
                     (days.size() == 1 ? " new value" : " new values") +
                     " to check: ";
  for (std::size_t i = 0; i < days.size(); ++i) {
    text += (i == 0 ? "" : ", ") + days[i];
  }
  return text;
}

std::optional<StaleValues> CheckStale(const std::vector<Reading>& readings,
                                      Day today, long long stale_after) {
  const auto after_today = std::upper_bound(
      readings.begin(), readings.end(), today,
      [](Day wanted, const Reading& reading) { return wanted < reading.day; });
  if (after_today == readings.begin()) return StaleValues{};
  const Day newest = (after_today - 1)->day;
  const long long days = (today - newest).count();
  if (days <= stale_after) return std::nullopt;
  return StaleValues{newest, days};
}

std::string StaleMessage(const StaleValues& stale) {
  if (!stale.newest) return "no good value yet";
  return "no good value since " + DateText(*stale.newest) + " (" +
         std::to_string(stale.days) + (stale.days == 1 ? " day)" : " days)");
}

}  // namespace torvalin
