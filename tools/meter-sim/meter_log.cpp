/*
 * Makes up a gas meter's daily log files from a date and a seed; nothing is stored, and the same
 * date and seed give the same text again. A request path enters through LogForTarget, which turns
 * it into a date, checks that date against the days on offer and has DayLog write the text. DayLog
 * draws its chance events from a generator seeded for that day, but takes the readings from
 * ReadingAt, which depends on time and seed alone, so the logs of neighbouring days fit together
 * in whatever order they are requested. Dates are compared and checked as day counts since
 * 1970-01-01.
 */
#include "meter_log.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>

#include "outdoor_weather.h"

namespace torvalin::meter_sim {

namespace {

constexpr int kMinutesPerRound = 5;

std::string TimeStamp(const Date& date, int seconds_of_day, int millisecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d",
                date.year, date.month, date.day, seconds_of_day / 3600,
                seconds_of_day / 60 % 60, seconds_of_day % 60, millisecond);
  return text;
}

// The device writes "." as its decimal point, whatever the locale.
std::string Fixed3(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value,
                                    std::chars_format::fixed, 3);
  return std::string(text, result.ptr);
}

// Draws from |random| without a standard distribution, whose results
// differ between libraries: the log must be the same everywhere.
unsigned Below(std::mt19937& random, unsigned bound) {
  // Gives 0 to bound - 1; bound must not be 0. Each call advances the generator, so adding,
  // dropping or reordering calls changes the rest of that day's log.
  return static_cast<unsigned>(random() % bound);
}

}  // namespace

long long DaysSinceEpoch(const Date& date) {
  using namespace std::chrono;
  const year_month_day ymd{year{date.year},
                           month{static_cast<unsigned>(date.month)},
                           day{static_cast<unsigned>(date.day)}};
  // A day beyond the end of its month runs on into the next: 2024-02-30 gives the count of
  // 2024-03-01. LogForTarget relies on this to detect such dates. The month must be 1 to 12.
  return sys_days{ymd}.time_since_epoch().count();
}

Date DateFromDays(long long days) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days{std::chrono::days{days}}};
  return {static_cast<int>(ymd.year()),
          static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

std::string DateText(const Date& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month,
                date.day);
  return text;
}

double ReadingAt(const Date& date, double day_fraction, std::uint32_t seed) {
  // The integral of a use of hot water plus heating, which never drops
  // below the hot water's, so the reading only ever rises.
  const double t = static_cast<double>(DaysSinceEpoch(date)) + day_fraction;
  // The seed shifts the whole curve by 0 to 49999, so different seeds look like different meters:
  // seed 123456 adds 23456 to the 1000.
  return 1000.0 + seed % 50000 + kHotWaterPerDay * t +
         kGasPerDegreeDay * HeatingDegreeDaysUntil(t);
}

