// The bounds of the numbers the program takes from what users and devices
// hand it: what no meter, price or weather goes beyond. Within them every
// figure the report makes of them stays finite (a use of 10^12 times a
// factor and a price of 10^6 each is 10^24), so no table, CSV or JSON
// ever shows "INF" or "null" for one.
#ifndef TORVALIN_TABLE_VALUE_BOUNDS_H_
#define TORVALIN_TABLE_VALUE_BOUNDS_H_

#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

// The lowest and highest value a kind of number may have, with the texts
// a message names them by.
struct ValueBounds {
  double lowest;
  double highest;
  std::string_view lowest_text;
  std::string_view highest_text;
};

// A meter reading: a day's reading in the CSV file, one in the events
// file.
inline constexpr ValueBounds kMeterReadingBounds = {0, 1e12, "0",
                                                    "1000000000000"};
// A factor, a price, a standing charge, an instalment, a calorific value
// or a z-number.
inline constexpr ValueBounds kAmountBounds = {0, 1e6, "0", "1000000"};
// A daily mean outdoor temperature or a heating limit, in °C.
inline constexpr ValueBounds kTemperatureBounds = {-90, 60, "-90", "60"};

// Why |value|, written |text|, lies outside |bounds|: "'<text>' is
// negative" below a lowest bound of 0, "'<text>' is less than <lowest>"
// below another, "'<text>' is more than <highest>" above the highest; none
// within them. A value that is not a number lies within none.
std::optional<std::string> OutOfBounds(long double value, std::string_view text,
                                       const ValueBounds& bounds);

}  // namespace torvalin

#endif  // TORVALIN_TABLE_VALUE_BOUNDS_H_
