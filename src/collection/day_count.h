// The strict conversion of the day count text to a signed 32-bit integer.
#ifndef TORVALIN_COLLECTION_DAY_COUNT_H_
#define TORVALIN_COLLECTION_DAY_COUNT_H_

#include <cstdint>
#include <string_view>

namespace torvalin {

// Converts |text|: leading blanks (U+0020), an optional "+" or "-", then
// either decimal digits within the signed 32-bit range or 1 to 8 hex
// digits after "$", "x", "X", "0x" or "0X", taken as a 32-bit two's
// complement value ("$FFFFFFFF" is -1). Nothing may follow the digits, not
// even a blank. Throws EConvertError "'<text>' is not a valid integer
// value" otherwise.
std::int32_t StrToInt(std::string_view text);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_DAY_COUNT_H_