std::string DayLog(const Date& date, std::uint32_t seed) {
  const long long day_number = DaysSinceEpoch(date);
  // A seed sequence takes 32-bit values, so the day number goes in as two halves: 2024-03-04 is
  // day 19786, with a high half of 0.
  std::seed_seq seeds{seed, static_cast<std::uint32_t>(day_number),
                      static_cast<std::uint32_t>(day_number >> 32)};
  std::mt19937 random(seeds);

  std::string log;
  // Each line draws its own millisecond. The text is an argument and is complete before that, so
  // draws made for the text come first. Lines must be written in rising seconds, as the
  // milliseconds are random and would not keep two lines of the same second in order.
  auto line = [&](int seconds, const std::string& text) {
    log += TimeStamp(date, seconds, static_cast<int>(Below(random, 1000)));
    log += ' ';
    log += text;
    log += '\n';
  };

  line(0, "[INFO] Logfile: opened log_" + DateText(date) + ".txt");
  int round = static_cast<int>(Below(random, 9000));
  for (int minute = 0; minute < 24 * 60; minute += kMinutesPerRound) {
    ++round;
    // The device starts each round a few seconds late, never beyond it.
    const int start = minute * 60 + 2 + static_cast<int>(Below(random, 40));
    line(start, "[INFO] ClassFlowControll: Round #" + std::to_string(round) +
                    " started");
    line(start + 3, "[INFO] ClassFlowTakeImage: Image taken (brightness " +
                        std::to_string(90 + Below(random, 60)) + ")");
    // At most 2 + 39 + 9 + 7 = 57 seconds into the round. The last round begins at second 86100,
    // so its lines stay within the day of 86400 seconds.
    const int done = start + 9 + static_cast<int>(Below(random, 8));
    const std::string reading = Fixed3(ReadingAt(date, done / 86400.0, seed));
    // Of 60 equally likely values one gives an unreadable digit and one a jump, so each happens
    // about five times in the 288 rounds of a day.
    switch (Below(random, 60)) {
      case 0: {
        std::string smudged = reading;
        // Overwrites the middle character: "24456.789" has 9, so index 4 changes and "2445N.789"
        // is logged.
        smudged[smudged.size() / 2] = 'N';
        line(done, "[WARN] ClassFlowPostProcessing: main: Value: " + smudged +
                       " Error: no digits recognized");
        break;
      }
      case 1:
        // Only this line is raised by 9.5; the next round reads the undisturbed curve again.
        line(done, "[WARN] ClassFlowPostProcessing: main: Value: " +
                       Fixed3(ReadingAt(date, done / 86400.0, seed) + 9.5) +
                       " Error: Rate too high");
        break;
      default:
        line(done, "[INFO] ClassFlowPostProcessing: main: Value: " + reading +
                       " Error: no error");
        line(done + 1, "[INFO] MQTT: Published to gasmeter/main/value");
        break;
    }
    // Drawn in each round, whatever the result above was; about 24 rounds a day get this line.
    if (Below(random, 12) == 0) {
      line(done + 2, "[DEBUG] Wifi: RSSI -" +
                         std::to_string(55 + Below(random, 30)) + " dBm");
    }
    if (minute % 60 == 0) {
      line(done + 3, "[INFO] System: free heap " +
                         std::to_string(80000 + Below(random, 40000)) +
                         " bytes, uptime " + std::to_string(round) + " rounds");
    }
    if (minute == 3 * 60) line(done + 4, "[INFO] Time: NTP sync OK");
  }
  return log;
}

std::optional<std::string> LogForTarget(std::string_view target,
                                        const Date& today, int days,
                                        std::uint32_t seed) {
  constexpr std::string_view kPrefix = "log_";
  constexpr std::string_view kSuffix = ".txt";
  if (!target.starts_with(kLogFolder)) return std::nullopt;
  std::string_view name = target.substr(kLogFolder.size());
  // The exact length makes the ten characters between prefix and suffix the whole date field, so
  // the substr below stays in range.
  if (name.size() != kPrefix.size() + 10 + kSuffix.size() ||
      !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  const std::string_view date_text = name.substr(kPrefix.size(), 10);
  Date date;
  int* parts[] = {&date.year, &date.month, &date.day};
  const char* p = date_text.data();
  const char* end = p + date_text.size();
  for (int i = 0; i < 3; ++i) {
    // Accepts any number of digits, so "2024-3-004" also passes this loop with its ten characters;
    // the comparison below refuses it.
    const auto result = std::from_chars(p, end, *parts[i]);
    if (result.ec != std::errc()) return std::nullopt;
    p = result.ptr;
    if (i < 2) {
      if (p == end || *p != '-') return std::nullopt;
      ++p;
    }
  }
  // Only the canonical spelling of a real date names a file.
  if (p != end || date.month < 1 || date.month > 12 || date.day < 1 ||
      DateText(DateFromDays(DaysSinceEpoch(date))) != date_text) {
    return std::nullopt;
  }
  const long long age = DaysSinceEpoch(today) - DaysSinceEpoch(date);
  // Today's log and later ones are not offered. With days = 3 and today 2024-03-04, the logs of
  // 03-01 to 03-03 are.
  if (age < 1 || age > days) return std::nullopt;
  return DayLog(date, seed);
}

}  // namespace torvalin::meter_sim
