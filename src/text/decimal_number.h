// Numbers as users and spreadsheets write them, with "," or "." as the
// decimal separator: the readings of the CSV file, a factor, a price.
#ifndef TORVALIN_TEXT_DECIMAL_NUMBER_H_
#define TORVALIN_TEXT_DECIMAL_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

namespace torvalin {

// The finite number |text| stands for: blanks or tabs, an optional "+" or
// "-", digits with at most one "," or "." among or before them, an
// optional exponent ("E" or "e", an optional sign, digits, as the value
// text writes from 100,000,000 on), blanks or tabs. nullopt for any other
// text, "inf" and "nan" included, and for a value beyond the range of
// double.
std::optional<double> ParseDecimalNumber(std::string_view text);

// What ParseDecimalNumber finds in a text: a number, none, or a number
// of its form too large for a double ("1e309", 400 digits), which lies
// beyond any bound on the side of its sign. A number too small for a
// double is none.
enum class DecimalReading { kNumber, kNoNumber, kTooLarge };

// |text| read as ParseDecimalNumber reads it; |value| is the number, or
// HUGE_VAL with the number's sign for kTooLarge.
DecimalReading ReadDecimalNumber(std::string_view text, double& value);

// |value| with two decimals, rounded half away from zero, and
// |decimal_separator| in place of the point; no "-" on a zero.
std::string FormatTwoDecimals(double value, std::string_view decimal_separator);

// The shortest text that reads back as |value| ("42.5", "1e+20"); "null"
// when it is not finite, so it can stand in JSON.
std::string FormatShortest(double value);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_DECIMAL_NUMBER_H_
