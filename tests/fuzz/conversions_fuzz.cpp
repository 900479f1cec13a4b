// The day-count and value conversions on any text, each against a
// reference of its own (strtoll for decimal day counts, strtold for value
// texts), and the value text of any number: it parses back to within half
// a unit of its last place and keeps to its two forms.
//
// Input: one byte choosing the decimal separator, then the text. The same
// bytes also make two numbers for the value text.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "collection/day_count.h"
#include "fuzz_support.h"
#include "platform/errors.h"
#include "platform/failure_text.h"
#include "text/str_to_float.h"
#include "text/value_text.h"

namespace torvalin::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool AllOf(std::string_view text, bool (*predicate)(char)) {
  for (char c : text) {
    if (!predicate(c)) return false;
  }
  return true;
}

// The day count as the conversion must take it; nullopt where it must
// refuse the text.
std::optional<std::int32_t> ReferenceStrToInt(std::string_view text) {
  size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) return std::nullopt;
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string_view rest = text.substr(pos);

  size_t prefix = 0;
  if (rest.starts_with("0x") || rest.starts_with("0X")) {
    prefix = 2;
  } else if (!rest.empty() &&
             (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X')) {
    prefix = 1;
  }
  if (prefix > 0) {
    const std::string_view digits = rest.substr(prefix);
    if (digits.empty() || digits.size() > 8 || !AllOf(digits, IsHexDigit)) {
      return std::nullopt;
    }
    std::uint32_t value = 0;
    for (char c : digits) {
      const std::uint32_t digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
      value = value * 16 + digit;
    }
    if (negative) value = ~value + 1;
    std::int32_t result;
    std::memcpy(&result, &value, sizeof result);
    return result;
  }

  if (rest.empty() || !AllOf(rest, IsDigit)) return std::nullopt;
  // Appended rather than "-" + rest, which GCC 12 at -O3 warns about
  // (-Wrestrict) without cause.
  std::string decimal = negative ? "-" : "";
  decimal += rest;
  errno = 0;
  const long long value = std::strtoll(decimal.c_str(), nullptr, 10);
  if (errno == ERANGE || value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// The value of a value text as the conversion must take it; nullopt where
// it must refuse the text. The text is checked against the grammar here
// and handed to strtold (the "C" locale: the target never sets one) in
// strtold's own form.
std::optional<long double> ReferenceStrToFloat(std::string_view text,
                                               std::string_view separator) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::string normal;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    normal += text[pos++];
  }
  size_t digits = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    normal += text[pos++];
    ++digits;
  }
  bool has_separator = false;
  if (text.substr(pos).starts_with(separator)) {
    has_separator = true;
    pos += separator.size();
    normal += '.';
    while (pos < text.size() && IsDigit(text[pos])) {
      normal += text[pos++];
      ++digits;
    }
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    std::string exponent = "e";
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      exponent += text[pos++];
    }
    size_t exponent_digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
      exponent += text[pos++];
      ++exponent_digits;
    }
    // "1E" is 1: an exponent without digits adds nothing.
    if (exponent_digits > 0) normal += exponent;
  }
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos != text.size() || (digits == 0 && !has_separator)) {
    return std::nullopt;
  }
  if (digits == 0) {
    // The separator alone is 0, with its sign.
    return normal.starts_with('-') ? -0.0L : 0.0L;
  }
  errno = 0;
  char* end = nullptr;
  const long double value = std::strtold(normal.c_str(), &end);
  if (end != normal.c_str() + normal.size()) {
    Fail("the reference built a text that strtold does not take", text);
  }
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

// What a failure's what() shows of |message|: a NUL byte in the text ends
// it there. (A quoted text is cut to its first 40 characters, as every
// message quotes one: ShownText.)
std::string Shown(const std::string& message) { return message.c_str(); }

bool SameLongDouble(long double a, long double b) {
  return a == b && std::signbit(a) == std::signbit(b);
}

void CheckDayCount(std::string_view text) {
  const std::optional<std::int32_t> expected = ReferenceStrToInt(text);
  try {
    const std::int32_t value = StrToInt(text);
    Require(expected.has_value(), "StrToInt took a text it must refuse", text);
    Require(value == *expected, "StrToInt gave another value", text);
  } catch (const EConvertError& error) {
    Require(!expected.has_value(), "StrToInt refused a valid text", text);
    Require(error.what() ==
                Shown("'" + ShownText(text) + "' is not a valid integer value"),
            "StrToInt failed with another message", text);
  }
}

