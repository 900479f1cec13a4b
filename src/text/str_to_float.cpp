#include "text/str_to_float.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "platform/failure_text.h"

namespace torvalin {

namespace {

// The separator given, or "." when none is.
std::string_view SeparatorOrPoint(std::string_view decimal_separator) {
  return decimal_separator.empty() ? std::string_view(".") : decimal_separator;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Moves |pos| past the digits that stand there and returns them.
std::string_view TakeDigits(std::string_view text, std::size_t& pos) {
  const std::size_t begin = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return text.substr(begin, pos - begin);
}

// The exponent's digits as a number, held at a bound far beyond any
// long double exponent so that no count of digits can overflow it.
long long SaturatedExponent(std::string_view digits, bool negative) {
  constexpr long long kBound = 1'000'000'000'000'000;
  long long exponent = 0;
  for (char c : digits) {
    exponent = exponent * 10 + (c - '0');
    if (exponent > kBound) {
      exponent = kBound;
      break;
    }
  }
  return negative ? -exponent : exponent;
}

}  // namespace

bool SplitFloatText(std::string_view text, std::string_view decimal_separator,
                    FloatTextParts& parts) {
  const std::string_view separator = SeparatorOrPoint(decimal_separator);
  parts = FloatTextParts();
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    parts.negative = text[pos] == '-';
    ++pos;
  }
  parts.integer_digits = TakeDigits(text, pos);
  bool has_separator = false;
  if (text.substr(pos).starts_with(separator)) {
    has_separator = true;
    pos += separator.size();
    parts.fraction_digits = TakeDigits(text, pos);
  }
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      parts.negative_exponent = text[pos] == '-';
      ++pos;
    }
    parts.exponent_digits = TakeDigits(text, pos);
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos != text.size() || (parts.integer_digits.empty() && !has_separator)) {
    return false;
  }
  // Leading zeros of the exponent would only lengthen the text.
  std::string_view& exponent = parts.exponent_digits;
  while (exponent.size() > 1 && exponent.front() == '0') {
    exponent.remove_prefix(1);
  }
  return true;
}

// The magnitude is below 10 to the power of the integer digits' count plus
// the exponent; double's range, which every long double covers, reaches
// beyond 10^300.
bool SurelyInRange(const FloatTextParts& parts) {
  if (parts.negative_exponent) {
    return parts.integer_digits.size() <= kSafeDecimalExponent;
  }
  if (parts.exponent_digits.size() > 3) return false;
  std::size_t exponent = 0;
  for (const char digit : parts.exponent_digits) {
    exponent = exponent * 10 + static_cast<std::size_t>(digit - '0');
  }
  return parts.integer_digits.size() + exponent <= kSafeDecimalExponent;
}

long double ConvertFloatText(const FloatTextParts& parts,
                             std::string_view text) {
  // Digits and a decimal exponent alone, without a decimal point: that
  // form reads the same in every C locale, so no locale object is needed
  // (mingw has no _strtold_l, and its strtold reads the current locale's
  // decimal point). The fraction's digits move into the exponent.
  const long long exponent =
      SaturatedExponent(parts.exponent_digits, parts.negative_exponent) -
      static_cast<long long>(parts.fraction_digits.size());
  std::string c_text;
  c_text.reserve(parts.integer_digits.size() + parts.fraction_digits.size() +
                 24);
  if (parts.negative) c_text += '-';
  c_text += parts.integer_digits;
  c_text += parts.fraction_digits;
  if (parts.integer_digits.empty() && parts.fraction_digits.empty()) {
    c_text += '0';
  }
  c_text += 'e';
  c_text += std::to_string(exponent);

  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(c_text.c_str(), &end);
  // A value too small for long double becomes the nearest one, possibly 0;
  // only a value too large does not convert.
  if (end != c_text.c_str() + c_text.size() ||
      (errno == ERANGE && std::isinf(value))) {
    RefuseFloatText(text);
  }
  return value;
}

long double StrToFloat(std::string_view text,
                       std::string_view decimal_separator) {
  FloatTextParts parts;
  if (!SplitFloatText(text, decimal_separator, parts)) {
    RefuseFloatText(text);
  }
  return ConvertFloatText(parts, text);
}

void RefuseFloatText(std::string_view text) {
  throw EConvertError("'" + ShownText(text) +
                      "' is not a valid floating point value");
}

}  // namespace torvalin
