/*
 * Converts a whole text to a 32-bit integer or throws: blanks and a sign are taken off first, then
 * a prefix decides between the hex and the decimal branch. When either branch refuses the text,
 * the error shows all of it, blanks and sign included.
 */
#include "collection/day_count.h"

#include <cstddef>
#include <string>

#include "platform/errors.h"
#include "platform/failure_text.h"

namespace torvalin {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

[[noreturn]] void ThrowNotAnInteger(std::string_view text) {
  throw EConvertError("'" + ShownText(text) + "' is not a valid integer value");
}

}  // namespace

std::int32_t StrToInt(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;

  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }

  const std::string_view rest = text.substr(pos);
  std::size_t prefix = 0;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    prefix = 1;
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    prefix = 2;
  }

  if (prefix > 0) {
    const std::string_view digits = rest.substr(prefix);
    // Eight digits fill the 32 bits exactly, so the shift below never pushes a digit out; leading
    // zeros count towards the eight.
    if (digits.empty() || digits.size() > 8) ThrowNotAnInteger(text);
    std::uint32_t value = 0;
    for (char c : digits) {
      const int digit = HexDigitValue(c);
      if (digit < 0) ThrowNotAnInteger(text);
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // Unsigned arithmetic wraps, which is the two's-complement negation.
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
  }

  if (rest.empty()) ThrowNotAnInteger(text);
  // One past the largest magnitude, that of -2147483648.
  const std::int64_t limit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') ThrowNotAnInteger(text);
    magnitude = magnitude * 10 + (c - '0');
    // Checked after each digit, so the magnitude is at most 2147483648 before the next one and the
    // 64-bit product cannot overflow, however long the text.
    if (magnitude > limit) ThrowNotAnInteger(text);
  }
  if (!negative && magnitude == limit) ThrowNotAnInteger(text);
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace torvalin
