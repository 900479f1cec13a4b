// Numbers as users and spreadsheets write them, with "," or "." as the
// decimal separator: the readings of the CSV file, a factor, a price.
#ifndef TORVALIN_REPORT_DECIMAL_NUMBER_H_
#define TORVALIN_REPORT_DECIMAL_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

namespace torvalin::report {

// The finite number |text| stands for: blanks or tabs, an optional "+" or
// "-", digits with at most one "," or "." among or before them, an
// optional exponent ("E" or "e", an optional sign, digits, as the value
// text writes from 100,000,000 on), blanks or tabs. nullopt for any other
// text, "inf" and "nan" included, and for a value beyond the range of
// double.
std::optional<double> ParseDecimalNumber(std::string_view text);

// |value| with two decimals, rounded half away from zero, and
// |decimal_separator| in place of the point; no "-" on a zero.
std::string FormatTwoDecimals(double value, std::string_view decimal_separator);

// The shortest text that reads back as |value| ("42.5", "1e+20"); "null"
// when it is not finite, so it can stand in JSON.
std::string FormatShortest(double value);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_DECIMAL_NUMBER_H_
