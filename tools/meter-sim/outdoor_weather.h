// The simulated meter's weather: a smooth yearly curve of the outdoor
// temperature, the heating it calls for, and the file of its daily means
// that a user's sensor or a weather service would give.
#ifndef TORVALIN_TOOLS_METER_SIM_OUTDOOR_WEATHER_H_
#define TORVALIN_TOOLS_METER_SIM_OUTDOOR_WEATHER_H_

#include <string>

#include "meter_log.h"

namespace torvalin::meter_sim {

// The outdoor temperature in °C below which the house is heated.
inline constexpr double kHeatingLimit = 15.0;

// The outdoor temperature in °C at |t| days since 1 January 1970: 9 °C on
// average, 0 °C in mid-January, 18 °C in mid-July.
double OutdoorTemperatureAt(double t);

// The integral of max(0, kHeatingLimit - temperature) from day 0 to |t|
// (negative before it): the heating degree days up to that moment.
double HeatingDegreeDaysUntil(double t);

// The mean outdoor temperature over the whole of |date|.
double DayMeanTemperature(const Date& date);

// The daily mean temperatures of the |days| days before |today|, oldest
// first, as a temperature file: "Date;Temperature", one row per day with
// "." as the decimal point and one decimal, LF line ends.
std::string TemperatureFileText(const Date& today, int days);

}  // namespace torvalin::meter_sim

#endif  // TORVALIN_TOOLS_METER_SIM_OUTDOOR_WEATHER_H_
