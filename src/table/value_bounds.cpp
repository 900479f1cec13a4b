/*
 * Words the refusal of a number outside its bounds, quoting the text as it was written; a value
 * equal to either bound passes.
 */
#include "table/value_bounds.h"

#include <cmath>

#include "platform/failure_text.h"

namespace torvalin {

std::optional<std::string> OutOfBounds(long double value, std::string_view text,
                                       const ValueBounds& bounds) {
  const std::string quoted = "'" + ShownText(text) + "'";
  // Tested first: NaN compares false with both bounds and would pass.
  if (std::isnan(value)) return quoted + " is not a number";
  if (value < bounds.lowest) {
    if (bounds.lowest == 0) return quoted + " is negative";
    return quoted + " is less than " + std::string(bounds.lowest_text);
  }
  if (value > bounds.highest) {
    return quoted + " is more than " + std::string(bounds.highest_text);
  }
  return std::nullopt;
}

}  // namespace torvalin
