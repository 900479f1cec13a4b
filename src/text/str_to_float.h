// The strict conversion of a value text to a number, as the day's value
// of a log file and the values file are read: the decimal separator
// given, no C locale.
#ifndef TORVALIN_TEXT_STR_TO_FLOAT_H_
#define TORVALIN_TEXT_STR_TO_FLOAT_H_

#include <cstddef>
#include <string_view>

namespace torvalin {

// Converts |text| written with |decimal_separator| (one UTF-8 character;
// "." when empty): blanks (U+0020 only), an optional sign, digits,
// optionally the separator and digits, optionally "E" or "e" with an
// optional sign and digits, blanks; the digits and the separator together
// must not be empty. The conversion does not depend on the C locale.
// Throws EConvertError "'<text>' is not a valid floating point value" for
// any other text and for a value beyond the range of long double.
long double StrToFloat(std::string_view text,
                       std::string_view decimal_separator);

// StrToFloat in two steps, for a reader that checks many texts and
// converts only the one it keeps.

// A value text taken apart by StrToFloat's rules; its views point into
// the text.
struct FloatTextParts {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  bool negative_exponent = false;
  std::string_view exponent_digits;  // without leading zeros
};

// |text| taken apart into |parts|; false when it does not follow
// StrToFloat's rules.
bool SplitFloatText(std::string_view text, std::string_view decimal_separator,
                    FloatTextParts& parts);

// A text of no more digits before its separator than this, and without an
// exponent, lies surely within the range (SurelyInRange).
inline constexpr std::size_t kSafeDecimalExponent = 300;

// True when the value is too small in magnitude to lie beyond the range of
// any long double, so that its conversion cannot fail.
bool SurelyInRange(const FloatTextParts& parts);

// The number of |parts|, taken from |text|; throws as StrToFloat does,
// naming |text|.
long double ConvertFloatText(const FloatTextParts& parts,
                             std::string_view text);

// Throws the EConvertError of StrToFloat for |text|, one that
// SplitFloatText does not take.
[[noreturn]] void RefuseFloatText(std::string_view text);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_STR_TO_FLOAT_H_
