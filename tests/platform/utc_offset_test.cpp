#include "platform/utc_offset.h"

#include <gtest/gtest.h>

#include <chrono>

#include "support/scoped_environment.h"

namespace torvalin {
namespace {

using std::chrono::minutes;
using namespace std::chrono_literals;

// The C runtime of Windows reads TZ only as "CET-1CEST", with the clock
// changes of the United States; the zone's own rules are the system's.
#ifndef _WIN32
TEST(LocalUtcOffsetAtStartOf, FollowsTheZonesClockChanges) {
  struct Case {
    const char* zone;
    std::chrono::sys_days day;
    minutes offset;
  };
  using std::chrono::March;
  using std::chrono::November;
  using std::chrono::October;
  const Case cases[] = {
      // Berlin's clocks go forward at 02:00 on 29 March and back at 03:00
      // on 25 October: each of those days starts with the offset before.
      {"Europe/Berlin", 2026y / March / 28, 60min},
      {"Europe/Berlin", 2026y / March / 29, 60min},
      {"Europe/Berlin", 2026y / March / 30, 120min},
      {"Europe/Berlin", 2026y / October / 25, 120min},
      {"Europe/Berlin", 2026y / October / 26, 60min},
      {"America/New_York", 2026y / March / 8, -300min},
      {"America/New_York", 2026y / March / 9, -240min},
      {"America/New_York", 2026y / November / 2, -300min},
      {"Asia/Kolkata", 2026y / March / 29, 330min},
      {"UTC", 2026y / March / 29, 0min},
  };
  for (const Case& c : cases) {
    const testing::ScopedEnvironment zone("TZ", c.zone);
    SCOPED_TRACE(c.zone);
    EXPECT_EQ(LocalUtcOffsetAtStartOf(c.day), c.offset) << static_cast<int>(
        std::chrono::year_month_day(c.day).day().operator unsigned());
  }
}
#endif

}  // namespace
}  // namespace torvalin
