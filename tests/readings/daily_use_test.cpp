// The use spread from the readings around a meter change, with and
// without the old meter's final reading: which days share which rise.
#include "readings/daily_use.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/reading_lines.h"

namespace torvalin {
namespace {

using testing::D;

// "2024-03-02..2024-03-03 estimated 7.50", "… fell" for a fall.
std::vector<std::string> Texts(const std::vector<UseSpan>& spans) {
  std::vector<std::string> texts;
  for (const UseSpan& span : spans) {
    const char* kind = span.kind == UseSpan::Kind::kMeasured    ? "measured"
                       : span.kind == UseSpan::Kind::kEstimated ? "estimated"
                                                                : "none";
    char use[32];
    // Two decimals, so that rounding in the last bits of a double cannot fail the comparison.
    std::snprintf(use, sizeof(use), "%.2f", span.daily_use);
    std::string text = DateText(span.first) + ".." + DateText(span.last) + " " +
                       kind + " " + use;
    if (span.fell) text += " fell";
    texts.push_back(text);
  }
  return texts;
}

Reading At(const char* day, double value) { return {D(day), value}; }

// A new meter's first reading, standing on the day before its first day.
Reading NewMeter(const char* day, double value,
                 std::optional<double> old_meter_final) {
  return {D(day), value, true, old_meter_final};
}

TEST(SpreadUseTest, AMeterChangeCountsTheOldMetersRiseUpToItsFinalReading) {
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    std::vector<std::string> spans;
  };
  // The old meter's rise is shared over the days up to and including the one after the change
  // reading's date, the new meter's over the days from that one on, so that day gets both. From
  // 1000 on 1 March to a final 1020, 20 over two days gives 10 each, and 3 March adds the new
  // meter's 5 to make 15. From 1010 to a final 1016, 3 March gets 6 and half of the new meter's 8,
  // which makes 10. A share of a rise over several days makes a day estimated.
  const Case cases[] = {
      {"without the final reading the change day counts the new meter alone",
       {At("2024-03-01", 1000), At("2024-03-02", 1010),
        NewMeter("2024-03-02", 0, std::nullopt), At("2024-03-03", 5)},
       {"2024-03-02..2024-03-02 measured 10.00",
        "2024-03-03..2024-03-03 measured 5.00"}},
      {"both meters read around the change day: one measured day of both",
       {At("2024-03-01", 1000), At("2024-03-02", 1010),
        NewMeter("2024-03-02", 0, 1025), At("2024-03-03", 5)},
       {"2024-03-02..2024-03-02 measured 10.00",
        "2024-03-03..2024-03-03 measured 20.00"}},
      {"the old meter read two days before: its rise shared up to the change",
       {At("2024-03-01", 1000), NewMeter("2024-03-02", 0, 1020),
        At("2024-03-03", 5)},
       {"2024-03-02..2024-03-02 estimated 10.00",
        "2024-03-03..2024-03-03 estimated 15.00"}},
      {"the new meter read two days after: its rise shared from the change",
       {At("2024-03-02", 1010), NewMeter("2024-03-02", 0, 1016),
        At("2024-03-04", 8)},
       {"2024-03-03..2024-03-03 estimated 10.00",
        "2024-03-04..2024-03-04 estimated 4.00"}},
      {"no reading of the new meter yet: the change day waits for one",
       {At("2024-03-01", 1000), At("2024-03-02", 1010),
        NewMeter("2024-03-02", 0, 1016)},
       {"2024-03-02..2024-03-02 measured 10.00"}},
      {"the new meter's next reading falls: the old meter's share stays",
       {At("2024-03-02", 1010), NewMeter("2024-03-02", 10, 1016),
        At("2024-03-03", 4)},
       {"2024-03-03..2024-03-03 estimated 6.00 fell"}},
  };
  // In the last two cases the old meter rose by 6. Without a later reading of the new meter no
  // span is given for 3 March; when the new meter falls from 10 to 4, the 6 alone is counted and
  // the span is marked as fallen.
  for (const Case& c : cases) {
    EXPECT_EQ(Texts(SpreadUse(c.readings)), c.spans) << c.name;
  }
}

}  // namespace
}  // namespace torvalin
