/*
 * Reads numbers written with either decimal separator and formats doubles as text, using
 * from_chars and to_chars so that no locale plays a part. Reading checks the whole text and turns
 * its separator into a point before it converts.
 */
#include "report/decimal_number.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace torvalin::report {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<double> ParseDecimalNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars takes a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);

  // Checked here, then converted with "." by from_chars, which depends on
  // no locale but would also take "inf", "nan" and hexadecimal forms.
  if (text.empty()) return std::nullopt;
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
      // A second separator ends the loop too, so "1.234,5" stops at the comma and is refused
      // below, as it is no exponent.
      break;
    }
  }
  // Only digits before the exponent count, so "-", "," and "E5" are refused while ",5" passes.
  if (digits == 0) return std::nullopt;
  if (i < normal.size()) {
    if (normal[i] != 'E' && normal[i] != 'e') return std::nullopt;
    ++i;
    if (i < normal.size() && (normal[i] == '+' || normal[i] == '-')) ++i;
    const size_t exponent_start = i;
    while (i < normal.size() && IsDigit(normal[i])) ++i;
    // Refuses an exponent without digits ("1E") and anything after it ("1E5x").
    if (i == exponent_start || i != normal.size()) return std::nullopt;
  }

  double value = 0;
  const char* end = normal.data() + normal.size();
  const auto result = std::from_chars(normal.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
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
  // std::round takes halves away from zero: 0.125 becomes 13 hundredths, so 0.13.
  if (std::fabs(value) < 0x1p52) rounded = std::round(value * 100) / 100;
  if (rounded == 0) rounded = 0;  // no "-0.00"
  // The largest double has 309 digits before the point; with sign, point and two decimals that is
  // 313 characters, so to_chars has room.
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
  // Also catches negative zero, which to_chars would write as "-0".
  if (value == 0) return "0";
  char text[64];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}

}  // namespace torvalin::report
