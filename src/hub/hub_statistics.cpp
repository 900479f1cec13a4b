/*
 * Turns meter readings into running daily totals and wraps them as import messages for Home
 * Assistant's recorder. BuildHubStatistics has the report made by day, then walks its days once,
 * carrying one sum each for use, energy and cost. HubImportMessages cuts the resulting rows into
 * batches, and HubImportMessage puts the statistic's metadata on each batch. Nothing is kept
 * between calls, so the whole series is built anew each time.
 */
#include "hub/hub_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "readings/event_readings.h"
#include "readings/reading_checks.h"

namespace torvalin {

namespace {

// The units the hub's volume converter knows; another unit is sent
// without a unit class, which the hub takes as one it does not convert.
constexpr std::string_view kHubVolumeUnits[] = {"m³",  "ft³",     "L",   "mL",
                                                "gal", "fl. oz.", "CCF", "MCF"};

// A running total as a short decimal: the sums of thousands of days
// carry the float noise of each addition ("0.30000000000000004").
double Rounded(double value) { return std::round(value * 1e6) / 1e6; }

// The rows start empty. |name| goes into the id unchanged, so it must already be in the form that
// HubNameProblem accepts.
HubStatistic Statistic(std::string_view name, std::string_view what,
                       std::string unit,
                       std::optional<std::string> unit_class) {
  HubStatistic statistic;
  statistic.statistic_id = std::string(kHubSource) + ":" + std::string(name) +
                           "_" + std::string(what);
  statistic.name = "Torvalin " + std::string(name) + " " + std::string(what);
  statistic.unit = std::move(unit);
  statistic.unit_class = std::move(unit_class);
  return statistic;
}

}  // namespace

std::string HubStartText(Day day, std::chrono::minutes offset) {
  const std::chrono::year_month_day date(day);
  const long long minutes = offset.count();
  // The sign is printed on its own, so the parts must not be negative: -90 minutes gives 90 here
  // and "-01:30" in the text. The remainder keeps the hours below 24.
  const int shown = static_cast<int>(std::llabs(minutes) % (24 * 60));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT00:00:00%c%02d:%02d",
                static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), minutes < 0 ? '-' : '+',
                shown / 60, shown % 60);
  return text;
}

std::vector<HubStatistic> BuildHubStatistics(
    const std::vector<Reading>& readings, const ReportOptions& options,
    std::string_view name, const UtcOffsetOfDay& offset_of) {
  // The sums must start at the first day, so any window in |options| is dropped: with |from| kept,
  // the totals would begin again at zero there. Prices, events and the other options stay as
  // given.
  ReportOptions by_day = options;
  by_day.by = PeriodKind::kDay;
  by_day.from.reset();
  by_day.to.reset();
  by_day.compare = false;
  by_day.forecast = false;
  const UseReport report = BuildReport(readings, by_day);

  // The readings the report counted, for each day's state: the last of
  // its day.
  const CountedReadings counted = CountReadings(
      ApplyEvents(readings, options.events).readings, options.events);

  const bool known_volume =
      std::ranges::find(kHubVolumeUnits, report.units.use) !=
      std::end(kHubVolumeUnits);
  std::vector<HubStatistic> statistics;
  // The volume goes in first and stays at index 0, which the loop below relies on. Energy and cost
  // wait outside the list until it is known whether the report has them.
  statistics.push_back(Statistic(
      name, "volume", report.units.use,
      known_volume ? std::optional<std::string>("volume") : std::nullopt));
  HubStatistic energy =
      Statistic(name, "energy", report.units.energy, "energy");
  HubStatistic cost =
      Statistic(name, "cost", report.units.currency, std::nullopt);

  // The sums stay unrounded and only the written rows are rounded, so rounding errors do not add
  // up from day to day.
  double use_sum = 0;
  double energy_sum = 0;
  double cost_sum = 0;
  auto reading = counted.readings.begin();
  for (const PeriodUse& period : report.periods) {
    const Day day = period.start;
    const std::string start = HubStartText(day, offset_of(day));
    use_sum += period.use;
    std::optional<double> state;
    // Both lists are walked once, which needs them in ascending day order. With readings on day 1
    // and two on day 3 (100.2, then 100.5), day 2 gets no state and day 3 gets 100.5, as the later
    // one overwrites the earlier.
    while (reading != counted.readings.end() && reading->day <= day) {
      if (reading->day == day) state = Rounded(reading->value);
      ++reading;
    }
    statistics[0].rows.push_back({day, start, Rounded(use_sum), state});
    if (report.has_energy) {
      // A day without a figure adds nothing but still gets its row: 10, none, 12 gives the sums
      // 10, 10, 22.
      energy_sum += period.energy.value_or(0);
      energy.rows.push_back({day, start, Rounded(energy_sum), std::nullopt});
    }
    if (report.has_cost) {
      cost_sum += period.cost.value_or(0);
      cost.rows.push_back({day, start, Rounded(cost_sum), std::nullopt});
    }
  }
  if (report.has_energy) statistics.push_back(std::move(energy));
  if (report.has_cost) statistics.push_back(std::move(cost));
  return statistics;
}

nlohmann::json HubMetadata(const HubStatistic& statistic) {
  return {
      {"has_sum", true},
      {"mean_type", 0},  // no mean: a total alone
      {"name", statistic.name},
      {"source", std::string(kHubSource)},
      {"statistic_id", statistic.statistic_id},
      {"unit_class", statistic.unit_class
                         ? nlohmann::json(*statistic.unit_class)
                         : nlohmann::json(nullptr)},
      {"unit_of_measurement", statistic.unit},
  };
}

// With 1200 rows and |first| 1000, this takes rows 1000 to 1199. A |first| at or past the end
// gives an empty list.
nlohmann::json HubImportMessage(const HubStatistic& statistic,
                                std::size_t first) {
  nlohmann::json stats = nlohmann::json::array();
  const std::size_t end =
      std::min(statistic.rows.size(), first + kHubBatchRows);
  for (std::size_t i = first; i < end; ++i) {
    const HubRow& row = statistic.rows[i];
    nlohmann::json item = {{"start", row.start}, {"sum", row.sum}};
    // The key is left out, not sent as null, when the day has no reading.
    if (row.state) item["state"] = *row.state;
    stats.push_back(std::move(item));
  }
  return {{"type", "recorder/import_statistics"},
          {"metadata", HubMetadata(statistic)},
          {"stats", std::move(stats)}};
}

// 1200 rows give three messages, from rows 0, 500 and 1000. A statistic without rows gives none.
std::vector<nlohmann::json> HubImportMessages(
    const std::vector<HubStatistic>& statistics) {
  std::vector<nlohmann::json> messages;
  for (const HubStatistic& statistic : statistics) {
    for (std::size_t first = 0; first < statistic.rows.size();
         first += kHubBatchRows) {
      messages.push_back(HubImportMessage(statistic, first));
    }
  }
  return messages;
}

}  // namespace torvalin
