#include "outdoor_weather.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace torvalin::meter_sim {

namespace {

constexpr double kDaysPerYear = 365.2425;
constexpr double kOmega = 2 * std::numbers::pi / kDaysPerYear;
constexpr double kMeanTemperature = 9.0;
constexpr double kTemperatureSwing = 9.0;
// Mid-January, the coldest time of the year, in days since 1970.
constexpr double kColdestDay = 14.0;

// In the phase θ = ω (t - coldest day) the heating is max(0, a + b cos θ)
// with a = limit - mean and b = swing: positive while |θ| (modulo a year)
// is below θ0 = acos(-a / b).
constexpr double kA = kHeatingLimit - kMeanTemperature;
constexpr double kB = kTemperatureSwing;
static_assert(-kB < kA && kA < kB, "the year must have days on either side");

double HeatingSpan() { return std::acos(-kA / kB); }

// The integral of the heating over the phase from -π to |phase| (-π to π).
double HeatingWithinYear(double phase, double span) {
  if (phase <= -span) return 0;
  if (phase >= span) phase = span;
  return kA * (phase + span) + kB * (std::sin(phase) + std::sin(span));
}

// The integral of the heating over the phase from -π to |phase|, any
// phase: whole years, then the rest of the one |phase| lies in.
double HeatingUpToPhase(double phase) {
  const double span = HeatingSpan();
  const double years =
      std::floor((phase + std::numbers::pi) / (2 * std::numbers::pi));
  const double rest = phase - years * 2 * std::numbers::pi;
  return years * HeatingWithinYear(std::numbers::pi, span) +
         HeatingWithinYear(rest, span);
}

double PhaseAt(double t) { return kOmega * (t - kColdestDay); }

}  // namespace

double OutdoorTemperatureAt(double t) {
  return kMeanTemperature - kTemperatureSwing * std::cos(PhaseAt(t));
}

double HeatingDegreeDaysUntil(double t) {
  return (HeatingUpToPhase(PhaseAt(t)) - HeatingUpToPhase(PhaseAt(0))) / kOmega;
}

double DayMeanTemperature(const Date& date) {
  const double t = static_cast<double>(DaysSinceEpoch(date));
  return kMeanTemperature -
         kTemperatureSwing * (std::sin(PhaseAt(t + 1)) - std::sin(PhaseAt(t))) /
             kOmega;
}

std::string TemperatureFileText(const Date& today, int days) {
  std::string text = "Date;Temperature\n";
  const long long today_number = DaysSinceEpoch(today);
  for (long long age = days; age >= 1; --age) {
    const Date date = DateFromDays(today_number - age);
    // "." whatever the locale, as a weather service's export has it.
    char number[32];
    const auto written =
        std::to_chars(number, number + sizeof number, DayMeanTemperature(date),
                      std::chars_format::fixed, 1);
    text += DateText(date);
    text += ';';
    text.append(number, written.ptr);
    text += '\n';
  }
  return text;
}

}  // namespace torvalin::meter_sim
