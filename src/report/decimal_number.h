// Numbers as users and spreadsheets write them, with "," or "." as the
// decimal separator: the readings of the CSV file, a factor, a price.
#ifndef TORVALIN_REPORT_DECIMAL_NUMBER_H_
#define TORVALIN_REPORT_DECIMAL_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

#include "table/value_bounds.h"

namespace torvalin::report {

// The finite number |text| stands for: blanks or tabs, an optional "+" or
// "-", digits with at most one "," or "." among or before them, an
// optional exponent ("E" or "e", an optional sign, digits, as the value
// text writes from 100,000,000 on), blanks or tabs. nullopt for any other
// text, "inf" and "nan" included, and for a value beyond the range of
// double.
std::optional<double> ParseDecimalNumber(std::string_view text);

// What a cell that should hold a number within some bounds holds.
struct BoundedNumber {
  std::optional<double> value;  // none when |fault| says why
  // A number as ParseDecimalNumber reads one, within the bounds or not,
  // or one too large for a double ("1e309", 400 digits).
  bool is_number = false;
  bool above = false;  // a number beyond the highest bound
  std::string fault;   // "'<text>' is not a number", or OutOfBounds's
};

// |text| (without the blanks around it) read as ParseDecimalNumber reads
// it, and checked against |bounds|: a number too large for a double lies
// beyond them, on the side of its sign.
BoundedNumber ParseBoundedNumber(std::string_view text,
                                 const ValueBounds& bounds);

// |value| with two decimals, rounded half away from zero, and
// |decimal_separator| in place of the point; no "-" on a zero.
std::string FormatTwoDecimals(double value, std::string_view decimal_separator);

// The shortest text that reads back as |value| ("42.5", "1e+20"); "null"
// when it is not finite, so it can stand in JSON.
std::string FormatShortest(double value);

}  // namespace torvalin::report

#endif  // TORVALIN_REPORT_DECIMAL_NUMBER_H_
