/*
 * Judges whether meter readings are believable and words the result for the user. CheckReadingOn
 * compares one reading with the readings before it; CountReadings applies that check along the
 * whole series and separates readings that count from those left out, each with its reason. The
 * note functions turn these results into text. CheckStale asks instead how old the newest reading
 * is. The searches by day need readings in day order.
 */
#include "readings/reading_checks.h"

#include <algorithm>
#include <cmath>

#include "readings/daily_use.h"
#include "text/decimal_number.h"
#include "text/value_text.h"

namespace torvalin {

namespace {

constexpr std::string_view kMarkIt = "; mark it with ";

// "30 × the usual day", or where the usual day uses nothing "a rise of 2.00
// a day where the usual day uses none".
std::string TooHighText(const Misread& misread,
                        std::string_view decimal_separator) {
  if (misread.usual_day > 0) {
    // Rounded to a whole number: a rise of 300 a day against a usual 10 gives 30.
    return std::to_string(
               std::llround(misread.daily_rise / misread.usual_day)) +
           " \u00D7 the usual day";
  }
  // A summer's usual day may use nothing; a ratio would be infinite.
  return "a rise of " + FormatValueText(misread.daily_rise, decimal_separator) +
         " a day where the usual day uses none";
}

// A reading as the user reads it off the meter: "1241110", "395,5".
std::string ReadingText(double value, std::string_view decimal_separator) {
  std::string text = FormatShortest(value);
  if (const size_t point = text.find('.'); point != std::string::npos) {
    text.replace(point, 1, decimal_separator);
  }
  return text;
}

}  // namespace

std::vector<Reading> TableReadings(const CsvTable& table) {
  ReadingsCollector collector;
  for (const std::string& line : table.lines()) collector.AddLine(line);
  return collector.Finish();
}

// Nullopt means nothing to object to, which includes a day without a reading, the first reading of
// all and a rise with no measured day before it to compare with.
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
  // A drop needs no usual day to compare with, so it is reported even when there are too few
  // readings for a median.
  if (at->value < misread.before.value) return misread;

  // Collects the rises of single days, going back from the reading before the checked one, until
  // kUsualDayWindow of them are found. The checked step itself stays out, so it cannot raise the
  // median it is measured against. Gaps and drops are passed over and do not use up the window.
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
  // lower_bound found the first entry of |day|, so the one before is of an earlier day and the gap
  // is at least 1.
  const auto gap_days = static_cast<double>((day - misread.before.day).count());
  misread.kind = Misread::Kind::kTooHigh;
  // A rise after a gap is shared by its days: with a usual day of 10, a rise of 300 is 30 times
  // that after one day, but over four days it is 75 a day and passes.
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
  note += TooHighText(misread, decimal_separator);
  note += kMarkIt;
  note += "an 'ignore' or 'correct' event";
  return note;
}

// Leaves out two sorts of too-high readings: a spike, after which the meter falls back to its
// course, and a newest reading with no later one to confirm it. With 100, 110, 120, 1130, 140 on
// consecutive days, 1130 goes, as 140 is below it but not below 120. Were the last value 1140,
// 1130 would be confirmed and stay. Drops are never left out here.
CountedReadings CountReadings(const std::vector<Reading>& readings,
                              const EventList& events) {
  // In day order, because EventList is sorted; the binary search below relies on it.
  std::vector<Day> kept;  // the user has said these readings are right
  for (const Event& event : events.events()) {
    if (event.kind == EventKind::kKeep || event.kind == EventKind::kCorrect) {
      kept.push_back(event.day);
    }
  }
  const auto may_leave_out = [&](const Reading& reading) {
    return !reading.new_meter && !std::ranges::binary_search(kept, reading.day);
  };
  CountedReadings counted;
  counted.readings.reserve(readings.size());
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& reading = readings[i];
    // Compares with the last reading that counts, not the last in the file, so one spike cannot
    // serve as the measure for the next reading. The newest reading has no successor and is left
    // to the check after the loop.
    if (i + 1 < readings.size() && !counted.readings.empty() &&
        may_leave_out(reading)) {
      const Reading& after = readings[i + 1];
      // Into a new meter's first reading a drop is no misread. A reading
      // the check finds fitting is no spike: the one after it is a drop.
      if (!after.new_meter && reading.value > after.value &&
          after.value >= counted.readings.back().value) {
        // Added on trial, because CheckReadingOn looks the reading up in the list it is given; it
        // is taken out again if it proves too high.
        counted.readings.push_back(reading);
        const std::optional<Misread> misread =
            CheckReadingOn(counted.readings, reading.day);
        if (misread && misread->kind == Misread::Kind::kTooHigh) {
          counted.readings.pop_back();
          counted.left_out.push_back({.why = LeftOutReading::Why::kSpike,
                                      .reading = reading,
                                      .misread = *misread,
                                      .after = after});
        }
        // The reading is already settled, in the list or left out; going on would add it twice.
        continue;
      }
    }
    counted.readings.push_back(reading);
  }
  if (counted.readings.empty() || !may_leave_out(counted.readings.back())) {
    return counted;
  }
  // The loop adds the last reading unconditionally, so this is the newest of |readings|. It is a
  // copy, since pop_back would end the life of a referenced element.
  const Reading newest = counted.readings.back();
  const std::optional<Misread> misread =
      CheckReadingOn(counted.readings, newest.day);
  if (misread && misread->kind == Misread::Kind::kTooHigh) {
    counted.readings.pop_back();
    counted.left_out.push_back({.why = LeftOutReading::Why::kTooHigh,
                                .reading = newest,
                                .misread = *misread,
                                .after = {}});
  }
  return counted;
}

std::string LeftOutNote(const LeftOutReading& left_out,
                        std::string_view decimal_separator) {
  std::string note = ReadingText(left_out.reading.value, decimal_separator) +
                     " on " + DateText(left_out.reading.day) + " left out: ";
  // The two reasons need different evidence: a spike has a later reading to name, a too-high
  // newest one has none yet.
  if (left_out.why == LeftOutReading::Why::kTooHigh) {
    return note + TooHighText(left_out.misread, decimal_separator) +
           "; it counts once a later reading confirms it";
  }
  return note + "higher than " +
         ReadingText(left_out.after.value, decimal_separator) + " on " +
         DateText(left_out.after.day) +
         " after it, where the meter came back to its course";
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

// Readings dated after |today| do not count as fresh. Nullopt means fresh enough; a result without
// |newest| means there is no reading up to today.
std::optional<StaleValues> CheckStale(const std::vector<Reading>& readings,
                                      Day today, long long stale_after) {
  const auto after_today = std::upper_bound(
      readings.begin(), readings.end(), today,
      [](Day wanted, const Reading& reading) { return wanted < reading.day; });
  if (after_today == readings.begin()) return StaleValues{};
  const Day newest = (after_today - 1)->day;
  const long long days = (today - newest).count();
  // The limit itself still passes: with a |stale_after| of 3, a newest reading of 1 March is fine
  // on 4 March and stale on 5 March.
  if (days <= stale_after) return std::nullopt;
  return StaleValues{newest, days};
}

std::string StaleMessage(const StaleValues& stale) {
  if (!stale.newest) return "no good value yet";
  return "no good value since " + DateText(*stale.newest) + " (" +
         std::to_string(stale.days) + (stale.days == 1 ? " day)" : " days)");
}

}  // namespace torvalin
