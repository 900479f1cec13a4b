/*
 * Both functions fold byte by byte through AsciiLower, so multi-byte UTF-8 characters pass
 * unchanged.
 */
#include "platform/ascii.h"

#include <cstddef>

namespace torvalin {

std::string AsciiLowerCopy(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Folding keeps the length, so unequal sizes cannot match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace torvalin
