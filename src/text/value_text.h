// The text of a day's value in a row of the table: fixed-point with two
// decimals and the locale's decimal separator, at most 8 significant
// digits, scientific form from 100,000,000 on.
#ifndef TORVALIN_TEXT_VALUE_TEXT_H_
#define TORVALIN_TEXT_VALUE_TEXT_H_

#include <string>
#include <string_view>

namespace torvalin {

// |value| as the table writes it, with |decimal_separator| (one character,
// possibly several UTF-8 bytes) between the integer and decimal digits:
//   1234.5678 -> "1234,57", 1234567.891 -> "1234567,90",
//   99999999.994 -> "1E08", -250000000 -> "-2,5E08", -0.004 -> "0,00".
// The value is first taken to 18 significant digits (15 where long double
// is a double, as on 32-bit arm), rounded to nearest;
// then it is rounded half away from zero to 2 decimals (up to 6 integer
// digits), 1 (7 digits) or none (8 digits), or to 8 significant digits
// for the scientific form. A value that is not a number gives "NAN", an
// infinite one "INF" or "-INF".
std::string FormatValueText(long double value,
                            std::string_view decimal_separator);

// The first step of FormatValueText: |magnitude| (finite, not negative) to
// 18 significant digits, rounded to nearest with ties to even, into
// |digits| (18 of them, "000000000000000000" for zero) and |exponent|, the
// power of ten of the first digit: exactly the digits and exponent of
// to_chars's scientific form with 17 decimals.
void SignificantDigits(long double magnitude, std::string& digits,
                       int& exponent);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_VALUE_TEXT_H_
