// A number a file or an option should hold within some bounds: read as a
// decimal number and held to the bounds, with the fault a message names.
#ifndef TORVALIN_TABLE_BOUNDED_NUMBER_H_
#define TORVALIN_TABLE_BOUNDED_NUMBER_H_

#include <optional>
#include <string>
#include <string_view>

#include "table/value_bounds.h"

namespace torvalin {

// What a cell that should hold a number within some bounds holds.
struct BoundedNumber {
  std::optional<double> value;  // none when |fault| says why
  // A number as ParseDecimalNumber reads one, within the bounds or not,
  // or one too large for a double ("1e309", 400 digits).
  bool is_number = false;
  bool above = false;  // a number beyond the highest bound
  std::string fault;   // "'<text>' is not a number", or OutOfBounds's
};

// |text| (without the blanks around it) read as ParseDecimalNumber reads
// it, and checked against |bounds|: a number too large for a double lies
// beyond them, on the side of its sign.
BoundedNumber ParseBoundedNumber(std::string_view text,
                                 const ValueBounds& bounds);

}  // namespace torvalin

#endif  // TORVALIN_TABLE_BOUNDED_NUMBER_H_
