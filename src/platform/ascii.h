// ASCII letter case for names and words that match without regard to it;
// bytes outside ASCII are compared as they are, whatever the locale.
#ifndef TORVALIN_PLATFORM_ASCII_H_
#define TORVALIN_PLATFORM_ASCII_H_

#include <string>
#include <string_view>

namespace torvalin {

// |c| with an ASCII capital letter made small; every other byte as it is.
inline char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// |text| with every ASCII capital letter made small.
std::string AsciiLowerCopy(std::string_view text);

// Whether |a| and |b| are equal once their ASCII letters are made small.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace torvalin

#endif  // TORVALIN_PLATFORM_ASCII_H_
