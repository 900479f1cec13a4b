#include "collection/log_value.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/failure_text.h"
#include "table/text_file_reader.h"
#include "table/value_bounds.h"
#include "table/value_text.h"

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

// A value text taken apart by the conversion's rules.
struct ValueTextParts {
  bool negative = false;
  std::string_view integer_digits;
  std::string_view fraction_digits;
  bool negative_exponent = false;
  std::string_view exponent_digits;  // without leading zeros
};

// False when |text| does not follow the rules.
bool ParseValueText(std::string_view text, std::string_view separator,
                    ValueTextParts& parts) {
  parts = ValueTextParts();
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

constexpr std::size_t kSafeDecimalExponent = 300;

// True when the value is too small in magnitude to lie beyond the range of
// any long double, so that its conversion cannot fail. The magnitude is
// below 10 to the power of the integer digits' count plus the exponent;
// double's range, which every long double covers, reaches beyond 10^300.
bool SurelyInRange(const ValueTextParts& parts) {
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

// True when |raw_value| is digits with at most one "." among them, the
// form the device writes. Under a separator that does not begin with a
// digit, such a text follows the rules, and with no more than
// kSafeDecimalExponent digits before the point SurelyInRange holds for it:
// it needs no decoding and no taking apart until it turns out to be the
// last one.
bool IsPlainDecimal(std::string_view raw_value) {
  if (raw_value.empty() || raw_value.size() > kSafeDecimalExponent) {
    return false;
  }
  bool point = false;
  for (const char c : raw_value) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (!IsDigit(c)) {
      return false;
    }
  }
  return true;
}

// The number of |parts|; throws as StrToFloat does, naming |shown_text|.
long double Convert(const ValueTextParts& parts, std::string_view shown_text) {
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
    ThrowNotAFloat(shown_text);
  }
  return value;
}

// Writes |raw_value|, undecoded bytes of a log line, into |value_text|
// decoded and with every "." replaced by |separator| (which may be longer
// than one byte).
void WriteValueText(std::string_view raw_value, std::string_view separator,
                    std::string& value_text) {
  const bool ascii =
      std::all_of(raw_value.begin(), raw_value.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII, the device's own text, is its own UTF-8; with a separator of
  // one byte it is copied whole and the points replaced where they stand.
  if (ascii && separator.size() == 1) {
    value_text.assign(raw_value);
    if (separator[0] != '.') {
      std::replace(value_text.begin(), value_text.end(), '.', separator[0]);
    }
    return;
  }
  // Anything else is rare enough to be decoded the long way.
  value_text.clear();
  for (const char c :
       ascii ? std::string(raw_value) : DecodeUtf8OrWindows1252(raw_value)) {
    if (c == '.') {
      value_text += separator;
    } else {
      value_text += c;
    }
  }
}

}  // namespace

long double StrToFloat(std::string_view text,
                       std::string_view decimal_separator) {
  ValueTextParts parts;
  if (!ParseValueText(text, SeparatorOrPoint(decimal_separator), parts)) {
    ThrowNotAFloat(ShownText(text));
  }
  return Convert(parts, ShownText(text));
}

long double LoadValue(const std::string& file_name,
                      std::string_view decimal_separator,
                      const WrittenContent* written) {
  const std::string_view separator = SeparatorOrPoint(decimal_separator);
  TextFileReader reader(file_name, written);
  // Only a line holding the status marker can match, and lines without it
  // are passed over undecoded.
  const LineNeedle status_marker(kStatusMarker);
  const LineNeedle value_marker(kValueMarker);
  std::string_view line;  // undecoded; both markers are ASCII
  std::string value_text;
  ValueTextParts parts;
  // The last matching line's value is converted only once it is known to
  // be the last: an earlier one that follows the rules and cannot lie
  // beyond the range would convert without fail.
  std::string last_value_text;
  bool pending = false;
  bool pending_is_raw = false;  // |last_value_text| is still undecoded
  const bool plain_decimals_pass = !IsDigit(separator.front());
  long double result = 0;
  std::size_t status_pos;  // its first occurrence in |line|
  while (reader.ReadRawLineHolding(status_marker, line, status_pos)) {
    const std::size_t value_pos = value_marker.FindIn(line);
    if (value_pos == std::string_view::npos) continue;
    const std::size_t value_start = value_pos + kValueMarker.size();
    // A length, not a position: 0 or less when the status marker does not
    // begin after the value text's start.
    const std::ptrdiff_t value_length =
        static_cast<std::ptrdiff_t>(status_pos) -
        static_cast<std::ptrdiff_t>(value_start);
    std::string_view raw_value;
    if (value_length > 0) {
      raw_value =
          line.substr(value_start, static_cast<std::size_t>(value_length));
    }
    // Most lines hold a plain decimal: kept as it stands, it is decoded
    // and taken apart only if no matching line follows.
    if (plain_decimals_pass && IsPlainDecimal(raw_value)) {
      last_value_text.assign(raw_value);
      pending = pending_is_raw = true;
      continue;
    }
    // The markers are ASCII and decoding never moves a byte across an
    // ASCII one, so the value text decoded alone is that part of the
    // decoded line. The device writes "." as its decimal point.
    WriteValueText(raw_value, separator, value_text);
    if (!ParseValueText(value_text, separator, parts)) {
      ThrowNotAFloat(ShownText(value_text));
    }
    if (SurelyInRange(parts)) {
      std::swap(last_value_text, value_text);
      pending = true;
      pending_is_raw = false;
    } else {
      result = Convert(parts, ShownText(value_text));
      pending = false;
    }
  }
  if (pending) {
    if (pending_is_raw) {
      WriteValueText(last_value_text, separator, value_text);
      std::swap(last_value_text, value_text);
    }
    ParseValueText(last_value_text, separator, parts);
    result = Convert(parts, ShownText(last_value_text));
  }
  return result;
}

long double LoadDayReading(const std::string& file_name,
                           std::string_view decimal_separator,
                           const WrittenContent* written) {
  const long double reading = LoadValue(file_name, decimal_separator, written);
  if (std::optional<std::string> fault = OutOfBounds(
          reading,
          FormatValueText(reading, SeparatorOrPoint(decimal_separator)),
          kMeterReadingBounds)) {
    throw EConvertError(*fault);
  }
  return reading;
}

}  // namespace torvalin
