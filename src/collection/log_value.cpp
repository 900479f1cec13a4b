#include "collection/log_value.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "table/text_file_reader.h"

namespace torvalin {

namespace {

constexpr std::string_view kValueMarker = "Value: ";
constexpr std::string_view kStatusMarker = " Error: no error";

[[noreturn]] void ThrowNotAFloat(std::string_view text) {
  throw EConvertError("'" + std::string(text) +
                      "' is not a valid floating point value");
}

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

long double StrToFloat(std::string_view text,
                       std::string_view decimal_separator) {
  const std::string_view separator = SeparatorOrPoint(decimal_separator);

  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::string_view integer_digits = TakeDigits(text, pos);
  bool has_separator = false;
  std::string_view fraction_digits;
  if (text.substr(pos).starts_with(separator)) {
    has_separator = true;
    pos += separator.size();
    fraction_digits = TakeDigits(text, pos);
  }
  bool negative_exponent = false;
  std::string_view exponent_digits;
  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negative_exponent = text[pos] == '-';
      ++pos;
    }
    exponent_digits = TakeDigits(text, pos);
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos != text.size() || (integer_digits.empty() && !has_separator)) {
    ThrowNotAFloat(text);
  }

  // Digits and a decimal exponent alone, without a decimal point: that
  // form reads the same in every C locale, so no locale object is needed
  // (mingw has no _strtold_l, and its strtold reads the current locale's
  // decimal point). The fraction's digits move into the exponent.
  const long long exponent =
      SaturatedExponent(exponent_digits, negative_exponent) -
      static_cast<long long>(fraction_digits.size());
  std::string c_text;
  c_text.reserve(integer_digits.size() + fraction_digits.size() + 24);
  if (negative) c_text += '-';
  c_text += integer_digits;
  c_text += fraction_digits;
  if (integer_digits.empty() && fraction_digits.empty()) c_text += '0';
  c_text += 'e';
  c_text += std::to_string(exponent);

  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(c_text.c_str(), &end);
  // A value too small for long double becomes the nearest one, possibly 0;
  // only a value too large does not convert.
  if (end != c_text.c_str() + c_text.size() ||
      (errno == ERANGE && std::isinf(value))) {
    ThrowNotAFloat(text);
  }
  return value;
}

long double LoadValue(const std::string& pFileName,
                      std::string_view decimal_separator) {
  const std::string_view separator = SeparatorOrPoint(decimal_separator);
  long double result = 0;
  TextFileReader reader(pFileName);
  std::string line;
  while (reader.ReadLine(line)) {
    const std::size_t value_pos = line.find(kValueMarker);
    const std::size_t status_pos = line.find(kStatusMarker);
    if (value_pos == std::string::npos || status_pos == std::string::npos) {
      continue;
    }
    const std::size_t lclStartPos = value_pos + kValueMarker.size();
    // A length, not a position: 0 or less when the status marker does not
    // begin after the value text's start.
    const std::ptrdiff_t lclEndPos = static_cast<std::ptrdiff_t>(status_pos) -
                                     static_cast<std::ptrdiff_t>(lclStartPos);
    std::string_view raw_value;
    if (lclEndPos > 0) {
      raw_value = std::string_view(line).substr(
          lclStartPos, static_cast<std::size_t>(lclEndPos));
    }
    // The device writes "." as its decimal point. The separator may be
    // longer than one byte, so the replacement is made after the value
    // text has been cut out of the line.
    std::string value_text;
    value_text.reserve(raw_value.size());
    for (char c : raw_value) {
      if (c == '.') {
        value_text += separator;
      } else {
        value_text += c;
      }
    }
    result = StrToFloat(value_text, separator);
  }
  return result;
}

}  // namespace torvalin
