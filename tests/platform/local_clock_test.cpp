#include "platform/local_clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <chrono>

namespace torvalin {
namespace {

// The clock's date is that of the system's local time just before or just
// after it was read.
TEST(SystemLocalClockTest, GivesTheLocalDateAndAValidTime) {
  const auto LocalDay = [](time_t seconds) {
    struct tm local {};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return std::chrono::sys_days(
        std::chrono::year(local.tm_year + 1900) /
        std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
        std::chrono::day(static_cast<unsigned>(local.tm_mday)));
  };
  const std::chrono::sys_days before = LocalDay(time(nullptr));
  const LocalDateTime now = SystemLocalClock();
  const std::chrono::sys_days after = LocalDay(time(nullptr));
  EXPECT_TRUE(now.day == before || now.day == after)
      << now.day.time_since_epoch().count() << " days since 1970";
  EXPECT_GE(now.time_of_day, std::chrono::milliseconds(0));
  EXPECT_LT(now.time_of_day, std::chrono::days(1));
}

}  // namespace
}  // namespace torvalin
