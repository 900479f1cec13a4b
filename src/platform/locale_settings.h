// The number settings of the user's locale that the program writes and
// reads values with.
#ifndef TORVALIN_PLATFORM_LOCALE_SETTINGS_H_
#define TORVALIN_PLATFORM_LOCALE_SETTINGS_H_

#include <string>

namespace torvalin {

// The decimal separator as one whole UTF-8 character, or "." when the
// locale gives none. On Windows the first character of the decimal symbol
// of the user's regional settings, read afresh on every call. Elsewhere
// that of the current C locale (LC_NUMERIC): front ends call
// setlocale(LC_ALL, "") once at start so that this is the user's own, and
// a byte that does not begin a valid UTF-8 character is taken as the
// Windows-1252 character of that byte.
std::string LocaleDecimalSeparator();

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_LOCALE_SETTINGS_H_
