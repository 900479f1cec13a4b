/*
 * Measures the typed name against each known one and keeps the closest that lies within a limit
 * set by the known name's length.
 */
#include "text/nearest_name.h"

#include <algorithm>
#include <vector>

#include "platform/ascii.h"

namespace torvalin {

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // The optimal string alignment distance, over three rows of the table.
  const std::size_t n = b.size();
  std::vector<std::size_t> before(n + 1), last(n + 1), row(n + 1);
  for (std::size_t j = 0; j <= n; ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= n; ++j) {
      const bool same = AsciiLower(a[i - 1]) == AsciiLower(b[j - 1]);
      row[j] =
          std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && AsciiLower(a[i - 1]) == AsciiLower(b[j - 2]) &&
          AsciiLower(a[i - 2]) == AsciiLower(b[j - 1])) {
        // A swap of neighbours continues from two rows up and two columns back, which is why a
        // third row is kept.
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // After both swaps |last| holds the row just filled and |before| the one above it; |row| is
    // overwritten next.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[n];
}

std::optional<std::size_t> NearestName(
    std::string_view typed, std::span<const std::string_view> names) {
  std::optional<std::size_t> nearest;
  std::size_t nearest_distance = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t distance = EditDistance(typed, names[i]);
    // Names of up to 4 characters allow one edit, those of 5 to 7 two: (5 + 1) / 3 = 2.
    const std::size_t near_enough =
        std::max<std::size_t>(1, (names[i].size() + 1) / 3);
    if (distance > near_enough) continue;
    if (!nearest || distance < nearest_distance) {
      nearest = i;
      nearest_distance = distance;
    }
  }
  return nearest;
}

}  // namespace torvalin
