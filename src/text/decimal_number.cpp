#include "text/decimal_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace torvalin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of the first significant digit of |normal|, a number
// text of the form ParseDecimalNumber takes, with "." as its separator;
// none for a zero. Held within a bound far beyond any double's exponent.
std::optional<long long> LeadingPowerOfTen(std::string_view normal) {
  constexpr long long kBound = 1'000'000'000;
  const size_t exponent_at = normal.find_first_of("Ee");
  const std::string_view mantissa = normal.substr(0, exponent_at);
  long long exponent = 0;
  if (exponent_at != std::string_view::npos) {
    std::string_view digits = normal.substr(exponent_at + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
      digits.remove_prefix(1);
    }
    for (const char c : digits) {
      exponent = std::min(kBound, exponent * 10 + (c - '0'));
    }
    if (negative) exponent = -exponent;
  }
  const size_t first = mantissa.find_first_of("123456789");
  if (first == std::string_view::npos) return std::nullopt;
  size_t point = mantissa.find('.');
  if (point == std::string_view::npos) point = mantissa.size();
  const long long place = point > first
                              ? static_cast<long long>(point - first) - 1
                              : -static_cast<long long>(first - point);
  return place + exponent;
}

}  // namespace

DecimalReading ReadDecimalNumber(std::string_view text, double& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);

  // Checked here, then converted with "." by from_chars, which depends on
  // no locale but would also take "inf", "nan" and hexadecimal forms.
  if (text.empty()) return DecimalReading::kNoNumber;
  std::string normal(text);
  size_t i = normal[0] == '-' ? 1 : 0;
  size_t digits = 0;
  bool separator = false;
  for (; i < normal.size(); ++i) {
    const char c = normal[i];
    if (IsDigit(c)) {
      ++digits;
    } else if ((c == ',' || c == '.') && !separator) {
      separator = true;
      normal[i] = '.';
    } else {
      break;
    }
  }
  if (digits == 0) return DecimalReading::kNoNumber;
  if (i < normal.size()) {
    if (normal[i] != 'E' && normal[i] != 'e') return DecimalReading::kNoNumber;
    ++i;
    if (i < normal.size() && (normal[i] == '+' || normal[i] == '-')) ++i;
    const size_t exponent_start = i;
    while (i < normal.size() && IsDigit(normal[i])) ++i;
    if (i == exponent_start || i != normal.size()) {
      return DecimalReading::kNoNumber;
    }
  }

  const char* end = normal.data() + normal.size();
  const auto result = std::from_chars(normal.data(), end, value);
  if (result.ec == std::errc() && result.ptr == end && std::isfinite(value)) {
    return DecimalReading::kNumber;
  }
  // Too small for a double stays no number, as it always was; too large
  // is a number beyond every bound.
  const std::optional<long long> power = LeadingPowerOfTen(
      std::string_view(normal).substr(normal[0] == '-' ? 1 : 0));
  // (libstdc++ on a 32-bit arm gives infinity with no error instead.)
  const bool overflowed = result.ec == std::errc::result_out_of_range ||
                          (result.ec == std::errc() && std::isinf(value));
  if (overflowed && power && *power > 0) {
    value = normal[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return DecimalReading::kTooLarge;
  }
  return DecimalReading::kNoNumber;
}

std::optional<double> ParseDecimalNumber(std::string_view text) {
  double value = 0;
  if (ReadDecimalNumber(text, value) != DecimalReading::kNumber) {
    return std::nullopt;
  }
  return value;
}

std::string FormatTwoDecimals(double value,
                              std::string_view decimal_separator) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // From 2^52 on every double is a whole number, so there are no cents to
  // round; scaled by 100 such a value could overflow to infinity.
  double rounded = value;
  if (std::fabs(value) < 0x1p52) rounded = std::round(value * 100) / 100;
  if (rounded == 0) rounded = 0;  // no "-0.00"
  char text[400];
  const auto result = std::to_chars(text, text + sizeof(text), rounded,
                                    std::chars_format::fixed, 2);
  std::string formatted(text, result.ptr);
  const size_t point = formatted.find('.');
  if (point != std::string::npos) {
    formatted.replace(point, 1, decimal_separator);
  }
  return formatted;
}

std::string FormatShortest(double value) {
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

}  // namespace torvalin
