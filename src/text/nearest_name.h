// The name a mistyped one was most likely meant to be: the nearest of the
// names known, by edit distance, and only when it is near enough for a
// suggestion ("did you mean '--days'?") to help rather than puzzle.
#ifndef TORVALIN_TEXT_NEAREST_NAME_H_
#define TORVALIN_TEXT_NEAREST_NAME_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace torvalin {

// How many single-character insertions, deletions, substitutions and
// swaps of two neighbours turn |a| into |b|, ASCII letter case aside
// ("dyas" to "days" is one).
std::size_t EditDistance(std::string_view a, std::string_view b);

// The index in |names| of the one nearest to |typed|, the first of equals;
// nullopt when none is near: more edits away than a third of its length
// and one more character (at least one), so that "colect" finds "collect",
// "sever" "serve", and "x" nothing.
std::optional<std::size_t> NearestName(std::string_view typed,
                                       std::span<const std::string_view> names);

}  // namespace torvalin

#endif  // TORVALIN_TEXT_NEAREST_NAME_H_
