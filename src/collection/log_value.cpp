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
#include "text/str_to_float.h"
#include "text/value_text.h"

namespace torvalin {

namespace {

constexpr std::string_view kValueMarker = "Value: ";
constexpr std::string_view kStatusMarker = " Error: no error";

// The separator given, or "." when none is.
std::string_view SeparatorOrPoint(std::string_view decimal_separator) {
  return decimal_separator.empty() ? std::string_view(".") : decimal_separator;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
  FloatTextParts parts;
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
    if (!SplitFloatText(value_text, separator, parts)) {
      RefuseFloatText(value_text);
    }
    if (SurelyInRange(parts)) {
      std::swap(last_value_text, value_text);
      pending = true;
      pending_is_raw = false;
    } else {
      result = ConvertFloatText(parts, value_text);
      pending = false;
    }
  }
  if (pending) {
    if (pending_is_raw) {
      WriteValueText(last_value_text, separator, value_text);
      std::swap(last_value_text, value_text);
    }
    SplitFloatText(last_value_text, separator, parts);
    result = ConvertFloatText(parts, last_value_text);
  }
  return result;
}

long double LoadDayValue(const std::string& file_name,
                         std::string_view decimal_separator,
                         const WrittenContent* written) {
  const long double value = LoadValue(file_name, decimal_separator, written);
  if (std::optional<std::string> fault = OutOfBounds(
          value, FormatValueText(value, SeparatorOrPoint(decimal_separator)),
          kMeterReadingBounds)) {
    throw EConvertError(*fault);
  }
  return value;
}

}  // namespace torvalin
