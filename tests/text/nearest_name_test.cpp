/*
 * Checks EditDistance, which counts the edits between two names without regard to letter case, and
 * NearestName, which gives the index of the closest name in a list, or nothing where none is near
 * enough.
 */
#include "text/nearest_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace torvalin {
namespace {

TEST(NearestNameTest, EditDistanceCountsEachKindOfEditOnce) {
  struct Case {
    const char* name;
    std::string_view a;
    std::string_view b;
    std::size_t distance;
  };
  // Swapping neighbours is a single edit: dyas is 1 from days, where replacing letters would take
  // 2. stael-afer needs one swap and one added t, so 2.
  const Case cases[] = {
      {"the same", "days", "days", 0},
      {"letter case aside", "CollectAt", "collectat", 0},
      {"a letter left out", "colect", "collect", 1},
      {"a letter too many", "dayss", "days", 1},
      {"a letter swapped with its neighbour", "dyas", "days", 1},
      {"a letter replaced", "dsys", "days", 1},
      {"two edits", "stael-afer", "stale-after", 2},
      {"from nothing", "", "url", 3},
      {"nothing in common", "abc", "xyz", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
    // The distance must not depend on which name comes first.
    EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
  }
}

TEST(NearestNameTest, SuggestsOnlyANameNearEnough) {
  constexpr std::string_view kNames[] = {"url",         "days",    "dirs",
                                         "dir",         "csv",     "config",
                                         "stale-after", "collect", "serve"};
  struct Case {
    const char* name;
    std::string_view typed;
    // An index into kNames, counted from 0, so reordering the names changes the expected values.
    std::optional<std::size_t> nearest;
  };
  // How many edits are allowed depends on length: dsya is 2 from days and refused, sever is 2 from
  // serve and taken. dis is 1 from both dirs and dir, and the earlier index wins.
  const Case cases[] = {
      {"a swap in a short name", "dyas", 1},
      {"a letter left out of a long one", "colect", 7},
      {"two edits in a long one", "stael-afer", 6},
      {"two edits in a name of four are too many", "dsya", std::nullopt},
      {"two edits in a name of five are not", "sever", 8},
      {"a word of its own", "colour", std::nullopt},
      {"of equals the first", "dis", 2},
      {"the nearest, not the first near one", "dir", 3},
      {"nothing typed", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NearestName(c.typed, kNames), c.nearest);
  }
}

}  // namespace
}  // namespace torvalin
