#include "table/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace torvalin {

namespace {

// What an 80-bit value holds; where long double is only a double (32-bit
// arm), the digits it holds, as more would show its binary noise (1.005
// would be 1.00499999999999989 and round down).
constexpr int kSignificantDigits =
    std::min(18, std::numeric_limits<long double>::digits10);
constexpr int kMaxShownDigits = 8;

// Adds one in the last place of the decimal digits |digits|, carrying into
// a new leading digit where needed ("" gives "1").
void IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return;
    }
    digits[i - 1] = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string FormatValueText(long double value,
                            std::string_view decimal_separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const std::string separator(decimal_separator);

  // The magnitude to 18 significant digits: "d.ddddddddddddddddde+xx"
  // (15 where long double is a double).
  // to_chars writes "." whatever the process locale, whose own separator
  // may take several bytes; the locale's separator goes in at the end.
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view scientific(buffer,
                                    static_cast<size_t>(written.ptr - buffer));
  std::string digits(1, scientific[0]);
  digits.append(scientific.substr(2, kSignificantDigits - 1));
  int exponent = 0;
  const std::string_view exponent_field =
      scientific.substr(scientific.find('e') + 1);
  // from_chars takes no "+"; the exponent's sign is always written.
  std::from_chars(exponent_field.data() + 1,
                  exponent_field.data() + exponent_field.size(), exponent);
  if (exponent_field[0] == '-') exponent = -exponent;

  // The places to keep are decided on the value as it stands; a carry may
  // then add a leading digit (99.995 gives 100.00).
  const int integer_digits = exponent + 1;
  int keep;  // leading digits of |digits| that stay
  if (digits[0] == '0') {
    keep = -1;  // zero
  } else if (integer_digits > kMaxShownDigits) {
    keep = kMaxShownDigits;
  } else {
    const int decimals = integer_digits <= kMaxShownDigits - 2
                             ? 2
                             : kMaxShownDigits - integer_digits;
    keep = integer_digits + decimals;
  }
  std::string kept = keep > 0 ? digits.substr(0, keep) : std::string();
  // Half away from zero: the magnitude is rounded up on a dropped 5.
  if (keep >= 0 && keep < kSignificantDigits && digits[keep] >= '5') {
    IncrementDigits(kept);
  }
  // |kept| times 10 to the power |last_place| is the rounded magnitude.
  const int last_place = exponent - keep + 1;

  if (kept.empty()) return "0" + separator + "00";  // no "-0,00"
  const std::string sign = std::signbit(value) ? "-" : "";

  const int rounded_integer_digits = static_cast<int>(kept.size()) + last_place;
  if (rounded_integer_digits > kMaxShownDigits) {
    kept.erase(kept.find_last_not_of('0') + 1);
    std::string text = sign + kept[0];
    if (kept.size() > 1) text += separator + kept.substr(1);
    char exponent_text[16];
    std::snprintf(exponent_text, sizeof(exponent_text), "E%02d",
                  rounded_integer_digits - 1);
    return text + exponent_text;
  }

  const size_t decimals = static_cast<size_t>(-last_place);
  if (kept.size() <= decimals) kept.insert(0, decimals + 1 - kept.size(), '0');
  std::string fraction = kept.substr(kept.size() - decimals);
  fraction.resize(2, '0');
  return sign + kept.substr(0, kept.size() - decimals) + separator + fraction;
}

}  // namespace torvalin
