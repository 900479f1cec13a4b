#include "collection/log_value.h"

#include <locale.h>  // locale_t, newlocale
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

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

// The "C" locale's number conventions, so that a conversion never depends
// on the process's current locale.
class CNumericLocale {
 public:
#if defined(_WIN32)
  CNumericLocale() : handle_(_create_locale(LC_NUMERIC, "C")) {}
  ~CNumericLocale() { _free_locale(handle_); }
#else
  CNumericLocale() : handle_(newlocale(LC_NUMERIC_MASK, "C", locale_t{})) {
    // Fails only for want of memory.
    if (handle_ == locale_t{}) throw std::bad_alloc();
  }
  ~CNumericLocale() {
    if (handle_ != locale_t{}) freelocale(handle_);
  }
#endif
  CNumericLocale(const CNumericLocale&) = delete;
  CNumericLocale& operator=(const CNumericLocale&) = delete;

  // Converts a text in the "C" form; false when it lies beyond the range.
  bool Convert(const std::string& c_text, long double& value) const {
    errno = 0;
    char* end = nullptr;
#if defined(_WIN32)
    value = _strtold_l(c_text.c_str(), &end, handle_);
#else
    value = strtold_l(c_text.c_str(), &end, handle_);
#endif
    if (end != c_text.c_str() + c_text.size()) return false;
    // A value too small for long double becomes the nearest one, possibly
    // 0; only a value too large does not convert.
    return !(errno == ERANGE && std::isinf(value));
  }

 private:
#if defined(_WIN32)
  _locale_t handle_;
#else
  locale_t handle_;
#endif
};

// Writes |text| in the "C" form that strtold reads into |c_text|; false
// when it does not follow the value text's rules. |surely_in_range| tells
// whether the value is too small in magnitude to lie beyond the range of
// any long double, so that the conversion cannot fail.
bool ToCText(std::string_view text, std::string_view separator,
             std::string& c_text, bool& surely_in_range) {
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
    return false;
  }

  // Leading zeros of the exponent would only lengthen the text.
  while (exponent_digits.size() > 1 && exponent_digits.front() == '0') {
    exponent_digits.remove_prefix(1);
  }
  // The magnitude is below 10 to the power of the integer digits' count
  // plus the exponent; double's range, which every long double covers,
  // reaches beyond 10^300.
  constexpr std::size_t kSafeDecimalExponent = 300;
  std::size_t exponent = 0;
  if (!negative_exponent && exponent_digits.size() <= 3) {
    for (char digit : exponent_digits) {
      exponent = exponent * 10 + static_cast<std::size_t>(digit - '0');
    }
  }
  surely_in_range = (negative_exponent || exponent_digits.size() <= 3) &&
                    integer_digits.size() + exponent <= kSafeDecimalExponent;

  c_text.clear();
  if (negative) c_text += '-';
  c_text += integer_digits.empty() ? std::string_view("0") : integer_digits;
  c_text += '.';
  c_text += fraction_digits.empty() ? std::string_view("0") : fraction_digits;
  c_text += 'e';
  if (negative_exponent) c_text += '-';
  c_text += exponent_digits.empty() ? std::string_view("0") : exponent_digits;
  return true;
}

// Converts a text in the "C" form; throws as StrToFloat does, naming
// |text|.
long double ConvertCText(const std::string& c_text, std::string_view text) {
  static const CNumericLocale c_locale;
  long double value = 0;
  if (!c_locale.Convert(c_text, value)) ThrowNotAFloat(text);
  return value;
}

}  // namespace

long double StrToFloat(std::string_view text,
                       std::string_view decimal_separator) {
  std::string c_text;
  bool surely_in_range = false;
  if (!ToCText(text, SeparatorOrPoint(decimal_separator), c_text,
               surely_in_range)) {
    ThrowNotAFloat(text);
  }
  return ConvertCText(c_text, text);
}

long double LoadValue(const std::string& pFileName,
                      std::string_view decimal_separator) {
  const std::string_view separator = SeparatorOrPoint(decimal_separator);
  TextFileReader reader(pFileName);
  // Only a line holding the status marker can match, and lines without it
  // are passed over undecoded.
  const LineNeedle status_marker(kStatusMarker);
  std::string_view line;  // undecoded; both markers are ASCII
  std::string value_text;
  std::string c_text;
  // The last matching line's value, converted only once it is known to be
  // the last: an earlier one whose text follows the rules and cannot lie
  // beyond the range converts without fail, so it need not be converted.
  std::string last_value_text;
  std::string last_c_text;
  bool pending = false;
  long double result = 0;
  while (reader.ReadRawLineHolding(status_marker, line)) {
    const std::size_t value_pos = line.find(kValueMarker);
    if (value_pos == std::string_view::npos) continue;
    const std::size_t status_pos = line.find(kStatusMarker);
    const std::size_t lclStartPos = value_pos + kValueMarker.size();
    // A length, not a position: 0 or less when the status marker does not
    // begin after the value text's start.
    const std::ptrdiff_t lclEndPos = static_cast<std::ptrdiff_t>(status_pos) -
                                     static_cast<std::ptrdiff_t>(lclStartPos);
    std::string_view raw_value;
    if (lclEndPos > 0) {
      raw_value = line.substr(lclStartPos, static_cast<std::size_t>(lclEndPos));
    }
    // The markers are ASCII and decoding never moves a byte across an
    // ASCII one, so the value text decoded alone is that part of the
    // decoded line. The device writes "." as its decimal point; the
    // separator may be longer than one byte, so the replacement is made
    // after the value text has been cut out.
    value_text.clear();
    for (const char c : DecodeUtf8OrWindows1252(raw_value)) {
      if (c == '.') {
        value_text += separator;
      } else {
        value_text += c;
      }
    }
    bool surely_in_range = false;
    if (!ToCText(value_text, separator, c_text, surely_in_range)) {
      ThrowNotAFloat(value_text);
    }
    if (surely_in_range) {
      std::swap(last_value_text, value_text);
      std::swap(last_c_text, c_text);
      pending = true;
    } else {
      result = ConvertCText(c_text, value_text);
      pending = false;
    }
  }
  if (pending) result = ConvertCText(last_c_text, last_value_text);
  return result;
}

}  // namespace torvalin
