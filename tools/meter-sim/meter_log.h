// The simulated meter's log files: a realistic, reproducible day of device
// log lines for any date, and which files the meter offers.
#ifndef TORVALIN_TOOLS_METER_SIM_METER_LOG_H_
#define TORVALIN_TOOLS_METER_SIM_METER_LOG_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace torvalin::meter_sim {

struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// Days since 1 January 1970 (negative before it), proleptic Gregorian.
long long DaysSinceEpoch(const Date& date);
Date DateFromDays(long long days);

// "yyyy-mm-dd".
std::string DateText(const Date& date);

// The gas the house burns, in cubic metres: for hot water every day,
// whatever the weather, and for heating per heating degree day (see
// outdoor_weather.h).
inline constexpr double kHotWaterPerDay = 2.0;
inline constexpr double kGasPerDegreeDay = 0.6;

// The meter reading in cubic metres at |day_fraction| (0 to 1) of |date|.
// It rises steadily, at kHotWaterPerDay plus kGasPerDegreeDay times
// max(0, kHeatingLimit - the outdoor temperature) at every moment, so
// faster on colder days; |seed| shifts it.
double ReadingAt(const Date& date, double day_fraction, std::uint32_t seed);

// One day's log text: time-stamped lines ("2024-03-04T00:15:02.123 ...")
// of various kinds, among them readings "Value: 1234.567 Error: no error"
// every few minutes and, now and then, a reading that failed with another
// text after "Error:". The same date and seed always give the same text.
std::string DayLog(const Date& date, std::uint32_t seed);

// The folder the meter serves its log files from.
inline constexpr std::string_view kLogFolder = "/fileserver/log/message/";

// The body for the request target |target| when today is |today|: the log
// of one of the |days| days before today ("log_yyyy-mm-dd.txt" in the log
// folder), or nothing for any other target.
std::optional<std::string> LogForTarget(std::string_view target,
                                        const Date& today, int days,
                                        std::uint32_t seed);

}  // namespace torvalin::meter_sim

#endif  // TORVALIN_TOOLS_METER_SIM_METER_LOG_H_