std::optional<long double> CheckValueText(std::string_view text,
                                          std::string_view separator) {
  // No separator given means ".".
  const std::optional<long double> expected =
      ReferenceStrToFloat(text, separator.empty() ? "." : separator);
  try {
    const long double value = StrToFloat(text, separator);
    Require(expected.has_value(), "StrToFloat took a text it must refuse",
            text);
    Require(SameLongDouble(value, *expected),
            "StrToFloat gave another value than strtold", text);
    return value;
  } catch (const EConvertError& error) {
    Require(!expected.has_value(), "StrToFloat refused a valid text", text);
    Require(error.what() == Shown("'" + ShownText(text) +
                                  "' is not a valid floating point value"),
            "StrToFloat failed with another message", text);
    return std::nullopt;
  }
}

// The two forms of a value text: fixed "-ddd<sep>dd" and scientific
// "-d<sep>ddE-dd" (the decimals only when there are any).
bool HasValueTextForm(std::string_view text, std::string_view separator) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const size_t sep = text.find(separator);
  const size_t e = text.find('E');
  if (e == std::string_view::npos) {
    if (sep == std::string_view::npos || sep == 0) return false;
    const std::string_view decimals = text.substr(sep + separator.size());
    return AllOf(text.substr(0, sep), IsDigit) && decimals.size() == 2 &&
           AllOf(decimals, IsDigit);
  }
  std::string_view exponent = text.substr(e + 1);
  if (exponent.starts_with('-')) exponent.remove_prefix(1);
  if (exponent.size() < 2 || !AllOf(exponent, IsDigit)) return false;
  const std::string_view mantissa = text.substr(0, e);
  if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
  if (mantissa.size() == 1) return true;
  if (sep != 1) return false;
  const std::string_view decimals = mantissa.substr(1 + separator.size());
  return !decimals.empty() && AllOf(decimals, IsDigit) &&
         decimals.back() != '0';
}

void CheckFormat(long double value, std::string_view separator,
                 std::string_view input) {
  const std::string text = FormatValueText(value, separator);
  if (std::isnan(value)) {
    Require(text == "NAN", "a value that is no number is not NAN", input);
    return;
  }
  if (std::isinf(value)) {
    Require(text == (value < 0 ? "-INF" : "INF"),
            "an infinite value is not INF", input);
    return;
  }
  Require(HasValueTextForm(text, separator),
          "the value text has neither of its two forms", input);
  const long double back = StrToFloat(text, separator);
  Require(!text.starts_with('-') || back != 0,
          "a value that rounds to zero is written with a sign", input);

  const long double magnitude = std::fabs(value);
  long double half_unit;
  if (magnitude < 1e6L) {
    half_unit = 0.005L;
  } else if (magnitude < 1e7L) {
    half_unit = 0.05L;
  } else if (magnitude < 1e8L) {
    half_unit = 0.5L;
  } else {
    half_unit = magnitude * 5e-8L;
  }
  // The first rounding to 18 digits and the parse back add a little.
  const long double slack = half_unit * 1e-9L + magnitude * 1e-16L;
  Require(std::fabs(back - value) <= half_unit + slack,
          "the value text is further than half a unit from the value", input);
}

}  // namespace
}  // namespace torvalin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace torvalin;
  using namespace torvalin::fuzz;
  const std::string_view input = AsText(data, size);
  if (input.empty()) return 0;
  static constexpr std::string_view kSeparators[] = {",", ".", "\xD9\xAB", ""};
  const std::string_view separator =
      kSeparators[static_cast<unsigned char>(input[0]) % 4];
  const std::string_view text = input.substr(1);

  CheckDayCount(text);
  const std::optional<long double> value = CheckValueText(text, separator);
  const std::string_view used = separator.empty() ? "." : separator;
  if (value) CheckFormat(*value, used, input);

  // Numbers of every range from the raw bytes: a double as it stands, and
  // a long double of any exponent.
  if (text.size() >= 10) {
    double raw;
    std::memcpy(&raw, text.data(), sizeof raw);
    CheckFormat(raw, used, input);
    std::uint64_t mantissa;
    std::memcpy(&mantissa, text.data(), sizeof mantissa);
    std::uint16_t exponent;
    std::memcpy(&exponent, text.data() + 8, sizeof exponent);
    const long double wide =
        std::ldexp(static_cast<long double>(mantissa),
                   static_cast<int>(exponent % 32800) - 16445 - 63);
    CheckFormat(text[0] & 1 ? -wide : wide, used, input);
  }
  return 0;
}
