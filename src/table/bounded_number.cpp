/*
 * Turns a text into a number held to bounds. The result carries either |value| or |fault|, so a
 * caller need test just one of them.
 */
#include "table/bounded_number.h"

#include <utility>

#include "platform/failure_text.h"
#include "text/decimal_number.h"

namespace torvalin {

BoundedNumber ParseBoundedNumber(std::string_view text,
                                 const ValueBounds& bounds) {
  BoundedNumber number;
  double value = 0;
  if (ReadDecimalNumber(text, value) == DecimalReading::kNoNumber) {
    number.fault = "'" + ShownText(text) + "' is not a number";
    return number;
  }
  number.is_number = true;
  if (std::optional<std::string> fault = OutOfBounds(value, text, bounds)) {
    number.fault = std::move(*fault);
    // Under bounds of 0 to 100, 250 sets |above| and -5 leaves it false.
    number.above = value > bounds.highest;
  } else {
    number.value = value;
  }
  return number;
}

}  // namespace torvalin
