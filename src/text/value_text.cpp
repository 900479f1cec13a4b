#include "text/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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
constexpr int kMantissaBits = 64;  // of an 80-bit long double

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

// The digits by integer arithmetic alone, where a 128-bit product holds
// them exactly: the magnitudes from 0.01 to below 10^18 of an 80-bit long
// double, the values of any meter. False elsewhere. to_chars of a long
// double goes through printf, which costs many times more.
bool SignificantDigitsExactly(long double magnitude, std::string& digits,
                              int& exponent) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Uint128;
  if (std::numeric_limits<long double>::digits != 64 || !(magnitude > 0) ||
      !std::isfinite(magnitude)) {
    return false;
  }
  // magnitude = mantissa * 2^(binary_exponent - 64), exactly.
  int binary_exponent = 0;
  const long double fraction = std::frexp(magnitude, &binary_exponent);
  const auto mantissa =
      static_cast<std::uint64_t>(std::ldexp(fraction, kMantissaBits));
  const int shift = kMantissaBits - binary_exponent;  // bits below the point
  // 2^(binary_exponent - 1) <= magnitude, so this is the power of ten of
  // the first digit or one less.
  int ten_power =
      static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
  constexpr std::uint64_t kLowest = 100'000'000'000'000'000;  // 10^17
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int scale = kSignificantDigits - 1 - ten_power;
    // 10^19 and the mantissa together stay below 2^128.
    if (scale < 0 || scale > 19 || shift < 1 || shift > 127) return false;
    std::uint64_t power = 1;
    for (int i = 0; i < scale; ++i) power *= 10;
    const Uint128 scaled = static_cast<Uint128>(mantissa) * power;
    auto whole = static_cast<std::uint64_t>(scaled >> shift);
    if (whole >= 10 * kLowest) {
      ++ten_power;
      continue;
    }
    if (whole < kLowest) return false;
    const Uint128 rest = scaled & ((static_cast<Uint128>(1) << shift) - 1);
    const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
    if (whole == 10 * kLowest) {
      whole = kLowest;
      ++ten_power;
    }
    digits.resize(kSignificantDigits);
    for (int i = kSignificantDigits - 1; i >= 0; --i) {
      digits[static_cast<size_t>(i)] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    }
    exponent = ten_power;
    return true;
  }
  return false;
#else
  (void)magnitude;
  (void)digits;
  (void)exponent;
  return false;
#endif
}

}  // namespace

void SignificantDigits(long double magnitude, std::string& digits,
                       int& exponent) {
  if (SignificantDigitsExactly(magnitude, digits, exponent)) return;
  // "d.ddddddddddddddddde+xx" (15 digits where long double is a double).
  // to_chars writes "." whatever the process locale.
  char buffer[64];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof(buffer), magnitude,
                    std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view scientific(buffer,
                                    static_cast<size_t>(written.ptr - buffer));
  digits.assign(1, scientific[0]);
  digits.append(scientific.substr(2, kSignificantDigits - 1));
  exponent = 0;
  const std::string_view exponent_field =
      scientific.substr(scientific.find('e') + 1);
  // from_chars takes no "+"; the exponent's sign is always written.
  std::from_chars(exponent_field.data() + 1,
                  exponent_field.data() + exponent_field.size(), exponent);
  if (exponent_field[0] == '-') exponent = -exponent;
}

std::string FormatValueText(long double value,
                            std::string_view decimal_separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const std::string separator(decimal_separator);

  // The magnitude to 18 significant digits; the locale's separator, which
  // may take several bytes, goes in at the end.
  std::string digits;
  int exponent = 0;
  SignificantDigits(std::fabs(value), digits, exponent);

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
