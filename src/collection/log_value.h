// The day's value taken from a downloaded log file.
#ifndef TORVALIN_COLLECTION_LOG_VALUE_H_
#define TORVALIN_COLLECTION_LOG_VALUE_H_

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace torvalin {

// The value of the last line of the log file |file_name| that holds both
// "Value: " and " Error: no error": the text between the first occurrences
// of the two, with every "." (the device's decimal point) replaced by
// |decimal_separator|, converted by StrToFloat (text/str_to_float.h). 0 when no
// line matches. Every matching line must convert; the first that does not ends
// the call with its EConvertError, whose message names no more than the first
// 40 characters of the value text, followed by "…" (U+2026) when it is longer.
// Reading failures throw EInOutError. Where |written| tells of the very version
// of the file that is opened, its bytes are taken from there
// (TextFileReader::Open).
long double LoadValue(const std::string& file_name,
                      std::string_view decimal_separator,
                      const WrittenContent* written = nullptr);

// The day's value of the log file, as LoadValue gives it, when a meter can
// read it: 0 to 10^12 (kMeterReadingBounds). Any other throws EConvertError
// "'<value text>' is negative" or "'<value text>' is more than
// 1000000000000" (the text as the table would write it), as a value that
// does not convert does: the day gets no row that a report would refuse.
long double LoadDayValue(const std::string& file_name,
                         std::string_view decimal_separator,
                         const WrittenContent* written = nullptr);

}  // namespace torvalin

#endif  // TORVALIN_COLLECTION_LOG_VALUE_H_
