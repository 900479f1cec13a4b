#include "settings/stale_after.h"

namespace torvalin {

std::optional<long long> ParseStaleAfter(std::string_view text) {
  // Up to 9 digits: far beyond any calendar, and no overflow.
  if (text.empty() || text.size() > 9) return std::nullopt;
  long long days = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    days = days * 10 + (c - '0');
  }
  if (days < 1) return std::nullopt;
  return days;
}

}  // namespace torvalin
