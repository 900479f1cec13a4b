// The simulated meter's weather, and the use that follows it.
#include "outdoor_weather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "meter_log.h"
#include "platform/file_system.h"
#include "report/temperatures.h"
#include "sim_options.h"
#include "support/temp_folder.h"

namespace torvalin::meter_sim {
namespace {

// The gas used over the whole of |date|.
double DayUse(const Date& date, std::uint32_t seed) {
  return ReadingAt(date, 1.0, seed) - ReadingAt(date, 0.0, seed);
}

TEST(OutdoorWeatherTest, TheYearRunsFromColdJanuaryToWarmJuly) {
  struct Case {
    Date date;
    double mean;  // °C
    double use;   // m³: 2 + 0.6 × max(0, 15 - mean)
  };
  const Case cases[] = {
      {{1970, 1, 15}, 0.0, 11.0},  {{2024, 1, 15}, 0.0, 11.0},
      {{1970, 7, 16}, 18.0, 2.0},  {{2024, 7, 16}, 18.0, 2.0},
      {{1970, 4, 16}, 9.03, 5.58}, {{2023, 10, 15}, 9.04, 5.57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DateText(c.date));
    EXPECT_NEAR(DayMeanTemperature(c.date), c.mean, 0.01);
    EXPECT_NEAR(DayUse(c.date, 1), c.use, 0.01);
  }
}

TEST(OutdoorWeatherTest, HeatingDegreeDaysAreTheSumOfTheHeatingAtEachMoment) {
  // A walk in steps of a hundredth of a day over three years from before
  // day 0, against the closed form.
  constexpr double kStep = 0.01;
  double walked = 0;
  double t = 0;
  double previous = std::max(0.0, kHeatingLimit - OutdoorTemperatureAt(t));
  for (int step = 1; t > -500; ++step) {
    t = -step * kStep;
    const double heating =
        std::max(0.0, kHeatingLimit - OutdoorTemperatureAt(t));
    walked -= (heating + previous) / 2 * kStep;
    previous = heating;
  }
  EXPECT_NEAR(HeatingDegreeDaysUntil(t), walked, 1e-3);
  walked = 0;
  t = 0;
  previous = std::max(0.0, kHeatingLimit - OutdoorTemperatureAt(t));
  for (int step = 1; step <= 110000; ++step) {
    t = step * kStep;
    const double heating =
        std::max(0.0, kHeatingLimit - OutdoorTemperatureAt(t));
    walked += (heating + previous) / 2 * kStep;
    previous = heating;
    if (step % 9973 == 0) {
      ASSERT_NEAR(HeatingDegreeDaysUntil(t), walked, 1e-3) << t;
    }
  }
  EXPECT_EQ(HeatingDegreeDaysUntil(0), 0);
}

// What `meter-sim --days 400 --temperatures FILE` writes, read back as the
// report reads a temperature file.
TEST(OutdoorWeatherTest, TheTemperatureFileReadsBackAndColderDaysUseMore) {
  bool help = false;
  const ::torvalin::testing::TempFolder folder;
  const std::string path = folder.Path("Temperatures.csv");
  const std::optional<Options> options = ParseArguments(
      {"--days", "400", "--temperatures", path}, help, std::cerr);
  ASSERT_TRUE(options);
  const Date today{2024, 3, 5};
  WriteFileReplacing(options->temperatures,
                     TemperatureFileText(today, options->days));

  const TemperatureSeries series = LoadTemperatures(path);
  ASSERT_EQ(series.days().size(), 400u);
  EXPECT_EQ(torvalin::DateText(series.days().front().day), "2023-01-30");
  EXPECT_EQ(torvalin::DateText(series.days().back().day), "2024-03-04");

  const std::string folder_url(kLogFolder);
  struct DayOfUse {
    double mean;
    double use;
  };
  std::vector<DayOfUse> days;
  for (const DayTemperature& row : series.days()) {
    const Date date = DateFromDays(row.day.time_since_epoch().count());
    SCOPED_TRACE(DateText(date));
    EXPECT_NEAR(row.mean, DayMeanTemperature(date), 0.05);
    const double use = DayUse(date, 1);
    EXPECT_NEAR(
        use, kHotWaterPerDay + kGasPerDegreeDay * HeatingDegreeDays(row.mean),
        0.05);
    days.push_back({row.mean, use});
  }
  EXPECT_FALSE(
      LogForTarget(folder_url + "log_2023-01-29.txt", today, options->days, 1));
  EXPECT_FALSE(
      LogForTarget(folder_url + "log_2024-03-05.txt", today, options->days, 1));

  // A winter and a summer: the coldest day uses the most, and every day
  // below the limit more than any day 0.2 °C warmer.
  std::sort(days.begin(), days.end(), [](const DayOfUse& a, const DayOfUse& b) {
    return a.mean < b.mean;
  });
  EXPECT_LT(days.front().mean, 1);
  EXPECT_GT(days.back().mean, 17);
  for (const DayOfUse& colder : days) {
    for (const DayOfUse& warmer : days) {
      if (colder.mean < 15 && colder.mean + 0.2 <= warmer.mean) {
        ASSERT_GT(colder.use, warmer.use)
            << colder.mean << " and " << warmer.mean;
      }
    }
  }
  EXPECT_GT(days.front().use, 10);
  EXPECT_NEAR(days.back().use, kHotWaterPerDay, 1e-6);
}

}  // namespace
}  // namespace torvalin::meter_sim
